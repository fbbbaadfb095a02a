/*
 * Runs the registration form against a local cloud service that CloudFixture starts once per test
 * case. Before each function the fixture signs out and a fresh RegisterPage opens on its services.
 * fill types every Form field key by key into the real editors, submit clicks Register, and
 * outcomes are read from toasts, the success AlertDialog, the busy overlay, and the fixture's
 * record of the signed-in account and stored documents. Some tests swap in an auth client or
 * database that never gets answers. weakPasswordFromTheService instead restarts the fixture
 * pointed at PasswordPolicyAuth, to reach the service's failure answers.
 */
#include "accounts_test_window.h"
#include "cloud_fixture.h"

#include "Authentication/AuthWrapper.h"
#include "Authentication/LoginPage.h"
#include "Authentication/RegisterPage.h"
#include "Authentication/text_link.h"
#include "MainScreens/DashboardAndProfileScreen.h"
#include "MainScreens/homepage.h"
#include "MainScreens/profile_card.h"
#include "velnor/ui/alert_dialog.h"
#include "velnor/ui/text_field.h"
#include "velnor/ui/toast.h"

#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace Qt::StringLiterals;
using velnor::app::HomeScreen;
using velnor::app::RegisterPage;
using velnor::testing::AccountsTestWindow;
using velnor::testing::child;
using velnor::testing::click;
using velnor::testing::labelWithText;
using velnor::ui::AlertDialog;
using velnor::ui::Toast;
using velnor::ui::ToastKind;

