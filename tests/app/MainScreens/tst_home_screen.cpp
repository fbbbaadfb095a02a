#include "Authentication/LoginPage.h"
#include "MainScreens/DashboardAndProfileScreen.h"
#include "MainScreens/Support.h"
#include "MainScreens/homepage.h"
#include "cloud_fixture.h"
#include "console_capture.h"
#include "home_window.h"
#include "screen_frame.h"
#include "screen_looks.h"

#include "velnor/ui/alert_dialog.h"
#include "velnor/ui/busy_overlay.h"
#include "velnor/ui/navigator.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace velnor::app;
using velnor::testing::CloudFixture;
using velnor::testing::showHomeScreen;
using velnor::ui::AlertDialog;
using velnor::ui::Navigator;

Q_DECLARE_METATYPE(std::function<void(AlertDialog *)>)

namespace {

QColor entryColor(QWidget *entry)
{
    // The entry paints its box in this colour; grab the centre of its left inner padding.
    const QImage image = entry->grab().toImage();
    return image.pixelColor(4, image.height() / 2);
}

} // namespace

class TestHomeScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void firstBuildShowsDashboardAndLoadingSlides();
    void textsAsBuilt_data();
    void textsAsBuilt();
    void sidebarAsBuilt();
    void switchingPanesCreatesThemAfresh();
    void leavingTheDashboardWhileItLoadsDropsItsResults();
    void tappingTheSelectedEntryChangesNothing_data();
    void tappingTheSelectedEntryChangesNothing();
    void signOutDialogAsksWithItsOptions();
    void signOutDialogAnswers_data();
    void signOutDialogAnswers();
    void failedSignOutOnlyPrintsItsLine();

private:
    HomeScreen *home() const { return qobject_cast<HomeScreen *>(m_navigator->topPage()); }
    QWidget *entry(const QString &name) const { return home()->findChild<QWidget *>(name); }
    void tap(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, 5)); }
    AlertDialog *openSignOutDialog();

    CloudFixture m_cloud;
    Navigator *m_navigator = nullptr;
};

void TestHomeScreen::initTestCase()
{
    QJsonObject documents;
    documents.insert(u"notes/cse"_s, QJsonObject{{u"department"_s, u"Computer Science"_s}});
    QVERIFY(m_cloud.importDocuments(documents));
    QVERIFY(m_cloud.start(CloudFixture::Project::Fresh));
}

void TestHomeScreen::init()
{
    QVERIFY(m_cloud.signInStudent(u"student@example.com"_s));
    m_navigator = showHomeScreen(m_cloud.services());
    QVERIFY(m_navigator);
    QTRY_VERIFY(!m_navigator->isTransitioning());
    QVERIFY(home());
}

void TestHomeScreen::cleanup()
{
    delete m_navigator;
    m_navigator = nullptr;
}

void TestHomeScreen::firstBuildShowsDashboardAndLoadingSlides()
{
    // As built, before the slide read has had a chance to end.
    HomeScreen fresh(m_cloud.services());
    fresh.resize(1000, 700);
    QCOMPARE(fresh.selectedIndex(), 0);
    QVERIFY(qobject_cast<DashboardScreen *>(fresh.currentPane()));
    auto *slideArea = fresh.findChild<QWidget *>(u"slideArea"_s);
    QVERIFY(slideArea);
    QVERIFY(slideArea->findChild<QWidget *>(u"slideLoading"_s));
    for (const QString &other : {u"slideError"_s, u"slideCarousel"_s, u"slideEmpty"_s})
        QVERIFY(!slideArea->findChild<QWidget *>(other));
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    QCOMPARE(entryColor(fresh.findChild<QWidget *>(u"menuDashboard"_s)), QColor::fromRgba(0xFF2196F3));
    QCOMPARE(entryColor(fresh.findChild<QWidget *>(u"menuSupport"_s)), QColor(Qt::black));
    // The store holds no slides: the animation gives way to the text once the read is done.
    QTRY_VERIFY(slideArea->findChild<QWidget *>(u"slideEmpty"_s));
    QVERIFY(!slideArea->findChild<QWidget *>(u"slideLoading"_s));
}

