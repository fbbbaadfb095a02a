/*
 * Checks the student dashboard against a local cloud service that holds documents chosen by each
 * case. A case builds a catalogue, opens the screen in a navigator through open(), waits in
 * waitLoaded() for the loading flag to drop, and then reads the card lists, the profile card, the
 * rows, the busy overlay and the See All page. open() replaces m_cloud and m_navigator, and
 * cleanup() deletes both after every case, so each case starts on a new service and a new window.
 * departmentNames, courseNames and profileLines turn the screen's state into string lists that
 * QCOMPARE can match against expected rows.
 */
#include "MainScreens/DashboardAndProfileScreen.h"
#include "MainScreens/card_view.h"
#include "MainScreens/profile_card.h"
#include "RedirectedPages/SeeAllPage.h"
#include "Reusable_Widget/app_logo.h"
#include "aptitude_card.h"
#include "cloud_fixture.h"
#include "console_capture.h"
#include "department_card.h"
#include "screen_looks.h"

#include "velnor/ui/busy_overlay.h"
#include "velnor/ui/horizontal_row.h"
#include "velnor/ui/lazy_grid.h"
#include "velnor/ui/navigator.h"

#include "velnor/ui/search_field.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using namespace velnor::app;
using velnor::testing::CloudFixture;
using velnor::ui::Navigator;
using velnor::ui::Route;

namespace {

// The address signed in by default. The profile document is stored under "users/" plus this
// address, and the profile card is expected to show it as the e-mail line.
const QString Student = u"student@example.com"_s;

// Casts each card to DepartmentCard without a check, so it must only be given a department list;
// the names keep the list's order.
QStringList departmentNames(const SharedCardList &cards)
{
    QStringList names;
    for (const CardRef &card : *cards)
        names << static_cast<const DepartmentCard &>(*card).deptName();
    return names;
}

// Casts each card to AptitudeCard without a check, so it must only be given a course list.
QStringList courseNames(const SharedCardList &cards)
{
    QStringList names;
    for (const CardRef &card : *cards)
        names << static_cast<const AptitudeCard &>(*card).courseName();
    return names;
}

// Gives name, e-mail and phone in that order, the order used by every expected profile list in the
// cases.
QStringList profileLines(const DashboardScreen *dashboard)
{
    const ProfileCard *card = dashboard->profileCard();
    return {card->name(), card->email(), card->phone()};
}

// The catalogue most cases start from: two departments, two courses and the student's profile.
QJsonObject catalogue()
{
    // The Mechanical document is listed first, yet Computer Science is expected first, because the
    // service returns documents by identifier. The profile's Email deliberately differs from
    // Student, so a case can tell which address the card shows.
    return {
        {u"notes/b-mech"_s, QJsonObject{{u"department"_s, u"Mechanical"_s},
                                        {u"bannerUrl"_s, u"https://img.example/mech.png"_s}}},
        {u"notes/a-cse"_s, QJsonObject{{u"department"_s, u"Computer Science"_s},
                                       {u"bannerUrl"_s, u"https://img.example/cse.png"_s}}},
        {u"Aptitude/q"_s, QJsonObject{{u"course_name"_s, u"Quantitative"_s},
                                      {u"bannerUrl"_s, u"https://img.example/q.png"_s}}},
        {u"Aptitude/r"_s,
         QJsonObject{{u"course_name"_s, u"Reasoning"_s}, {u"bannerUrl"_s, u"https://img.example/r.png"_s}}},
        {u"users/"_s + Student, QJsonObject{{u"FullName"_s, u"Asha Rao"_s},
                                            {u"Email"_s, u"someone.else@example.com"_s},
                                            {u"MobileNumber"_s, u"9876543210"_s},
                                            {u"college/University"_s, u"VIT"_s}}},
    };
}

} // namespace