namespace {
// What the six fields hold; the defaults pass every check.
struct Form
{
    QString fullName = u"Asha Rao"_s;
    QString email = u"asha.rao@example.com"_s;
    QString phone = u"9876543210"_s;
    QString college = u"IIT Delhi"_s;
    // Ten characters with letters, digits and an @, so the weak-password check passes; repeat
    // matches it exactly.
    QString password = u"Secret@123"_s;
    QString repeat = u"Secret@123"_s;
};

// The toast one rejected form should produce.
struct Expected
{
    ToastKind kind;
    QString title;
    QString description;
    // Only the password-mismatch toast is built without its icon.
    bool icon = true;
};

const Expected fullNameMissing{ToastKind::Error, u"Error"_s, u"Please fill in your full name."_s};
const Expected invalidEmail{ToastKind::Error, u"Invalid Email"_s, u"Please enter a valid email address."_s};
const Expected mismatch{ToastKind::Error, u"Registration Failed"_s, u"Passwords do not match!"_s, false};
const Expected allFields{ToastKind::Warning, u"Warning"_s, u"Please fill in all fields!"_s};
const Expected badPhone{ToastKind::Error, u"Invalid Phone Number"_s,
                        u"Phone number must be exactly 10 digits."_s};
const Expected weak{
    ToastKind::Error, u"Weak Password"_s,
    u"Password must be at least 8 characters, include letters, numbers, and special characters."_s};

// Service-side failures; expectErrorToast compares these always under the title "Error".
const QString alreadyExists = u"The account already exists for that email."_s;
const QString unknownError = u"An unknown error occurred. Please try again later."_s;
const QString serverError = u"Server error, please try again later."_s;

// Types text key by key; characters outside Latin-1 arrive as keys that carry only their text.
void type(QWidget *editor, const QString &text)
{
    for (const QChar c : text) {
        // A character below 0x80 maps to a QTest key click. Any other character is sent as
        // Key_unknown carrying its text, so the editor still inserts it.
        if (c.unicode() < 0x80)
            QTest::keyClick(editor, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QList<Toast *> toastsIn(const QWidget *window)
{
    // findChildren searches recursively, so toasts anywhere under the window count.
    return window->findChildren<Toast *>();
}

// Counts how often a widget is shown.
class ShowCounter final : public QObject
{
public:
    // The filter lives as long as this counter, which the test keeps on its stack.
    explicit ShowCounter(QWidget *watched) { watched->installEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Counting Show events catches an overlay that is shown and hidden again within one click,
        // which checking isVisible afterwards would miss.
        if (event->type() == QEvent::Show)
            ++shown;
        // Returning false passes the event on, so the watched widget still shows normally.
        return false;
    }
};
// Firebase Authentication under a project password policy stricter than the form's own rule: every
// sign-up is refused as too weak, in the service's wire format. The local service asks only for six
// characters, so no password the form lets through draws this answer from it.
class PasswordPolicyAuth final : public QTcpServer
{
public:
    PasswordPolicyAuth()
    {
        // Listening on port 0 by default picks any free local port; host() reports it.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [socket] { answer(socket); });
        });
    }
    QString host() const { return u"127.0.0.1:%1"_s.arg(serverPort()); }

private:
    static void answer(QTcpSocket *socket)
    {
        // A request can arrive in several readyRead chunks, so the bytes so far are kept in a
        // dynamic property on the socket itself.
        const QByteArray received = socket->property("received").toByteArray() + socket->readAll();
        socket->setProperty("received", received);
        const qsizetype headerEnd = received.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray &line : received.left(headerEnd).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        // Waits for the whole body: with headers ending at offset 200 and Content-Length 50, 254
        // bytes must have arrived.
        if (received.size() < headerEnd + 4 + length)
            return;
        const QByteArray body =
            R"({"error":{"code":400,"message":"WEAK_PASSWORD : Password should be at least 12 characters",)"
            R"("errors":[{"message":"WEAK_PASSWORD : Password should be at least 12 characters",)"
            R"("domain":"global","reason":"invalid"}]}})";
        // Every complete request gets the same 400 weak-password answer, after which the
        // connection is closed.
        socket->write("HTTP/1.1 400 Bad Request\r\nContent-Type: application/json\r\nConnection: close\r\n"
                      "Content-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
};
} // namespace

// Registering the two structs with the meta-type system lets them be columns in the data tables.
Q_DECLARE_METATYPE(Form)
Q_DECLARE_METATYPE(Expected)

// Registering against the real local service, through the form's real widgets.
class TestRegistration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void checksRunInOrder_data();
    void checksRunInOrder();
    void successCreatesAccountAndProfile_data();
    void successCreatesAccountAndProfile();
    void serviceFailureShowsItsToast_data();
    void serviceFailureShowsItsToast();
    void failedProfileWriteKeepsTheAccount_data();
    void failedProfileWriteKeepsTheAccount();
    void coveredGateSwitchesThenTheStackIsReplaced();
    void weakPasswordFromTheService();

private:
    void open(const velnor::app::AppServices &services);
    void fill(const Form &form) const;
    // Goes through a real click, so the button's own handling runs just as a user's press would.
    void submit() const { click(child<QPushButton>(m_page, u"registerButton"_s)); }
    // Fills the form with valid inputs and this address, and presses "Register".
    Form submitWithEmail(const QString &email) const
    {
        Form form;
        form.email = email;
        fill(form);
        submit();
        return form;
    }
    QWidget *overlay() const { return child<QWidget>(m_page, u"busyOverlay"_s); }
    // Waits for the one toast a registration ends with and checks what it says.
    void expectErrorToast(const QString &description) const;

    // Created once in initTestCase and shared by every test. weakPasswordFromTheService replaces
    // it.
    std::unique_ptr<velnor::testing::CloudFixture> m_cloud;
    std::unique_ptr<AccountsTestWindow> m_window;
    // QPointer so the page's deletion after navigation shows as null instead of dangling.
    QPointer<QWidget> m_page;
};

void TestRegistration::initTestCase()
{
    m_cloud = std::make_unique<velnor::testing::CloudFixture>();
    // A fixture that fails to start aborts the whole test case.
    QVERIFY(m_cloud->start());
}

void TestRegistration::init()
{
    // Signing out first keeps an account signed in by an earlier test from showing up in
    // signedInEmail.
    QVERIFY(m_cloud->signOut());
    open(m_cloud->services());
}

void TestRegistration::cleanup()
{
    // Drains events still queued from the destroyed window before the next test function starts.
    m_window.reset();
    QCoreApplication::processEvents();
}

void TestRegistration::open(const velnor::app::AppServices &services)
{
    // The old window is destroyed before the new one is built, so two pages never coexist when a
    // test swaps services.
    m_window.reset();
    m_window = std::make_unique<AccountsTestWindow>([services] { return new RegisterPage(services); });
    m_page = m_window->top();
}

void TestRegistration::fill(const Form &form) const
{
    const QList<std::pair<QString, QString>> texts = {
        {u"fullName"_s, form.fullName}, {u"email"_s, form.email},       {u"phone"_s, form.phone},
        {u"college"_s, form.college},   {u"password"_s, form.password}, {u"repeatPassword"_s, form.repeat},
    };
    for (const auto &[name, text] : texts) {
        auto *field = child<velnor::ui::TextField>(m_page, name);
        QVERIFY(field);
        // Focus goes to each editor before typing, the way a user would move through the form.
        field->editor()->setFocus();
        type(field->editor(), text);
        // Confirms every character reached the field. A value the phone filter rejects would fail
        // here rather than at validation.
        QCOMPARE(field->text(), text);
    }
}

void TestRegistration::expectErrorToast(const QString &description) const
{
    // Service answers take time, so this waits up to 15 seconds for exactly one toast; a second
    // toast fails the count.
    QTRY_COMPARE_WITH_TIMEOUT(toastsIn(m_window->window()).size(), 1, 15000);
    QVERIFY(!overlay()->isVisible());
    const auto &options = toastsIn(m_window->window()).first()->options();
    QCOMPARE(options.kind, ToastKind::Error);
    QCOMPARE(options.title, u"Error"_s);
    QCOMPARE(options.description, description);
    QCOMPARE(options.slideDuration, std::chrono::milliseconds(500));
    QCOMPARE(options.displayDuration, std::chrono::milliseconds(3000)); // the toasts' standard time
    // A failure must not also open the success dialog.
    QVERIFY(!child<AlertDialog>(m_window->window()));
}

void TestRegistration::checksRunInOrder_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<Expected>("expected");
    // Each row starts from the valid defaults and changes only what its lambda touches, so exactly
    // the intended check can fail.
    const auto row = [](const char *name, auto change, const Expected &expected) {
        Form form;
        change(form);
        QTest::newRow(name) << form << expected;
    };
    row(
        "empty full name", [](Form &f) { f.fullName.clear(); }, fullNameMissing);
    row(
        "empty full name before a bad e-mail", [](Form &f) { f.fullName.clear(), f.email = u"x"_s; },
        fullNameMissing);
    // Validation order as the rows show it: 1 full name, 2 e-mail, 3 passwords equal, 4 all fields
    // filled, 5 phone, 6 password strength. A name of spaces is not empty, so this row reaches
    // check 6.
    row(
        "full name of spaces passes checks 1 and 4",
        [](Form &f) { f.fullName = u"   "_s, f.password = f.repeat = u"Secret1234"_s; }, weak);
    // An empty e-mail is caught by the e-mail check (2) before the all-fields check (4) is
    // reached.
    row(
        "empty e-mail fails check 2, not 4", [](Form &f) { f.email.clear(); }, invalidEmail);
    row(
        "e-mail with a leading space", [](Form &f) { f.email = u" asha@example.com"_s; }, invalidEmail);
    row(
        "e-mail with a trailing space", [](Form &f) { f.email = u"asha@example.com "_s; }, invalidEmail);
    row(
        "e-mail without a domain", [](Form &f) { f.email = u"asha@"_s; }, invalidEmail);
    row(
        "bad e-mail before different passwords", [](Form &f) { f.email = u"asha"_s, f.repeat = u"other"_s; },
        invalidEmail);
    // Different passwords are reported before empty phone and college fields, because check 3 runs
    // before check 4.
    row(
        "different passwords, phone and college empty",
        [](Form &f) { f.phone.clear(), f.college.clear(), f.repeat = u"Secret@124"_s; }, mismatch);
    row(
        "passwords that differ in case", [](Form &f) { f.repeat = u"secret@123"_s; }, mismatch);
    row(
        "password with a trailing blank the repeat lacks", [](Form &f) { f.password += u' '; }, mismatch);
    // Two empty passwords are equal and pass check 3, then fail check 4.
    row(
        "both passwords empty", [](Form &f) { f.password.clear(), f.repeat.clear(); }, allFields);
    row(
        "empty phone", [](Form &f) { f.phone.clear(); }, allFields);
    row(
        "empty college", [](Form &f) { f.college.clear(); }, allFields);
    row(
        "empty college before a short phone", [](Form &f) { f.college.clear(), f.phone = u"123"_s; },
        allFields);
    row(
        "nine digits", [](Form &f) { f.phone = u"987654321"_s; }, badPhone);
    // A short phone wins over a weak password, because check 5 runs before check 6.
    row(
        "short phone before a weak password",
        [](Form &f) { f.phone = u"98765"_s, f.password = f.repeat = u"weak"_s; }, badPhone);
    row(
        "letters and digits only", [](Form &f) { f.password = f.repeat = u"Secret1234"_s; }, weak);
    row(
        "no digit", [](Form &f) { f.password = f.repeat = u"Secret@abc"_s; }, weak);
    row(
        "no letter", [](Form &f) { f.password = f.repeat = u"1234@5678"_s; }, weak);
    row(
        "seven characters", [](Form &f) { f.password = f.repeat = u"Sec@123"_s; }, weak);
    row(
        "a space inside", [](Form &f) { f.password = f.repeat = u"Secret @123"_s; }, weak);
    // Only certain symbols count toward strength: @ passes in the defaults, # does not.
    row(
        "a symbol outside the seven", [](Form &f) { f.password = f.repeat = u"Secret#123"_s; }, weak);
    row(
        "a digit of another script", [](Form &f) { f.password = f.repeat = u"Secret@\u0661\u0662\u0663"_s; },
        weak);
    row(
        "a letter outside ASCII", [](Form &f) { f.password = f.repeat = u"S\u00e9cret@123"_s; }, weak);
}

void TestRegistration::checksRunInOrder()
{
    QFETCH(Form, form);
    QFETCH(Expected, expected);
    ShowCounter overlayShown(overlay());
    fill(form);
    submit();

    // A plain QCOMPARE with no retry, so the toast must exist as soon as the click returns:
    // validation finishes without waiting on the service.
    QCOMPARE(toastsIn(m_window->window()).size(), 1);
    const auto &options = toastsIn(m_window->window()).first()->options();
    QCOMPARE(options.kind, expected.kind);
    QCOMPARE(options.title, expected.title);
    QCOMPARE(options.description, expected.description);
    QCOMPARE(options.showIcon, expected.icon);
    QCOMPARE(options.slideDuration, std::chrono::milliseconds(500));
    QCOMPARE(options.displayDuration, std::chrono::milliseconds(3000)); // the toasts' standard time

    // Nothing went out: never busy, no account made (making one signs it in), fields as typed.
    QCOMPARE(overlayShown.shown, 0);
    // Creating an account signs it in, so an empty signed-in address shows no request was sent.
    QCOMPARE(m_cloud->signedInEmail(), QString());
    QCOMPARE(child<velnor::ui::TextField>(m_page, u"fullName"_s)->text(), form.fullName);
    // A rejected form keeps the page on top.
    QCOMPARE(m_window->top(), m_page.data());
}

void TestRegistration::successCreatesAccountAndProfile_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QStringList>("card");
    // The service keeps addresses in lower case and the dashboard reads the profile under the address
    // it reports: the profile is filed there, whatever the capitals typed.
    QTest::newRow("lower-case address")
        << u"new.student@example.com"_s
        << QStringList{u"Ravi  Kumar "_s, u"new.student@example.com"_s, u"9123456780"_s};
    QTest::newRow("capitals typed") << u"Cap.Student@Example.com"_s
                                    << QStringList{u"Ravi  Kumar "_s, u"cap.student@example.com"_s,
                                                   u"9123456780"_s};
}

