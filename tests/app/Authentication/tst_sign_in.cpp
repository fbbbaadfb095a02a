/*
 * Tests the login screen's sign-in against a local sign-in service fixture, driving the form's own
 * text fields and button. The fixture is started once, and the student account is created once,
 * for the whole run. Before each case the fixture is signed out and a fresh window is built around
 * a new LoginScreen. Each case types into the fields, clicks the login button, then checks the
 * toast, the busy overlay, the navigator's stack and who the fixture reports as signed in. Moments
 * timestamps events as they happen, so timing checks don't depend on when the test polls.
 */
#include "accounts_test_window.h"
#include "cloud_fixture.h"

#include "Authentication/LoginScreen.h"
#include "Authentication/text_link.h"
#include "MainScreens/homepage.h"
#include "velnor/engine/method_channel.h"
#include "velnor/plugins/window_frame.h"
#include "velnor/toolkit/caption_button.h"
#include "velnor/toolkit/window_frame.h"
#include "velnor/ui/busy_overlay.h"
#include "velnor/ui/text_field.h"
#include "velnor/ui/toast.h"

#include <QCborMap>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using velnor::app::HomeScreen;
using velnor::app::LoginScreen;
using velnor::testing::AccountsTestWindow;
using velnor::testing::child;
using velnor::testing::click;
using velnor::ui::Toast;
using velnor::ui::ToastKind;

namespace {
// Configured as the host does, so the title bar's buttons act on the test's window.
[[maybe_unused]] const int configured = frame_configure(FRAME_CUSTOM | FRAME_START_HIDDEN);

// The only account created in initTestCase; rows that expect success use exactly these values.
const QString studentEmail = u"student@example.com"_s;
const QString studentPassword = u"Secret-Pass-1"_s;

// Searches recursively, so any toast still alive anywhere under the window is counted; cleanup
// flushes events so one case's toasts don't reach the next.
QList<Toast *> toastsIn(const QWidget *window)
{
    return window->findChildren<Toast *>();
}

// When the first toast came up and when the navigator's stack next changed, in nanoseconds on the
// monotonic clock the application's timers run on, noted as they happen rather than when a test
// polls for them.
class Moments final : public QObject
{
public:
    // The clock starts before the filter and connection exist, so every timestamp is measured from
    // construction; the filter is application-wide, so a Toast's Show event is seen whatever its
    // parent.
    explicit Moments(velnor::ui::Navigator *navigator)
    {
        m_clock.start();
        qApp->installEventFilter(this);
        connect(navigator, &velnor::ui::Navigator::stackChanged, this, [this] {
            // Only the first stack change is kept; later pushes or pops don't overwrite it.
            if (m_stackChanged < 0)
                m_stackChanged = m_clock.nsecsElapsed();
        });
    }

    qint64 toastShown() const { return m_toastShown; }
    qint64 stackChanged() const { return m_stackChanged; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Records only the first Toast to be shown, as in the stack-change guard.
        if (event->type() == QEvent::Show && m_toastShown < 0 && qobject_cast<Toast *>(watched))
            m_toastShown = m_clock.nsecsElapsed();
        // Returning false lets every event reach its target unchanged; the filter only observes.
        return false;
    }

private:
    QElapsedTimer m_clock;
    // -1 means the event has not happened yet, which the success case checks with toastShown() >=
    // 0.
    qint64 m_toastShown = -1;
    qint64 m_stackChanged = -1;
};
} // namespace

// Signing in against the real local service, through the form's real widgets.
class TestSignIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void successLeavesOnlyTheHomeScreen();
    void failureShowsTheCodesToast_data();
    void failureShowsTheCodesToast();
    void failuresWithoutTheServicesMessage_data();
    void failuresWithoutTheServicesMessage();
    void sendsTrimmedInputsAndKeepsTheFields();
    void busyOverlayBlocksThePanelsButNotTheTitleBar();

