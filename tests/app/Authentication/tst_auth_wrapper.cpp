#include "accounts_test_window.h"
#include "await_sync.h"
#include "cloud_fixture.h"
#include "console_capture.h"
#include "missing_tool.h"

#include "Authentication/AuthWrapper.h"
#include "Authentication/LoginPage.h"
#include "Authentication/LoginScreen.h"
#include "MainScreens/DashboardAndProfileScreen.h"
#include "MainScreens/homepage.h"
#include "Reusable_Widget/WindowsTitleBar.h"
#include "velnor/toolkit/auth_client.h"
#include "velnor/toolkit/window_border.h"
#include "velnor/ui/alert_dialog.h"
#include "velnor/ui/circular_progress.h"

#include <QChildEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using velnor::app::AuthWrapper;
using velnor::app::HomeScreen;
using velnor::app::LoginPage;
using velnor::app::LoginScreen;
using velnor::testing::AccountsTestWindow;
using velnor::testing::child;
using velnor::testing::click;
using velnor::testing::CloudFixture;

namespace {
const QString studentEmail = u"returning@example.com"_s;
const QString studentPassword = u"Returning-Pass-1"_s;

// Records the kind of every page the gate puts up, in order.
class PageLog final : public QObject
{
public:
    explicit PageLog(QWidget *gate) { gate->installEventFilter(this); }
    QStringList pages;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            QObject *added = static_cast<QChildEvent *>(event)->child();
            if (added->isWidgetType())
                pages.append(QString::fromLatin1(added->metaObject()->className()));
        }
        return false;
    }
};
} // namespace

// The gate against the real sign-in state of the local service.
class TestAuthWrapper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spinnerAloneUntilTheFirstEvent();
    void nobodySignedInShowsTheLandingPage();
    void signedInStudentGoesStraightHome_data();
    void signedInStudentGoesStraightHome();
    void followsTheStateBeneathPushedPages();
    void signingOutFromTheGatesHomeScreenPrintsNothing();
};

void TestAuthWrapper::spinnerAloneUntilTheFirstEvent()
{
    QTemporaryDir folder;
    CloudFixture cloud(folder.path());
    QVERIFY(cloud.start());
    const auto services = cloud.services();

    AuthWrapper gate(services);
    // Nothing has been delivered yet: the spinner, without title bar or border.
    QVERIFY(child<velnor::ui::CircularProgress>(gate.currentPage()));
    QVERIFY(!child<velnor::app::WindowTitleBar>(&gate));
    QVERIFY(!child<velnor::toolkit::WindowBorder>(&gate));

    QTRY_VERIFY(qobject_cast<LoginPage *>(gate.currentPage()));
    QTRY_VERIFY(!child<velnor::ui::CircularProgress>(&gate));
}

void TestAuthWrapper::nobodySignedInShowsTheLandingPage()
{
    QTemporaryDir folder;
    CloudFixture cloud(folder.path());
    QVERIFY(cloud.start());
    const auto services = cloud.services();
    AccountsTestWindow window([services] { return new AuthWrapper(services); });
    auto *gate = qobject_cast<AuthWrapper *>(window.top());
    QVERIFY(gate);
    QTRY_VERIFY(qobject_cast<LoginPage *>(gate->currentPage()));
    QVERIFY(gate->currentPage()->isVisible());
}

void TestAuthWrapper::signedInStudentGoesStraightHome_data()
{
    QTest::addColumn<bool>("fromLastRun");
    QTest::newRow("signed in earlier in this run") << false;
    QTest::newRow("restored from the last run") << true;
}