// Qt Test runs each private slot as a case and calls cleanup() after each one; a slot ending in
// _data supplies the rows for the slot of the same name.
class TestDashboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void showsTheCatalogueAndTheProfile();
    void textsAsBuilt_data();
    void textsAsBuilt();
    void overlayAsBuilt();
    void emptyCollectionsLeaveEmptyRows();
    void missingFieldsTakeTheirDefaults();
    void wrongKind_data();
    void wrongKind();
    void profileIsReadUnderTheReportedAddress_data();
    void profileIsReadUnderTheReportedAddress();
    void nobodySignedInLeavesTheProfileEmpty();
    void overlayLeavesOnlyAfterTheThirdLoad_data();
    void overlayLeavesOnlyAfterTheThirdLoad();
    void seeAllGetsTheVeryListAndTypingReadsNothing_data();
    void seeAllGetsTheVeryListAndTypingReadsNothing();
    void profileCardFollowsTheWindow();
    void tapOnFreeSpaceClearsTheFocus();

private:
    // A dashboard on a service holding `documents`, with `email` signed in (none when empty).
    DashboardScreen *open(const QJsonObject &documents, const QString &email = Student);
    bool waitLoaded(DashboardScreen *dashboard);

    // Replaced in open() and reset in cleanup(), so the service lives for exactly one case.
    std::unique_ptr<CloudFixture> m_cloud;
    QPointer<Navigator> m_navigator; // the window of a case may own it
};

// Deletes the navigator, and the dashboard on it, before the service is reset. If a case's window
// has already deleted the navigator, the QPointer reads null and the delete does nothing.
void TestDashboard::cleanup()
{
    delete m_navigator;
    m_navigator = nullptr;
    m_cloud.reset();
}

// Every failing step returns nullptr, so the calling case fails at QVERIFY(dashboard) instead of
// crashing. The lambda captures the services by value because the page is built from the route,
// not here. The 1280 by 720 size is what the row and card geometry checks run on.
DashboardScreen *TestDashboard::open(const QJsonObject &documents, const QString &email)
{
    m_cloud = std::make_unique<CloudFixture>();
    if (!m_cloud->importDocuments(documents) || !m_cloud->start(CloudFixture::Project::Fresh))
        return nullptr;
    // An empty address skips sign-in; nobodySignedInLeavesTheProfileEmpty and the failing row of
    // overlayLeavesOnlyAfterTheThirdLoad rely on this.
    if (!email.isEmpty() && !m_cloud->signInStudent(email))
        return nullptr;
    m_navigator = new Navigator;
    m_navigator->resize(1280, 720);
    const AppServices services = m_cloud->services();
    m_navigator->push(Route::page([services] { return new DashboardScreen(services); }));
    m_navigator->show();
    // Waiting for exposure means geometry and grabs are meaningful by the time the case reads
    // them.
    if (!QTest::qWaitForWindowExposed(m_navigator))
        return nullptr;
    // Null if the top page is not a DashboardScreen.
    return qobject_cast<DashboardScreen *>(m_navigator->topPage());
}

// Polls the flag while events run, which lets the service's answers arrive; returns false if
// loading has not ended after 10000 ms.
bool TestDashboard::waitLoaded(DashboardScreen *dashboard)
{
    return QTest::qWaitFor([dashboard] { return !dashboard->isLoading(); }, 10000);
}