void TestHomeScreen::textsAsBuilt_data()
{
    velnor::testing::addTextLookColumns();
    const qint64 white = 0xFFFFFFFF;
    QTest::newRow("Dashboard") << u"Dashboard"_s << 16 << -1 << white;
    QTest::newRow("Support") << u"Support"_s << 16 << -1 << white;
    QTest::newRow("Sign Out") << u"Sign Out"_s << 16 << -1 << white;
    // The store holds no slides.
    QTest::newRow("No images available") << u"No images available"_s << 14 << -1 << white;
}

void TestHomeScreen::textsAsBuilt()
{
    // The slide read has ended once its text stands in the slide area.
    QTRY_VERIFY(home()->findChild<QWidget *>(u"slideEmpty"_s));
    const QString fault = velnor::testing::textLookFault(home());
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestHomeScreen::sidebarAsBuilt()
{
    HomeScreen *screen = home();
    const QString fault = velnor::testing::frameFault(screen, true);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    auto *bar = screen->findChild<WindowTitleBar *>();
    const int top = bar->mapTo(screen, QPoint(0, bar->height())).y();

    // Black, 240 wide, from under the title bar down to the border, beside the content area.
    auto *sidebar = screen->findChild<QWidget *>(u"sidebar"_s);
    QVERIFY(sidebar);
    const QRect side(sidebar->mapTo(screen, QPoint(0, 0)), sidebar->size());
    QCOMPARE(side.width(), 240);
    QCOMPARE(side.left(), 1);
    QCOMPARE(side.top(), top);
    QCOMPARE(side.bottom(), screen->height() - 2);
    auto *content = screen->findChild<QWidget *>(u"contentArea"_s);
    QCOMPARE(content->mapTo(screen, QPoint(0, 0)), QPoint(side.right() + 1, top));
    QCOMPARE(content->width(), screen->width() - 2 - 240);

    // Painted: black between the menu and the logo; the sign-out box red, 16 in from the sidebar's
    // sides and its foot; the logo a circle of radius 40 with 20 above and below.
    const QImage image = screen->grab().toImage();
    QCOMPARE(image.pixel(side.left() + 3, side.center().y()), 0xFF000000u);
    auto *signOut = screen->findChild<QWidget *>(u"signOutButton"_s);
    const QRect box(signOut->mapTo(screen, QPoint(0, 0)), signOut->size());
    QCOMPARE(box.left(), side.left() + 16);
    QCOMPARE(box.right(), side.right() - 16);
    QCOMPARE(box.bottom(), side.bottom() - 16);
    QCOMPARE(image.pixel(box.left() + 4, box.center().y()), 0xFFF44336u);
    auto *logo = screen->findChild<QWidget *>(u"logo"_s);
    const QRect circle(logo->mapTo(screen, QPoint(0, 0)), logo->size());
    QCOMPARE(circle.size(), QSize(80, 80));
    QCOMPARE(box.top() - 16 - circle.bottom() - 1, 20);
    QCOMPARE(circle.center().x(), side.center().x());
}

void TestHomeScreen::switchingPanesCreatesThemAfresh()
{
    auto *firstDashboard = qobject_cast<DashboardScreen *>(home()->currentPane());
    QVERIFY(firstDashboard);
    QTRY_VERIFY(!firstDashboard->isLoading());
    QCOMPARE(firstDashboard->departmentCards()->size(), 1);
    QPointer<QWidget> left(firstDashboard);

    tap(entry(u"menuSupport"_s));
    QCOMPARE(home()->selectedIndex(), 1);
    QVERIFY(qobject_cast<SupportPage *>(home()->currentPane()));
    QVERIFY(!left); // the dashboard left is gone with its state
    QCOMPARE(entryColor(entry(u"menuSupport"_s)), QColor::fromRgba(0xFF2196F3));
    QCOMPARE(entryColor(entry(u"menuDashboard"_s)), QColor(Qt::black));
    QPointer<QWidget> support(home()->currentPane());

    tap(entry(u"menuDashboard"_s));
    QVERIFY(!support);
    auto *secondDashboard = qobject_cast<DashboardScreen *>(home()->currentPane());
    QVERIFY(secondDashboard);
    // A new state: loading again under its overlay, and its loads run again.
    QVERIFY(secondDashboard->isLoading());
    QVERIFY(secondDashboard->busyOverlay()->isVisible());
    QCOMPARE(secondDashboard->departmentCards()->size(), 0);
    QTRY_VERIFY(!secondDashboard->isLoading());
    QCOMPARE(secondDashboard->departmentCards()->size(), 1);
}

void TestHomeScreen::leavingTheDashboardWhileItLoadsDropsItsResults()
{
    HomeScreen fresh(m_cloud.services());
    fresh.resize(1000, 700);
    fresh.show(); // laid out at once; the reads answer only once events run
    QPointer<DashboardScreen> dashboard(qobject_cast<DashboardScreen *>(fresh.currentPane()));
    QVERIFY(dashboard);
    QVERIFY(dashboard->isLoading());
    ConsoleCapture console;
    tap(fresh.findChild<QWidget *>(u"menuSupport"_s));
    QVERIFY(!dashboard);
    QVERIFY(qobject_cast<SupportPage *>(fresh.currentPane()));
    // The reads still answer; their results find no dashboard and touch nothing. A dashboard made now
    // sends the same reads after them: once it has its answers, so had the one that left.
    DashboardScreen witness(m_cloud.services());
    QTRY_VERIFY(!witness.isLoading());
    QCOMPARE(witness.departmentCards()->size(), 1);
    QVERIFY(qobject_cast<SupportPage *>(fresh.currentPane()));
    QCOMPARE(console.lines(), QStringList());
}

void TestHomeScreen::tappingTheSelectedEntryChangesNothing_data()
{
    QTest::addColumn<QString>("entryName");
    QTest::addColumn<int>("index");
    QTest::newRow("Dashboard") << u"menuDashboard"_s << 0;
    QTest::newRow("Support") << u"menuSupport"_s << 1;
}

void TestHomeScreen::tappingTheSelectedEntryChangesNothing()
{
    QFETCH(QString, entryName);
    QFETCH(int, index);
    tap(entry(entryName));
    QCOMPARE(home()->selectedIndex(), index);
    QPointer<QWidget> pane(home()->currentPane());
    auto *dashboard = qobject_cast<DashboardScreen *>(pane.data());
    if (dashboard)
        QTRY_VERIFY(!dashboard->isLoading());

    tap(entry(entryName));
    QCOMPARE(home()->selectedIndex(), index);
    QCOMPARE(home()->currentPane(), pane.data());
    if (dashboard) {
        // The same state: no second round of loads, no overlay.
        QVERIFY(!dashboard->isLoading());
        QVERIFY(!dashboard->busyOverlay()->isVisible());
    }
    QCOMPARE(entryColor(entry(entryName)), QColor::fromRgba(0xFF2196F3));
}

AlertDialog *TestHomeScreen::openSignOutDialog()
{
    tap(home()->findChild<QWidget *>(u"signOutButton"_s));
    return m_navigator->findChild<AlertDialog *>();
}

void TestHomeScreen::signOutDialogAsksWithItsOptions()
{
    AlertDialog *dialog = openSignOutDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->kind(), AlertDialog::Kind::Confirm);
    QVERIFY(dialog->isDismissible());
    QCOMPARE(dialog->panelGeometry().width(), 300);
    QStringList texts;
    for (auto *label : dialog->findChildren<QLabel *>())
        texts << label->text();
    QVERIFY(texts.contains(u"Are You Sure?"_s));
    QVERIFY(texts.contains(u"Do you want to logout?"_s));
    QCOMPARE(dialog->cancelButton()->text(), u"No"_s);
    QCOMPARE(dialog->confirmButton()->text(), u"Yes"_s);
    // "No" on the left, "Yes" on the right, half the row each.
    QVERIFY(dialog->cancelButton()->x() < dialog->confirmButton()->x());
    QVERIFY(qAbs(dialog->cancelButton()->width() - dialog->confirmButton()->width()) <= 1);
    const QImage yes = dialog->confirmButton()->grab().toImage();
    QCOMPARE(yes.pixelColor(yes.width() / 2, 3), QColor::fromRgba(0xFFF44336));
    dialog->dismiss();
}