// The double space and trailing space in the name, and the leading space in the college, show that
// no field is trimmed on the way to storage.
void TestRegistration::successCreatesAccountAndProfile()
{
    QFETCH(QString, email);
    QFETCH(QStringList, card);
    Form form;
    form.fullName = u"Ravi  Kumar "_s;
    form.email = email;
    form.phone = u"9123456780"_s;
    form.college = u" NIT Trichy"_s;
    fill(form);
    submit();
    // The overlay is up as soon as the click returns, while the service works.
    QVERIFY(overlay()->isVisible());

    QTRY_VERIFY_WITH_TIMEOUT(child<AlertDialog>(m_window->window()), 15000);
    auto *dialog = child<AlertDialog>(m_window->window());
    // The overlay goes away behind the open dialog.
    QVERIFY(dialog->isVisible());
    QVERIFY(!overlay()->isVisible());
    QCOMPARE(toastsIn(m_window->window()).size(), 0);
    QCOMPARE(dialog->kind(), AlertDialog::Kind::Success);
    QVERIFY(labelWithText(dialog, u"Success"_s));
    QVERIFY(labelWithText(dialog, u"Your account has been created successfully!"_s));
    QCOMPARE(dialog->confirmButton()->text(), u"Okay"_s);
    QVERIFY(!dialog->cancelButton());
    // The success dialog uses AlertDialog's minimum width.
    QCOMPARE(dialog->panelGeometry().width(), AlertDialog::MinimumWidth);

    // Signed in, with the profile exactly as typed under the address as the service reports it.
    QCOMPARE(m_cloud->signedInEmail(), email.toLower());
    // The profile is stored under users/ plus the lower-cased address, while its Email field keeps
    // the capitals as typed.
    const auto profile = m_cloud->document(u"users/"_s + email.toLower());
    QVERIFY(profile.has_value());
    const velnor::toolkit::FieldMap expected{{u"FullName"_s, form.fullName},
                                             {u"Email"_s, email},
                                             {u"MobileNumber"_s, form.phone},
                                             {u"college/University"_s, form.college}};
    QCOMPARE(*profile, expected);

    // A click on the barrier leaves it open.
    QPointer<AlertDialog> open(dialog);
    // A click at (4, 4) hits the dimmed barrier outside the panel. The dialog stays open and no
    // navigation happens.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
    QVERIFY(open && dialog->isVisible());
    QCOMPARE(m_window->top(), m_page.data());

    // Confirming deletes the dialog and replaces the whole stack with one HomeScreen, deleting the
    // register page.
    click(dialog->confirmButton());
    QTRY_VERIFY(!open);
    QTRY_VERIFY(qobject_cast<HomeScreen *>(m_window->top()));
    QVERIFY(m_window->settle());
    QTRY_VERIFY(!m_page);
    QCOMPARE(m_window->navigator()->depth(), 1);
    QCOMPARE(m_window->window()->findChildren<HomeScreen *>().size(), 1);

    auto *home = qobject_cast<HomeScreen *>(m_window->top());
    auto *dashboard = qobject_cast<velnor::app::DashboardScreen *>(home->currentPane());
    QVERIFY(dashboard);
    const auto lines = [dashboard] {
        const auto *c = dashboard->profileCard();
        return QStringList{c->name(), c->email(), c->phone()};
    };
    // The dashboard reads the profile asynchronously, so its card is polled for up to 15 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(lines(), card, 15000);
}

