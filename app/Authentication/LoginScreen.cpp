/*
 * Signs a student in: an e-mail field, an obscurable password field, a Login button that shows a
 * spinner in place of its text, and a register prompt, all in a scrolling column inside an
 * AccountScreenFrame with a busy overlay over its panels. A click while idle starts the login
 * coroutine. It sets the busy state, awaits the authentication client, shows a success toast,
 * waits two seconds and then makes the home screen the navigator's only screen. Any exception,
 * including a missing client or navigator, ends in an error toast and the busy state is cleared.
 * After every await the coroutine checks a QPointer to the state, because the screen may be
 * destroyed while it waits.
 */
#include "LoginScreen.h"

#include "account_screen_frame.h"
#include "prompt_line.h"
#include "routes.h"
#include "text_link.h"

#include "velnor/toolkit/auth_client.h"
#include "velnor/toolkit/cloud_exception.h"
#include "velnor/ui/busy_overlay.h"
#include "velnor/ui/circular_progress.h"
#include "velnor/ui/navigator.h"
#include "velnor/ui/newtons_cradle.h"
#include "velnor/ui/route.h"
#include "velnor/ui/text_field.h"
#include "velnor/ui/text_style.h"
#include "velnor/ui/toast.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <qcorotask.h>
#include <qcorotimer.h>

#include <chrono>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace velnor::app {

namespace {
const QColor loginBlue = QColor::fromRgba(0xFF2196F3);
// The success toast slides for one second. The home screen follows two seconds after the toast
// appears.
constexpr std::chrono::milliseconds toastSlide{1000};
constexpr std::chrono::milliseconds homeDelay{2000};

struct ToastText
{
    QString title;
    QString description;
};

// What an authentication failure tells the student, chosen by the service's error code.
ToastText loginErrorText(const QString &code, const QString &message)
{
    // Only these two codes get their own wording. Any other code shows the service's message, or a
    // fixed text when that message is empty.
    if (code == "user-not-found"_L1)
        return {u"No User Found"_s, u"No user exists for this email. Please register."_s};
    if (code == "wrong-password"_L1)
        return {u"Wrong Password"_s, u"Incorrect password. Please try again."_s};
    return {u"Login Error"_s, message.isEmpty() ? u"An unknown error occurred."_s : message};
}

ui::TextField *buildTextField(const QString &label, const QString &objectName)
{
    // The same label serves as the field's label and its hint.
    auto *field = new ui::TextField;
    field->setObjectName(objectName);
    field->setLabel(label);
    field->setHint(label);
    AccountScreenFrame::styleField(field);
    return field;
}
} // namespace

// A QObject, so it can be the context of its connections and be tracked by QPointer across awaits.
class LoginScreenState final : public QObject
{
public:
    LoginScreenState(LoginScreen *screen, const AppServices &services)
        : m_screen(screen), m_services(services), m_auth(services.auth)
    {}

    QWidget *build();

private:
    QCoro::Task<> login();
    void setLoading(bool loading);
    void showToast(ui::ToastKind kind, const ToastText &text) const;
    QWidget *buildColumn();
    QWidget *buildLoginButton();
    QWidget *buildRegisterLine();

    LoginScreen *m_screen;
    AppServices m_services;
    ui::TextField *m_emailController = nullptr;
    ui::TextField *m_passwordController = nullptr;
    bool m_isLoading = false;
    bool m_obscurePassword = true;
    // Taken from the services once. It may be null, and login() turns that into an error toast.
    toolkit::AuthClient *m_auth;

    QPushButton *m_loginButton = nullptr;
    ui::CircularProgress *m_progress = nullptr;
    ui::BusyOverlay *m_overlay = nullptr;
};

QWidget *LoginScreenState::build()
{
    auto *frame = new AccountScreenFrame(AccountScreenFrame::scrollingColumn(buildColumn()));
    // Parented to the frame's panels, so it covers the form while busy.
    m_overlay = new ui::BusyOverlay(frame->panels(), new ui::NewtonsCradle(200, Qt::white),
                                    QColor::fromRgba(0x80000000));
    m_overlay->setObjectName(u"busyOverlay"_s);
    return frame;
}

QWidget *LoginScreenState::buildColumn()
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretches centre the form while it fits; below that the scroll area takes over.
    layout->addStretch(1);

    auto *title = ui::textLabel(u"Login"_s, 32, QFont::Bold, Qt::black);
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);
    layout->addSpacing(8);
    auto *subtitle = ui::textLabel(u"Welcome back"_s, 16, QFont::Normal, QColor::fromRgba(0x8A000000));
    subtitle->setAlignment(Qt::AlignHCenter);
    layout->addWidget(subtitle);
    layout->addSpacing(32);

    m_emailController = buildTextField(u"Email"_s, u"email"_s);
    layout->addWidget(m_emailController);
    layout->addSpacing(16);
    m_passwordController = buildTextField(u"Password"_s, u"password"_s);
    // m_obscurePassword follows each toggle through the obscuredChanged connection below.
    m_passwordController->setObscurable(true);
    m_passwordController->setObscured(m_obscurePassword);
    connect(m_passwordController, &ui::TextField::obscuredChanged, this,
            [this](bool obscured) { m_obscurePassword = obscured; });
    layout->addWidget(m_passwordController);
    layout->addSpacing(32);

    layout->addWidget(buildLoginButton());
    layout->addSpacing(24);
    layout->addWidget(buildRegisterLine());
    layout->addStretch(1);
    return column;
}