void TestAuthWrapper::signedInStudentGoesStraightHome()
{
    QFETCH(bool, fromLastRun);
    QTemporaryDir folder;
    auto cloud = std::make_unique<CloudFixture>(folder.path());
    QVERIFY(cloud->start());
    QVERIFY(cloud->createAccount(studentEmail, studentPassword));
    QVERIFY(cloud->signIn(studentEmail, studentPassword));
    if (fromLastRun) {
        // The next run: a new engine and clients over the same folder and credential store.
        cloud.reset();
        cloud = std::make_unique<CloudFixture>(folder.path());
        QVERIFY(cloud->start());
    }
    // The gate listens at once, as at start-up, maybe while the kept session is still being read.
    const auto services = cloud->services();
    auto *gate = new AuthWrapper(services);
    PageLog log(gate);
    AccountsTestWindow window([gate] { return gate; });
    if (fromLastRun && cloud->signedInEmail().isEmpty()) {
        if (!qEnvironmentVariableIsSet("VELNOR_EXPECT_KEYRING"))
            QSKIP("No credential store in this run, so the sign-in cannot outlive it; "
                  "tst_auth_wrapper_restored runs this case with one.");
        if (qEnvironmentVariableIsSet("VELNOR_NO_KEYRING"))
            VELNOR_SKIP_MISSING_TOOL("dbus-run-session or gnome-keyring-daemon (scripts/with-keyring)");
    }
    QCOMPARE(cloud->signedInEmail(), studentEmail);
    QTRY_VERIFY(qobject_cast<HomeScreen *>(gate->currentPage()));
    // No landing page in between.
    QCOMPARE(log.pages, QStringList{u"velnor::app::HomeScreen"_s});
    QVERIFY(cloud->signOut());
}

void TestAuthWrapper::followsTheStateBeneathPushedPages()
{
    QTemporaryDir folder;
    CloudFixture cloud(folder.path());
    QVERIFY(cloud.start());
    QVERIFY(cloud.createAccount(studentEmail, studentPassword));
    const auto services = cloud.services();
    AccountsTestWindow window([services] { return new AuthWrapper(services); });
    auto *gate = qobject_cast<AuthWrapper *>(window.top());
    QTRY_VERIFY(qobject_cast<LoginPage *>(gate->currentPage()));
    QPointer<QWidget> landing = gate->currentPage();

    click(child<QWidget>(landing, u"continueWithEmail"_s));
    QVERIFY(window.settle());
    QVERIFY(qobject_cast<LoginScreen *>(window.top()));

    // A sign-in reported while the gate is covered: beneath, it switches to a home screen of its own.
    QVERIFY(cloud.signIn(studentEmail, studentPassword));
    QTRY_VERIFY(qobject_cast<HomeScreen *>(gate->currentPage()));
    QTRY_VERIFY(!landing);
    QVERIFY(qobject_cast<LoginScreen *>(window.top()));
    QCOMPARE(window.navigator()->depth(), 2);

    // And back on a sign-out.
    QVERIFY(cloud.signOut());
    QTRY_VERIFY(qobject_cast<LoginPage *>(gate->currentPage()));
}

void TestAuthWrapper::signingOutFromTheGatesHomeScreenPrintsNothing()
{
    QTemporaryDir folder;
    CloudFixture cloud(folder.path());
    QVERIFY(cloud.start());
    QVERIFY(cloud.createAccount(studentEmail, studentPassword));
    QVERIFY(cloud.signIn(studentEmail, studentPassword));
    const auto services = cloud.services();
    AccountsTestWindow window([services] { return new AuthWrapper(services); });
    auto *gate = qobject_cast<AuthWrapper *>(window.top());
    QTRY_VERIFY(qobject_cast<HomeScreen *>(gate->currentPage()));
    QPointer<QWidget> home = gate->currentPage();
    // The dashboard's reads end first: one that the sign-out overtakes fails for want of a user and
    // prints the dashboard's line, not the sign-out's.
    auto *dashboard = home->findChild<velnor::app::DashboardScreen *>();
    QVERIFY(dashboard);
    QTRY_VERIFY(!dashboard->isLoading());

    ConsoleCapture console;
    click(child<QWidget>(home, u"signOutButton"_s));
    auto *dialog = home->window()->findChild<velnor::ui::AlertDialog *>();
    QVERIFY(dialog);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // The gate follows the sign-out and puts the landing page up in the home screen's place.
    QTRY_VERIFY(!home);
    QTRY_VERIFY(window.top()->findChild<LoginPage *>() || qobject_cast<LoginPage *>(window.top()));
    // A later call on the same channel answers after the sign-out's own reply has been handled.
    QVERIFY(!awaitSync(services.auth->currentUser()).has_value());
    QCOMPARE(console.lines(), QStringList());
}

QTEST_MAIN(TestAuthWrapper)
#include "tst_auth_wrapper.moc"