void TestHomeScreen::signOutDialogAnswers_data()
{
    QTest::addColumn<std::function<void(AlertDialog *)>>("answer");
    QTest::addColumn<bool>("signsOut");

    QTest::newRow("No") << std::function<void(AlertDialog *)>([](AlertDialog *dialog) {
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    }) << false;
    QTest::newRow("click on the barrier") << std::function<void(AlertDialog *)>([](AlertDialog *dialog) {
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    }) << false;
    QTest::newRow("Yes") << std::function<void(AlertDialog *)>([](AlertDialog *dialog) {
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    }) << true;
    QTest::newRow("Enter") << std::function<void(AlertDialog *)>([](AlertDialog *dialog) {
        QTest::keyClick(dialog, Qt::Key_Return);
    }) << true;
}

void TestHomeScreen::signOutDialogAnswers()
{
    QFETCH(std::function<void(AlertDialog *)>, answer);
    QFETCH(bool, signsOut);

    QPointer<HomeScreen> shown(home());
    // The dashboard's reads end first: one that a sign-out overtakes fails for want of a user, and its
    // line on the console is the dashboard's, not the sign-out's.
    auto *dashboard = qobject_cast<DashboardScreen *>(home()->currentPane());
    QVERIFY(dashboard);
    QTRY_VERIFY(!dashboard->isLoading());
    QPointer<AlertDialog> dialog(openSignOutDialog());
    QVERIFY(dialog);
    ConsoleCapture console;
    answer(dialog);
    QTRY_VERIFY(!dialog); // closed before anything else happens

    if (signsOut) {
        QTRY_VERIFY(qobject_cast<LoginPage *>(m_navigator->topPage()));
        QCOMPARE(m_navigator->depth(), 1);
        QTRY_VERIFY(!shown);
        QVERIFY(!m_cloud.isSignedIn());
    } else {
        // A sign-out would have reached the service before this question, which ends the session at
        // once; and only a sign-out replaces the page.
        QVERIFY(m_cloud.isSignedIn());
        QCOMPARE(m_navigator->topPage(), shown.data());
    }
    QCOMPARE(console.lines(), QStringList());
}

void TestHomeScreen::failedSignOutOnlyPrintsItsLine()
{
    // A home screen outside any navigator: signing out works, putting the landing page in its place
    // cannot.
    HomeScreen standalone(m_cloud.services());
    standalone.resize(1000, 700);
    standalone.show();
    QVERIFY(QTest::qWaitForWindowExposed(&standalone));
    auto *dashboard = qobject_cast<DashboardScreen *>(standalone.currentPane());
    QVERIFY(dashboard);
    QTRY_VERIFY(!dashboard->isLoading());
    tap(standalone.findChild<QWidget *>(u"signOutButton"_s));
    QPointer<AlertDialog> dialog(standalone.findChild<AlertDialog *>());
    QVERIFY(dialog);
    ConsoleCapture console;
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!dialog);
    QTRY_COMPARE(console.lines().size(), 1);
    QCOMPARE(console.lines().constFirst(),
             u"Error signing out: the home screen is not on a page of the navigator"_s);
    QVERIFY(!m_cloud.isSignedIn());
    QVERIFY(standalone.isVisible());
    QVERIFY(!standalone.findChild<LoginPage *>());
}

QTEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
