#pragma once

#include "MainScreens/catalogue_card.h"
#include "services.h"

#include <QWidget>

#include <memory>

namespace velnor::ui {
class BusyOverlay;
}

namespace velnor::app {

class DashboardScreenState;

class ProfileCard;

// The first pane of the home screen: rows of department and course cards under their headers, and
// the signed-in student's profile card at the right edge. Every new dashboard loads its data anew.
class DashboardScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardScreen)
public:
    explicit DashboardScreen(const AppServices &services, QWidget *parent = nullptr);
    ~DashboardScreen() override;

    bool isLoading() const;
    SharedCardList departmentCards() const;
    SharedCardList aptitudeCourses() const;
    ProfileCard *profileCard() const;
    ui::BusyOverlay *busyOverlay() const;

Q_SIGNALS:
    // The three loads have ended and the overlay is gone.
    void loaded();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class DashboardScreenState;

    std::unique_ptr<DashboardScreenState> m_state;
};

} // namespace velnor::app