void TestRegistration::serviceFailureShowsItsToast_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("registeredBefore");
    QTest::addColumn<bool>("authAnswers");
    QTest::addColumn<QString>("description");
    QTest::newRow("address already registered") << u"taken@example.com"_s << true << true << alreadyExists;
    // An address registered in lower case is still taken when typed with capitals, because the
    // service compares addresses in lower case.
    QTest::newRow("same address in other letters")
        << u"Taken.Two@Example.com"_s << true << true << alreadyExists;
    // Valid to the form's check, too long for the service: its own code.
    QTest::newRow("another code of the service")
        << QString(250, u'a') + u"@example.com"_s << false << true << serverError;
    QTest::newRow("no authentication service answering")
        << u"unanswered@example.com"_s << false << false << unknownError;
}

void TestRegistration::serviceFailureShowsItsToast()
{
    QFETCH(QString, email);
    QFETCH(bool, registeredBefore);
    QFETCH(bool, authAnswers);
    QFETCH(QString, description);
    if (registeredBefore)
        QVERIFY(m_cloud->createAccount(email.toLower(), u"Other@Pass1"_s));
    // Declared outside the if so it outlives the page that points at it. The m_window.reset() at
    // the end destroys the page before this client goes out of scope.
    velnor::toolkit::AuthClient unanswered(m_cloud->unservedMessenger());
    if (!authAnswers) {
        auto services = m_cloud->services();
        services.auth = &unanswered;
        open(services);
    }
    const Form form = submitWithEmail(email);
    // Even a request that never gets an answer first shows the overlay; expectErrorToast then
    // requires it hidden again.
    QVERIFY(overlay()->isVisible());
    expectErrorToast(description);

    // Idle again with every input kept; nobody signed in, no profile written.
    QCOMPARE(m_window->top(), m_page.data());
    QCOMPARE(child<velnor::ui::TextField>(m_page, u"email"_s)->text(), email);
    QCOMPARE(child<velnor::ui::TextField>(m_page, u"password"_s)->text(), form.password);
    QCOMPARE(m_cloud->signedInEmail(), QString());
    m_window.reset();
}