void TestDashboard::showsTheCatalogueAndTheProfile()
{
    // Created before open(), so any line printed while loading is caught; this case expects none.
    ConsoleCapture console;
    DashboardScreen *dashboard = open(catalogue());
    QVERIFY(dashboard);
    // Right after open() the loads have not ended, so the flag and the overlay must still be up.
    QVERIFY(dashboard->isLoading());
    QVERIFY(dashboard->busyOverlay()->isVisible());
    QVERIFY(waitLoaded(dashboard));
    QVERIFY(!dashboard->busyOverlay()->isVisible());

    // In the order the service returns them, by document identifier.
    QCOMPARE(departmentNames(dashboard->departmentCards()),
             (QStringList{u"Computer Science"_s, u"Mechanical"_s}));
    QCOMPARE(courseNames(dashboard->aptitudeCourses()), (QStringList{u"Quantitative"_s, u"Reasoning"_s}));
    // Index 0 is Computer Science, from notes/a-cse, so its banner is the cse picture.
    const auto &cse = static_cast<const DepartmentCard &>(*dashboard->departmentCards()->at(0));
    QCOMPARE(cse.bannerImageUrl(), u"https://img.example/cse.png"_s);

    // The address shown is the signed-in one, not the profile's Email field.
    QCOMPARE(profileLines(dashboard), (QStringList{u"Asha Rao"_s, Student, u"9876543210"_s}));

    // Rows of 140 wide boxes 16 apart, 200 high.
    auto *row = dashboard->findChild<velnor::ui::HorizontalRow *>(u"departmentsRow"_s);
    QVERIFY(row);
    QCOMPARE(row->height(), 200);
    QCOMPARE(row->count(), 2);
    auto *first = qobject_cast<CardView *>(row->item(0));
    auto *second = qobject_cast<CardView *>(row->item(1));
    QVERIFY(first && second);
    QCOMPARE(first->boxRect().width(), 140.0);
    // The gap is the second box's left edge minus the first box's right edge (its x plus 140). For
    // example, a first box at x 0 puts the second at 156.
    QCOMPARE(second->x() - (first->x() + 140), 16);
    QCOMPARE(first->nameLabel()->text(), u"Computer Science"_s);
    QCOMPARE(console.lines(), QStringList());

    // Each header's "See All" stands in the middle of its line, not at its right end.
    for (const QString &name : {u"departmentsHeader"_s, u"coursesHeader"_s}) {
        auto *header = dashboard->findChild<QWidget *>(name);
        auto *seeAll = header->findChild<QPushButton *>(u"seeAll"_s);
        // Allows one pixel so that rounding on odd widths does not fail the centring check.
        QVERIFY(qAbs(seeAll->geometry().center().x() - header->rect().center().x()) <= 1);
    }
}

void TestDashboard::textsAsBuilt_data()
{
    // Each row gives a text, a point size, a QFont weight and an ARGB colour. The values are
    // pushed as qint64 because QTest requires each value to match its column's type.
    velnor::testing::addTextLookColumns();
    const int bold = QFont::Bold;
    const qint64 grey = 0xFF757575;
    const qint64 darkText = 0xDD000000;
    QTest::newRow("departments header") << u"Engineering Departments"_s << 20 << bold << qint64(0xFF000000);
    QTest::newRow("courses header") << u"Aptitude Courses"_s << 20 << bold << qint64(0xFF000000);
    QTest::newRow("See All") << u"See All"_s << -1 << -1 << qint64(0xFF2196F3);
    QTest::newRow("profile name") << u"Asha Rao"_s << 22 << bold << -1LL;
    QTest::newRow("profile e-mail") << Student << 16 << -1 << grey;
    QTest::newRow("profile phone") << u"9876543210"_s << 16 << -1 << grey;
    QTest::newRow("department card") << u"Computer Science"_s << 14 << bold << darkText;
    QTest::newRow("course card") << u"Quantitative"_s << 16 << bold << darkText;
}