private:
    void fillAndLogin(const QString &email, const QString &password);
    QWidget *overlay() const { return child<QWidget>(m_screen, u"busyOverlay"_s); }
    QPushButton *loginButton() const { return child<QPushButton>(m_screen, u"loginButton"_s); }

    // Declared before m_cloud, so it is destroyed after the fixture that keeps its data in it,
    // since members are destroyed in reverse order.
    QTemporaryDir m_folder;
    std::unique_ptr<velnor::testing::CloudFixture> m_cloud;
    std::unique_ptr<AccountsTestWindow> m_window;
    // QPointer becomes null once the screen is deleted, which lets the success case detect that
    // the login screen was removed.
    QPointer<QWidget> m_screen;
};

void TestSignIn::initTestCase()
{
    m_cloud = std::make_unique<velnor::testing::CloudFixture>(m_folder.path());
    // Every later case depends on the running service, so the test stops here if it fails to
    // start.
    QVERIFY(m_cloud->start());
    window_frame_api().window->allow_show(true);
    QVERIFY(m_cloud->createAccount(studentEmail, studentPassword));
}

void TestSignIn::init()
{
    // Without this, a success in one case would leave the account signed in and the next case's
    // signedInEmail checks would be wrong.
    QVERIFY(m_cloud->signOut());
    const auto services = m_cloud->services();
    // The lambda captures services by value, so the factory stays valid after init returns.
    m_window = std::make_unique<AccountsTestWindow>([services] { return new LoginScreen(services); },
                                                    QSize(900, 600), QStringLiteral(HOST_WINDOW_CLASS));
    m_screen = m_window->top();
}

void TestSignIn::cleanup()
{
    // Deletes the window first so its toasts are released together with it in the event processing
    // that follows.
    m_window.reset();
    // Let the toasts of the last case leave with their window.
    QCoreApplication::processEvents();
}

void TestSignIn::cleanupTestCase()
{
    m_cloud.reset();
}

// Appends to whatever the fields already hold, so it relies on the fresh screen built by init; the
// key clicks go to each field's editor as real key events.
void TestSignIn::fillAndLogin(const QString &email, const QString &password)
{
    QTest::keyClicks(child<velnor::ui::TextField>(m_screen, u"email"_s)->editor(), email);
    QTest::keyClicks(child<velnor::ui::TextField>(m_screen, u"password"_s)->editor(), password);
    click(loginButton());
}

void TestSignIn::successLeavesOnlyTheHomeScreen()
{
    Moments moments(m_window->navigator());
    fillAndLogin(studentEmail, studentPassword);
    // Right after the click the form is busy: the overlay is up, the button is disabled and its
    // label is blank.
    QVERIFY(overlay()->isVisible());
    QVERIFY(!loginButton()->isEnabled());
    QCOMPARE(loginButton()->text(), QString());

    QTRY_COMPARE(toastsIn(m_window->window()).size(), 1);
    const auto &options = toastsIn(m_window->window()).first()->options();
    QCOMPARE(options.kind, ToastKind::Success);
    QCOMPARE(options.title, u"Login Successful! \U0001F389"_s);
    QCOMPARE(options.description, u"Welcome back! Enjoy our services \U0001F60E\U0001F680"_s);
    QCOMPARE(options.slideDuration, std::chrono::milliseconds(1000));
    QCOMPARE(options.displayDuration, std::chrono::milliseconds(3000)); // the toasts' standard time
    // Still busy while it waits.
    QVERIFY(m_screen && overlay()->isVisible());

    // Five seconds leaves room for the wait of at least two seconds after the toast appears.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<HomeScreen *>(m_window->top()), 5000);
    // The wait starts after the toast has come up and ends before the home screen is pushed.
    QVERIFY(moments.toastShown() >= 0);
    // Differences are in nanoseconds; on failure the message prints milliseconds, e.g.
    // 2'013'000'000 ns gives "2013".
    QVERIFY2(moments.stackChanged() - moments.toastShown() >= 2'000'000'000LL,
             qPrintable(QString::number((moments.stackChanged() - moments.toastShown()) / 1'000'000)));
    QVERIFY(m_window->settle());
    QTRY_VERIFY(!m_screen);
    // Depth 1 with nothing to pop means the home screen replaced the login screen instead of being
    // pushed on top of it.
    QCOMPARE(m_window->navigator()->depth(), 1);
    QVERIFY(!m_window->navigator()->canPop());
    QCOMPARE(m_cloud->signedInEmail(), studentEmail);
}