void TestRegistration::failedProfileWriteKeepsTheAccount_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("dbAnswers");
    // A slash in the address turns the profile path into extra segments, which the database
    // refuses after the account already exists.
    QTest::newRow("the database refuses the path") << u"first/second@example.com"_s << true;
    QTest::newRow("no database answering") << u"lost.profile@example.com"_s << false;
}

void TestRegistration::failedProfileWriteKeepsTheAccount()
{
    QFETCH(QString, email);
    QFETCH(bool, dbAnswers);
    // Declared outside the if for the same reason as in serviceFailureShowsItsToast: the window is
    // reset before this database goes out of scope.
    velnor::toolkit::DocumentDb unanswered(m_cloud->unservedMessenger());
    if (!dbAnswers) {
        auto services = m_cloud->services();
        services.db = &unanswered;
        open(services);
    }
    submitWithEmail(email);
    expectErrorToast(unknownError);
    // The account was made before the write failed, and stays signed in, without a profile.
    QCOMPARE(m_cloud->signedInEmail(), email);
    QVERIFY(!m_cloud->document(u"users/"_s + email).has_value());
    QCOMPARE(m_window->top(), m_page.data());

    // A second attempt stops at the account.
    qDeleteAll(toastsIn(m_window->window()));
    submit();
    // The account from the first attempt already exists, so a second submit is refused at sign-up
    // and never reaches the profile write.
    expectErrorToast(alreadyExists);
    m_window.reset();
}