void TestDashboard::textsAsBuilt()
{
    DashboardScreen *dashboard = open(catalogue());
    QVERIFY(dashboard);
    QVERIFY(waitLoaded(dashboard));
    // The message is empty when every row's text on the loaded screen looks as listed; otherwise
    // QVERIFY2 prints it.
    const QString fault = velnor::testing::textLookFault(dashboard);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestDashboard::overlayAsBuilt()
{
    DashboardScreen *dashboard = open(catalogue());
    QVERIFY(dashboard);
    // The overlay is only checked while loading, since it is expected to be visible only then.
    QVERIFY(dashboard->isLoading());
    // White at 80 % over the dashboard's whole area, blue dots of size 50 in its centre.
    velnor::ui::BusyOverlay *overlay = dashboard->busyOverlay();
    // The expected values are white at 80 % (0xCC alpha), the blue of the dots, and a dot size of
    // 50.
    const QString fault = velnor::testing::overlayFault(overlay, 0xCCFFFFFF, 0xFF2196F3, 50);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(overlay->geometry(), dashboard->rect());
    QCOMPARE(overlay->animation()->geometry().center(), overlay->rect().center());
    // The profile card stands above it.
    const ProfileCard *card = dashboard->profileCard();
    // Hit-tests the centre of the profile card's box, mapped into dashboard coordinates; if the
    // overlay were stacked above the card, childAt would return the overlay.
    QCOMPARE(dashboard->childAt(card->boxRect().translated(card->pos()).center()) == overlay, false);
    // The loads are still allowed to end before cleanup deletes the screen.
    QVERIFY(waitLoaded(dashboard));
}

void TestDashboard::emptyCollectionsLeaveEmptyRows()
{
    // No documents, but Student is still signed in.
    DashboardScreen *dashboard = open(QJsonObject{});
    QVERIFY(dashboard);
    QVERIFY(waitLoaded(dashboard));
    QCOMPARE(dashboard->departmentCards()->size(), 0);
    QCOMPARE(dashboard->aptitudeCourses()->size(), 0);
    QCOMPARE(dashboard->findChild<velnor::ui::HorizontalRow *>(u"coursesRow"_s)->count(), 0);

    // "See All" opens an empty grid.
    auto *header = dashboard->findChild<QWidget *>(u"coursesHeader"_s);
    QTest::mouseClick(header->findChild<QPushButton *>(u"seeAll"_s), Qt::LeftButton);
    // Retried because the navigator brings the page in through a transition that needs events to
    // run.
    QTRY_VERIFY(qobject_cast<SeeAllPage *>(m_navigator->topPage()));
    auto *page = qobject_cast<SeeAllPage *>(m_navigator->topPage());
    QCOMPARE(page->grid()->count(), 0);
}

void TestDashboard::missingFieldsTakeTheirDefaults()
{
    // Covers a department with no fields, one with null fields, one with empty texts, and a course
    // with only an unrelated field; the profile holds only Email.
    QJsonObject documents{
        {u"notes/a"_s, QJsonObject{}},
        {u"notes/b"_s, QJsonObject{{u"department"_s, QJsonValue::Null}, {u"bannerUrl"_s, QJsonValue::Null}}},
        {u"notes/c"_s, QJsonObject{{u"department"_s, u""_s}, {u"bannerUrl"_s, u""_s}}},
        {u"Aptitude/a"_s, QJsonObject{{u"topics"_s, 3}}},
        {u"users/"_s + Student, QJsonObject{{u"Email"_s, Student}}},
    };
    DashboardScreen *dashboard = open(documents);
    QVERIFY(dashboard);
    QVERIFY(waitLoaded(dashboard));

    const SharedCardList departments = dashboard->departmentCards();
    // Absent and null both give the default name, while an empty text stays empty, so the default
    // applies only where no string is stored.
    QCOMPARE(departmentNames(departments),
             (QStringList{u"Unknown Department"_s, u"Unknown Department"_s, QString()}));
    const auto banner = [&](int i) {
        return static_cast<const DepartmentCard &>(*departments->at(i)).bannerImageUrl();
    };
    QCOMPARE(banner(0), logoUrl());
    QCOMPARE(banner(1), logoUrl());
    QCOMPARE(banner(2), QString()); // an empty text is used as it is
    // Were logoUrl() empty, the empty banner of the third card would equal it too, and the banner
    // checks above could not tell the cases apart.
    QVERIFY(!logoUrl().isEmpty());

    QCOMPARE(courseNames(dashboard->aptitudeCourses()), QStringList{u"Unknown Course"_s});
    QCOMPARE(static_cast<const AptitudeCard &>(*dashboard->aptitudeCourses()->at(0)).bannerImageUrl(),
             logoUrl());
    // Name and phone fall back to placeholder texts; the e-mail is Student, taken from the
    // sign-in.
    QCOMPARE(profileLines(dashboard), (QStringList{u"No full name"_s, Student, u"No phone number"_s}));
}

void TestDashboard::wrongKind_data()
{
    // path and field pick the catalogue entry that value overwrites. line is the expected start of
    // the only console line, or empty when none may be printed. placeholderBannerOf names the one
    // card whose banner must be logoUrl(), or is empty when none may be.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("departments");
    QTest::addColumn<QStringList>("courses");
    QTest::addColumn<QString>("placeholderBannerOf");
    QTest::addColumn<QStringList>("profile");

    const QStringList depts{u"Computer Science"_s, u"Mechanical"_s};
    const QStringList courses{u"Quantitative"_s, u"Reasoning"_s};
    const QStringList full{u"Asha Rao"_s, Student, u"9876543210"_s};
    // A catalogue value of the wrong kind takes its default on its own card; the others show as stored.
    QTest::newRow("department a number")
        << u"notes/a-cse"_s << u"department"_s << QJsonValue(42) << QString()
        << QStringList{u"Unknown Department"_s, u"Mechanical"_s} << courses << QString() << full;
    QTest::newRow("department banner a map")
        << u"notes/b-mech"_s << u"bannerUrl"_s << QJsonValue(QJsonObject{{u"url"_s, u"x"_s}}) << QString()
        << depts << courses << u"Mechanical"_s << full;
    QTest::newRow("course name a list")
        << u"Aptitude/r"_s << u"course_name"_s << QJsonValue(QJsonArray{1}) << QString() << depts
        << QStringList{u"Quantitative"_s, u"Unknown Course"_s} << QString() << full;
    QTest::newRow("course banner a flag") << u"Aptitude/q"_s << u"bannerUrl"_s << QJsonValue(true)
                                          << QString() << depts << courses << u"Quantitative"_s << full;
    // The profile fails at the value: what was set before it stays, the rest keeps its start value.
    QTest::newRow("full name a number")
        << u"users/"_s + Student << u"FullName"_s << QJsonValue(7) << u"Error fetching user details: "_s
        << depts << courses << QString() << QStringList{QString(), QString(), QString()};
    // Here the failure comes after name and e-mail were set, so only the phone stays empty; in the
    // row above, the name fails first and all three stay empty.
    QTest::newRow("phone a number") << u"users/"_s + Student << u"MobileNumber"_s << QJsonValue(9876543210.0)
                                    << u"Error fetching user details: "_s << depts << courses << QString()
                                    << QStringList{u"Asha Rao"_s, Student, QString()};
}

void TestDashboard::wrongKind()
{
    QFETCH(QString, path);
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);
    QFETCH(QString, line);
    QFETCH(QStringList, departments);
    QFETCH(QStringList, courses);
    QFETCH(QString, placeholderBannerOf);
    QFETCH(QStringList, profile);

    // value() hands back a copy of the document, so the changed fields must be inserted back under
    // the same path.
    QJsonObject documents = catalogue();
    QJsonObject fields = documents.value(path).toObject();
    fields.insert(field, value);
    documents.insert(path, fields);

    ConsoleCapture console;
    DashboardScreen *dashboard = open(documents);
    QVERIFY(dashboard);
    QVERIFY(waitLoaded(dashboard));
    QCOMPARE(departmentNames(dashboard->departmentCards()), departments);
    QCOMPARE(courseNames(dashboard->aptitudeCourses()), courses);
    QCOMPARE(profileLines(dashboard), profile);
    // For each card, the banner equals logoUrl() exactly when the card's name is
    // placeholderBannerOf; an empty placeholderBannerOf therefore allows no placeholder banner at
    // all.
    for (const CardRef &card : *dashboard->departmentCards()) {
        const auto &department = static_cast<const DepartmentCard &>(*card);
        QCOMPARE(department.bannerImageUrl() == logoUrl(), department.deptName() == placeholderBannerOf);
    }
    for (const CardRef &card : *dashboard->aptitudeCourses()) {
        const auto &course = static_cast<const AptitudeCard &>(*card);
        QCOMPARE(course.bannerImageUrl() == logoUrl(), course.courseName() == placeholderBannerOf);
    }
    const QStringList lines = console.lines();
    if (line.isEmpty()) {
        QCOMPARE(lines, QStringList());
        return;
    }
    // Exactly one line, starting with the prefix and longer than it, so some detail follows the
    // prefix.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.constFirst().startsWith(line) && lines.constFirst().size() > line.size(),
             qPrintable(lines.constFirst()));
}