void TestSignIn::failureShowsTheCodesToast_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("title");
    // Rows with an empty description take the service's own wording, fetched in the test body.
    QTest::addColumn<QString>("description"); // empty: the service's own message
    QTest::newRow("unknown address") << u"nobody@example.com"_s << studentPassword << u"No User Found"_s
                                     << u"No user exists for this email. Please register."_s;
    QTest::newRow("wrong password") << studentEmail << u"not-the-password"_s << u"Wrong Password"_s
                                    << u"Incorrect password. Please try again."_s;
    QTest::newRow("both empty: another code") << QString() << QString() << u"Login Error"_s << QString();
    QTest::newRow("malformed address: another code")
        << u"not-an-address"_s << studentPassword << u"Login Error"_s << QString();
}

void TestSignIn::failureShowsTheCodesToast()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, title);
    QFETCH(QString, description);
    // Asks the fixture what message the service gives for the same credentials, so the expected
    // text follows the service's wording.
    if (description.isEmpty()) {
        // The message the client reports for the same request.
        const auto failure = m_cloud->signInFailure(email, password);
        QVERIFY(failure.has_value());
        // Guards the row's premise: these two codes have fixed wordings, so the service's message
        // would never be shown for them.
        QVERIFY(failure->first != "user-not-found"_L1 && failure->first != "wrong-password"_L1);
        QVERIFY(!failure->second.isEmpty()); // the empty message has its own case
        description = failure->second;
    }

    fillAndLogin(email, password);
    QVERIFY(overlay()->isVisible());
    // Allows up to ten seconds for the round trip to the local service.
    QTRY_COMPARE_WITH_TIMEOUT(toastsIn(m_window->window()).size(), 1, 10000);
    // The busy state is gone by the time the toast comes up.
    QVERIFY(!overlay()->isVisible());
    QVERIFY(loginButton()->isEnabled());
    QCOMPARE(loginButton()->text(), u"Login"_s);
    const auto &options = toastsIn(m_window->window()).first()->options();
    QCOMPARE(options.kind, ToastKind::Error);
    QCOMPARE(options.title, title);
    QCOMPARE(options.description, description);
    QCOMPARE(options.slideDuration, std::chrono::milliseconds(1000));
    QCOMPARE(options.displayDuration, std::chrono::milliseconds(3000)); // the toasts' standard time

    // The form stays as typed, on the same screen, nobody signed in.
    QCOMPARE(m_window->top(), m_screen.data());
    // Checks against the exact text typed, including the empty strings of the "both empty" row.
    QCOMPARE(child<velnor::ui::TextField>(m_screen, u"email"_s)->text(), email);
    QCOMPARE(child<velnor::ui::TextField>(m_screen, u"password"_s)->text(), password);
    QCOMPARE(m_cloud->signedInEmail(), QString());
}

void TestSignIn::failuresWithoutTheServicesMessage_data()
{
    // With no handler the channel call goes unanswered, which the screen reports as "Server
    // Error".
    QTest::addColumn<QString>("code"); // empty: nothing answers the channel
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::newRow("no plugin answers") << QString() << u"Server Error"_s << u"Please try again later."_s;
    QTest::newRow("a code without a message")
        << u"user-disabled"_s << u"Login Error"_s << u"An unknown error occurred."_s;
}

void TestSignIn::failuresWithoutTheServicesMessage()
{
    QFETCH(QString, code);
    QFETCH(QString, title);
    QFETCH(QString, description);
    // The client SDK side of the authentication channel, where the sign-in fails before or without
    // the service: the local service always words its failures.
    velnor::engine::MethodChannel sdk(m_cloud->unservedMessengerPeer(), u"AuthenticationChannel"_s);
    if (!code.isEmpty()) {
        sdk.setMethodCallHandler(
            [code](const velnor::engine::MethodCall &, velnor::engine::MethodResult result) {
                // The error carries a code but an empty message, so the screen falls back to its
                // generic wording.
                result.error(code, QString(), QCborMap{{u"service"_s, u"auth"_s}});
            });
    }
    velnor::toolkit::AuthClient client(m_cloud->unservedMessenger());
    velnor::app::AppServices services = m_cloud->services();
    // The screen talks to the stack-local client, so the window has to be gone before client goes
    // out of scope.
    services.auth = &client;
    m_window = std::make_unique<AccountsTestWindow>([services] { return new LoginScreen(services); });
    m_screen = m_window->top();

    fillAndLogin(studentEmail, studentPassword);
    QTRY_COMPARE_WITH_TIMEOUT(toastsIn(m_window->window()).size(), 1, 10000);
    QVERIFY(!overlay()->isVisible());
    QVERIFY(loginButton()->isEnabled());
    const auto &options = toastsIn(m_window->window()).first()->options();
    QCOMPARE(options.kind, ToastKind::Error);
    QCOMPARE(options.title, title);
    QCOMPARE(options.description, description);
    QCOMPARE(options.slideDuration, std::chrono::milliseconds(1000));
    QCOMPARE(options.displayDuration, std::chrono::milliseconds(3000)); // the toasts' standard time
    // Destroys the screen while client is still alive, because services.auth points at it.
    m_window.reset();
}

