#pragma once

#include "services.h"

#include <QStringList>
#include <QWidget>

#include <memory>

namespace velnor::app {

class HomeScreenState;

// The shell a signed-in student works in: under the title bar, a black sidebar with the slides, the
// Dashboard/Support menu and sign-out, beside a content area that holds the selected pane.
class HomeScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeScreen)
public:
    explicit HomeScreen(const AppServices &services, QWidget *parent = nullptr);
    ~HomeScreen() override;

    // 0: Dashboard, 1: Support.
    int selectedIndex() const;
    // The pane the content area shows now.
    QWidget *currentPane() const;
    // The slide addresses once read, in slide order.
    QStringList carouselImages() const;

private:
    std::unique_ptr<HomeScreenState> m_state;
};

} // namespace velnor::app