void TestDashboard::profileIsReadUnderTheReportedAddress_data()
{
    // storedUnder is the address the profile is moved to, and an empty value drops it. Only an
    // exact match finds it: a different letter case or a trailing blank both fall back to the
    // placeholders.
    QTest::addColumn<QString>("storedUnder");
    QTest::addColumn<QStringList>("profile");
    QTest::newRow("the same address") << Student << QStringList{u"Asha Rao"_s, Student, u"9876543210"_s};
    QTest::newRow("another letter case")
        << u"Student@Example.com"_s << QStringList{u"No full name"_s, Student, u"No phone number"_s};
    QTest::newRow("with a trailing blank")
        << Student + u" "_s << QStringList{u"No full name"_s, Student, u"No phone number"_s};
    QTest::newRow("no profile at all")
        << QString() << QStringList{u"No full name"_s, Student, u"No phone number"_s};
}

void TestDashboard::profileIsReadUnderTheReportedAddress()
{
    QFETCH(QString, storedUnder);
    QFETCH(QStringList, profile);

    QJsonObject documents = catalogue();
    // take() removes the profile, so it exists only where the next lines put it.
    const QJsonValue fields = documents.take(u"users/"_s + Student);
    if (!storedUnder.isEmpty())
        documents.insert(u"users/"_s + storedUnder, fields);
    ConsoleCapture console;
    DashboardScreen *dashboard = open(documents);
    QVERIFY(dashboard);
    QVERIFY(waitLoaded(dashboard));
    QCOMPARE(profileLines(dashboard), profile);
    // A profile that cannot be found prints nothing.
    QCOMPARE(console.lines(), QStringList());
}

