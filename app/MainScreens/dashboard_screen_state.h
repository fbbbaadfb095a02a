#pragma once

#include "MainScreens/catalogue_card.h"
#include "services.h"

#include "velnor/toolkit/auth_user.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace velnor::ui {
class BusyOverlay;
class HorizontalRow;
} // namespace velnor::ui

namespace velnor::app {

class DashboardScreen;
class ProfileCard;

// The state of one DashboardScreen: the two card lists, the profile lines and the loading flag, and
// the three loads that fill them one after another.
class DashboardScreenState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardScreenState)
public:
    DashboardScreenState(DashboardScreen *screen, const AppServices &services);
    ~DashboardScreenState() override;

    void setUp();
    void build();
    void placeProfileCard();

    bool isLoading() const { return m_isLoading; }
    const SharedCardList &departmentCards() const { return m_departmentCards; }
    const SharedCardList &aptitudeCourses() const { return m_aptitudeCourses; }
    ProfileCard *profileCard() const { return m_profileCard; }
    ui::BusyOverlay *busyOverlay() const { return m_overlay; }

    QCoro::Task<> fetchData();
    QCoro::Task<> fetchDepartments();
    QCoro::Task<> fetchAptitudeCourses();
    QCoro::Task<> fetchUserDetails();

private:
    QCoro::Task<> takeSignedInUser();
    void buildOnce();
    QWidget *buildSectionHeader(const QString &title, std::function<void()> onSeeAll);
    void buildHorizontalList(ui::HorizontalRow *row, const SharedCardList &cards);
    void buildProfileCard();
    void openSeeAll(const SharedCardList &cards);

    DashboardScreen *m_screen;
    AppServices m_services;

    // Fields, in the order of the dashboard's data model.
    QString m_departmentsRef;
    QString m_coursesRef;
    // Taken once, before the loads; never asked again.
    std::optional<toolkit::AuthUser> m_signedInUser;
    // Why the signed-in user could not be had, reported with the profile's load.
    QString m_signedInUserError;
    SharedCardList m_aptitudeCourses;
    SharedCardList m_departmentCards;
    bool m_isLoading = true;
    QString m_profileName;
    QString m_profileEmail;
    QString m_profilePhone;

    // What the builds placed.
    ui::HorizontalRow *m_departmentsRow = nullptr;
    ui::HorizontalRow *m_coursesRow = nullptr;
    SharedCardList m_shownDepartments;
    SharedCardList m_shownCourses;
    ui::BusyOverlay *m_overlay = nullptr;
    ProfileCard *m_profileCard = nullptr;
};

} // namespace velnor::app