void TestRegistration::coveredGateSwitchesThenTheStackIsReplaced()
{
    const auto services = m_cloud->services();
    m_window =
        std::make_unique<AccountsTestWindow>([services] { return new velnor::app::AuthWrapper(services); });
    QPointer<velnor::app::AuthWrapper> gate = qobject_cast<velnor::app::AuthWrapper *>(m_window->top());
    // The wrapper picks its page asynchronously, so the test waits until it shows the landing
    // page.
    QTRY_VERIFY(qobject_cast<velnor::app::LoginPage *>(gate->currentPage()));
    click(child<velnor::app::TextLink>(gate->currentPage(), u"registerLink"_s));
    QVERIFY(m_window->settle());
    m_page = qobject_cast<RegisterPage *>(m_window->top());
    QVERIFY(m_page);

    submitWithEmail(u"through.gate@example.com"_s);
    QTRY_VERIFY_WITH_TIMEOUT(child<AlertDialog>(m_window->window()), 15000);
    // Beneath, the gate has followed the new sign-in with a home screen of its own.
    QTRY_VERIFY(qobject_cast<HomeScreen *>(gate->currentPage()));
    QPointer<QWidget> gateHome = gate->currentPage();
    QCOMPARE(m_window->top(), m_page.data());
    // The register page still covers the wrapper, two deep on the stack, while the dialog is open.
    QCOMPARE(m_window->navigator()->depth(), 2);

    click(child<AlertDialog>(m_window->window())->confirmButton());
    QTRY_VERIFY(qobject_cast<HomeScreen *>(m_window->top()));
    QVERIFY(m_window->settle());
    // Confirming replaces the whole stack, deleting the wrapper, its own home screen and the
    // register page. Exactly one HomeScreen survives, and it is the top.
    QTRY_VERIFY(!gate);
    QTRY_VERIFY(!gateHome);
    QTRY_VERIFY(!m_page);
    QCOMPARE(m_window->navigator()->depth(), 1);
    const auto homes = m_window->window()->findChildren<HomeScreen *>();
    QCOMPARE(homes.size(), 1);
    QCOMPARE(homes.first(), m_window->top());
}

void TestRegistration::weakPasswordFromTheService()
{
    PasswordPolicyAuth policy;
    QVERIFY(policy.isListening());
    // The window goes before the fixture so the page never holds services that are already
    // deleted.
    m_window.reset();
    m_cloud.reset();
    // The variable is set only while the new fixture starts, so its auth client talks to
    // PasswordPolicyAuth. It is unset before the result is checked, so a failed start still clears
    // it.
    qputenv("FIREBASE_AUTH_EMULATOR_HOST", policy.host().toUtf8());
    m_cloud = std::make_unique<velnor::testing::CloudFixture>();
    const bool started = m_cloud->start();
    qunsetenv("FIREBASE_AUTH_EMULATOR_HOST");
    QVERIFY(started);
    open(m_cloud->services());

    submitWithEmail(u"policy@example.com"_s);
    // The service's WEAK_PASSWORD answer appears as the app's own sentence, not the server's
    // message text.
    expectErrorToast(u"The password provided is too weak."_s);
    QCOMPARE(m_window->top(), m_page.data());
    m_window.reset();
}

QTEST_MAIN(TestRegistration)
#include "tst_registration.moc"