QWidget *LoginScreenState::buildLoginButton()
{
    m_loginButton = new QPushButton(u"Login"_s);
    m_loginButton->setObjectName(u"loginButton"_s);
    m_loginButton->setMinimumHeight(40);
    m_loginButton->setStyleSheet(
        u"QPushButton { background: %1; color: white; border: none;"
        " border-radius: 8px; font-size: 16px; padding: 8px 0px; }"_s.arg(loginBlue.name()));
    // A layout inside the button centres the spinner over the place where the label is drawn.
    auto *inside = new QHBoxLayout(m_loginButton);
    inside->setContentsMargins(0, 0, 0, 0);
    m_progress = new ui::CircularProgress(Qt::white, 3);
    m_progress->setFixedSize(24, 24);
    m_progress->hide();
    inside->addWidget(m_progress, 0, Qt::AlignCenter);
    connect(m_loginButton, &QPushButton::clicked, this, [this] {
        // The returned task is not awaited, so the coroutine runs on by itself. m_isLoading and
        // the disabled button together keep a second sign-in from starting while one is running.
        if (!m_isLoading)
            login();
    });
    return m_loginButton;
}

QWidget *LoginScreenState::buildRegisterLine()
{
    auto *line =
        new PromptLine({u"Don't have an account? "_s, u"Register"_s, 14, loginBlue, Qt::PointingHandCursor});
    const AppServices services = m_services;
    // The services are copied into the lambda. This route is a plain page, not a slide.
    connect(line, &PromptLine::linkClicked, this, [this, services] {
        if (auto *navigator = ui::Navigator::of(m_screen))
            navigator->push(ui::Route::page(routes::registerPage(services)));
    });
    return line;
}

void LoginScreenState::setLoading(bool loading)
{
    m_isLoading = loading;
    m_loginButton->setEnabled(!loading);
    // The label is emptied so only the spinner shows inside the button.
    m_loginButton->setText(loading ? QString() : u"Login"_s);
    m_progress->setVisible(loading);
    m_overlay->setVisible(loading);
    // raise() puts the overlay above any sibling widgets added after it.
    if (loading)
        m_overlay->raise();
}

void LoginScreenState::showToast(ui::ToastKind kind, const ToastText &text) const
{
    ui::ToastOptions options;
    options.kind = kind;
    options.title = text.title;
    options.description = text.description;
    options.slideDuration = toastSlide;
    ui::Toast::show(m_screen, options);
}

QCoro::Task<> LoginScreenState::login()
{
    // Taken before the first await. Destroying the screen destroys this state and sets self to
    // null.
    QPointer<LoginScreenState> self(this);
    setLoading(true);
    // The fields keep what was typed; only the request goes without the surrounding blanks.
    const QString email = m_emailController->text().trimmed();
    const QString password = m_passwordController->text().trimmed();
    ToastText failure;
    try {
        // This lands in the catch-all below, which shows "Server Error".
        if (!m_auth)
            throw std::logic_error("no authentication client");
        auto signIn = m_auth->signInWithEmailAndPassword(email, password);
        // A failed sign-in is thrown out of this await into the catch blocks.
        co_await std::move(signIn);
        if (!self)
            co_return;
        showToast(ui::ToastKind::Success, {u"Login Successful! \U0001F389"_s,
                                           u"Welcome back! Enjoy our services \U0001F60E\U0001F680"_s});
        // A precise timer: a coarse one may end up to 5 % early.
        QTimer wait;
        // A local timer awaited in place. It is destroyed when the coroutine ends.
        wait.setTimerType(Qt::PreciseTimer);
        wait.setSingleShot(true);
        wait.start(homeDelay);
        co_await wait;
        if (!self)
            co_return;
        auto *navigator = ui::Navigator::of(m_screen);
        // Thrown after the success toast, so the student then also sees "Server Error" and the
        // form comes back.
        if (!navigator)
            throw std::logic_error("the sign-in screen is not in a navigator");
        const AppServices services = m_services;
        // Every earlier screen is removed, so there is nothing to go back to after signing in.
        navigator->pushAndRemoveAll(ui::Route::page(routes::homeScreen(services)));
        co_return; // stays busy until the home screen has replaced this screen
    } catch (const toolkit::CloudException &error) {
        // Only the authentication service's own failures carry a code worth telling apart.
        failure = error.isAuthFailure() ? loginErrorText(error.code(), error.message())
                                        : ToastText{u"Server Error"_s, u"Please try again later."_s};
    } catch (...) {
        // Any other exception, such as the logic_error thrown above.
        failure = {u"Server Error"_s, u"Please try again later."_s};
    }
    // The failure may come after an await, when the screen can already be gone.
    if (!self)
        co_return;
    // The form is usable again before the error toast shows why it failed.
    setLoading(false);
    showToast(ui::ToastKind::Error, failure);
}

// The state is made before build() is called from the body.
LoginScreen::LoginScreen(const AppServices &services, QWidget *parent)
    : QWidget(parent), m_state(std::make_unique<LoginScreenState>(this, services))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_state->build());
}

LoginScreen::~LoginScreen() = default;

} // namespace velnor::app