void TestSignIn::sendsTrimmedInputsAndKeepsTheFields()
{
    // Two spaces before and three after; the fixture later reports the bare address, proving the
    // request was trimmed.
    const QString email = u"  "_s + studentEmail + u"   "_s;
    const QString password = u" "_s + studentPassword + u"  "_s;
    fillAndLogin(email, password);
    QTRY_COMPARE_WITH_TIMEOUT(toastsIn(m_window->window()).size(), 1, 10000);
    QCOMPARE(toastsIn(m_window->window()).first()->options().kind, ToastKind::Success);
    // The fields keep their padding; only the values sent are trimmed.
    QCOMPARE(child<velnor::ui::TextField>(m_screen, u"email"_s)->text(), email);
    QCOMPARE(child<velnor::ui::TextField>(m_screen, u"password"_s)->text(), password);
    QCOMPARE(m_cloud->signedInEmail(), studentEmail);
}

void TestSignIn::busyOverlayBlocksThePanelsButNotTheTitleBar()
{
    using velnor::toolkit::WindowFrame;
    fillAndLogin(studentEmail, studentPassword);
    // After success the screen stays busy for two seconds: time to try the panels.
    QTRY_COMPARE_WITH_TIMEOUT(toastsIn(m_window->window()).size(), 1, 10000);
    QVERIFY(overlay()->isVisible());
    // The overlay covers its parent's whole area, so every panel under it is blocked.
    QCOMPARE(overlay()->geometry(), overlay()->parentWidget()->rect());

    auto *link = child<velnor::app::TextLink>(m_screen, u"registerLink"_s);
    const QPoint onLink = link->mapTo(m_window->window(), link->rect().center());
    // Clicks whatever widget is on top at the link's centre, as a real mouse click would land.
    QTest::mouseClick(m_window->window()->childAt(onLink), Qt::LeftButton, {},
                      m_window->window()->childAt(onLink)->mapFrom(m_window->window(), onLink));
    QCOMPARE(m_window->window()->childAt(onLink), overlay());
    // Depth still 1: the click on the overlay did not open the registration screen.
    QCOMPARE(m_window->navigator()->depth(), 1);

    // The title bar's maximise button still works.
    QVERIFY(!WindowFrame::instance().isMaximized());
    const auto buttons = m_screen->findChildren<velnor::toolkit::CaptionButton *>();
    velnor::toolkit::CaptionButton *maximise = nullptr;
    // Chooses the caption button whose glyph is Maximize; if several match, the last one found is
    // used.
    for (auto *button : buttons) {
        if (button->glyph() == velnor::toolkit::CaptionButton::Glyph::Maximize)
            maximise = button;
    }
    QVERIFY(maximise);
    const QPoint onButton = maximise->mapTo(m_window->window(), maximise->rect().center());
    // The maximise button is on top at its own centre, above the overlay.
    QCOMPARE(m_window->window()->childAt(onButton), maximise);
    click(maximise);
    QTRY_VERIFY(WindowFrame::instance().isMaximized());
    // Restores the window so that later cases start unmaximised.
    WindowFrame::instance().restore();
    QTRY_VERIFY(!WindowFrame::instance().isMaximized());
}

QTEST_MAIN(TestSignIn)
#include "tst_sign_in.moc"