void TestDashboard::nobodySignedInLeavesTheProfileEmpty()
{
    DashboardScreen *dashboard = open(catalogue(), QString());
    QVERIFY(dashboard);
    QVERIFY(waitLoaded(dashboard));
    // With nobody signed in, all three lines stay empty rather than showing the placeholders used
    // when a profile is missing.
    QCOMPARE(profileLines(dashboard), (QStringList{QString(), QString(), QString()}));
}

void TestDashboard::overlayLeavesOnlyAfterTheThirdLoad_data()
{
    // signedIn chooses whether Student is signed in; courses and profile are what the screen must
    // already hold when the overlay hides.
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<int>("courses");
    QTest::addColumn<QStringList>("profile");
    QTest::newRow("every load succeeds") << true << 2 << QStringList{u"Asha Rao"_s, Student, u"9876543210"_s};
    // Nobody signed in: the first load is refused, and so are the others.
    QTest::newRow("the first load fails") << false << 0 << QStringList{QString(), QString(), QString()};
}

void TestDashboard::overlayLeavesOnlyAfterTheThirdLoad()
{
    QFETCH(bool, signedIn);
    QFETCH(int, courses);
    QFETCH(QStringList, profile);
    DashboardScreen *dashboard = open(catalogue(), signedIn ? Student : QString());
    QVERIFY(dashboard);

    // What the card holds at the moment the overlay goes.
    struct Watcher : QObject
    {
        DashboardScreen *dashboard;
        QStringList profileAtHide;
        // Minus one marks that no Hide event has been seen yet, so only the first hide is
        // recorded.
        int courseCountAtHide = -1;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Hide && courseCountAtHide < 0) {
                profileAtHide = profileLines(dashboard);
                courseCountAtHide = int(dashboard->aptitudeCourses()->size());
            }
            // Returning false lets the Hide event still reach the overlay.
            return false;
        }
    } watcher;
    watcher.dashboard = dashboard;
    // Installed while the overlay is still shown, so its first hide is caught.
    dashboard->busyOverlay()->installEventFilter(&watcher);

    QVERIFY(dashboard->busyOverlay()->isVisible());
    QVERIFY(waitLoaded(dashboard));
    // Courses and profile already filled at the hide show that the overlay waits for all three
    // loads. In the failing row both are empty, yet the overlay still leaves.
    QCOMPARE(watcher.courseCountAtHide, courses);
    QCOMPARE(watcher.profileAtHide, profile);
    QCOMPARE(dashboard->departmentCards()->size(), signedIn ? 2 : 0);
}

void TestDashboard::seeAllGetsTheVeryListAndTypingReadsNothing_data()
{
    // header names the line whose See All is clicked; added is a document written after the page
    // opens, typed is the search text, and shown is the names left visible.
    QTest::addColumn<QString>("header");
    QTest::addColumn<bool>("courses");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    // A document added once the page is open would match; the page does not see it.
    QTest::newRow("departments") << u"departmentsHeader"_s << false << u"notes/c-civil"_s << u"science"_s
                                 << QStringList{u"Computer Science"_s};
    QTest::newRow("courses") << u"coursesHeader"_s << true << u"Aptitude/s"_s << u"reason"_s
                             << QStringList{u"Reasoning"_s};
}

void TestDashboard::seeAllGetsTheVeryListAndTypingReadsNothing()
{
    QFETCH(QString, header);
    QFETCH(bool, courses);
    QFETCH(QString, added);
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);

    DashboardScreen *dashboard = open(catalogue());
    QVERIFY(dashboard);
    QVERIFY(waitLoaded(dashboard));
    // Kept so that its pointer can be compared with the page's list.
    const SharedCardList list = courses ? dashboard->aptitudeCourses() : dashboard->departmentCards();
    // Picks one of the two helpers as a function pointer; they share a signature.
    const auto names = courses ? courseNames : departmentNames;

    auto *line = dashboard->findChild<QWidget *>(header);
    QVERIFY(line);
    QTest::mouseClick(line->findChild<QPushButton *>(u"seeAll"_s), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<SeeAllPage *>(m_navigator->topPage()));
    auto *page = qobject_cast<SeeAllPage *>(m_navigator->topPage());
    // The same pointer: the page holds the dashboard's shared list, not a copy of it.
    QCOMPARE(page->cards().get(), list.get());
    // The shown indexes are read only once the transition has ended; both cards, 0 and 1, are
    // visible.
    QTRY_VERIFY(!m_navigator->isTransitioning());
    QCOMPARE(page->shownIndexes(), (QList<int>{0, 1}));

    const QString field = courses ? u"course_name"_s : u"department"_s;
    // The added name contains the typed text, so if typing reread the service, a third card would
    // appear.
    QVERIFY(m_cloud->importDocuments(QJsonObject{{added, QJsonObject{{field, typed + u" too"_s}}}}));
    QTest::keyClicks(page->searchField()->editor(), typed);
    QStringList kept;
    // Maps each shown index back to a name through the page's list.
    for (int index : page->shownIndexes())
        kept << names(page->cards()).at(index);
    QCOMPARE(kept, shown);
    QCOMPARE(page->grid()->count(), shown.size());
    // Still two, so the list was not reloaded.
    QCOMPARE(page->cards()->size(), 2);
}

void TestDashboard::profileCardFollowsTheWindow()
{
    DashboardScreen *dashboard = open(catalogue());
    QVERIFY(dashboard);
    QVERIFY(waitLoaded(dashboard));
    // As in the home screen: a title bar above and a sidebar beside the dashboard's area, so the
    // window and the area differ in both directions.
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    // Leaves 31 pixels above for the title bar.
    column->setContentsMargins(0, 31, 0, 0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *sidebar = new QWidget;
    sidebar->setFixedWidth(240);
    row->addWidget(sidebar);
    // Moves the navigator into this layout, so the window owns it and deletes it when the case
    // ends; the QPointer then reads null in cleanup().
    row->addWidget(m_navigator);
    column->addLayout(row);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const QSize &size : {QSize(1280, 720), QSize(1000, 900)}) {
        window.resize(size);
        // The dashboard fills the area that is left; for example, 1280 by 720 gives 1040 by 689.
        QTRY_COMPARE(dashboard->size(), size - QSize(240, 31));
        const ProfileCard *card = dashboard->profileCard();
        const QRect box = card->boxRect().translated(card->pos());
        // The card follows the window size, not the dashboard size. At 1000 by 900 the box is 300
        // wide and 810 high, its right edge 16 in from the dashboard's, and it is centred
        // vertically within a pixel.
        QCOMPARE(box.width(), qRound(size.width() * 0.3));
        QCOMPARE(box.height(), qRound(size.height() * 0.9));
        QCOMPARE(dashboard->width() - 1 - box.right(), 16);
        QVERIFY(qAbs(box.center().y() - dashboard->rect().center().y()) <= 1);
    }
}

void TestDashboard::tapOnFreeSpaceClearsTheFocus()
{
    DashboardScreen *dashboard = open(catalogue());
    QVERIFY(dashboard);
    QVERIFY(waitLoaded(dashboard));
    // A line edit placed on the dashboard only to hold focus.
    auto *field = new QLineEdit(dashboard);
    field->setGeometry(300, 600, 100, 30);
    field->show();
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    // Below the rows, where nothing takes the tap.
    const QPoint point(100, 600);
    QWidget *target = dashboard->childAt(point);
    QVERIFY(target);
    // The point is converted into the target's own coordinates, so the click lands on free space
    // rather than on the line edit.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(dashboard, point));
    QVERIFY(!field->hasFocus());
}

QTEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
