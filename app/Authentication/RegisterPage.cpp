/*
 * Registers a student with six fields, a Register button and a link back to sign-in, in a
 * scrolling column whose side margins lie inside the scrolled content, under a busy overlay. A
 * click while idle runs registerAccount. First, failedCheck tries the inputs in a fixed order and
 * shows the first failure as a toast without contacting any service. Otherwise the page goes busy,
 * creates the account, writes a profile document into "users", and opens a success dialog that
 * cannot be dismissed and whose confirm button makes the home screen the only screen. Any
 * exception becomes an error toast, and the busy state ends either way.
 */
#include "RegisterPage.h"

#include "account_screen_frame.h"
#include "prompt_line.h"
#include "routes.h"
#include "text_link.h"

#include "velnor/toolkit/auth_client.h"
#include "velnor/toolkit/cloud_exception.h"
#include "velnor/toolkit/document_db.h"
#include "velnor/toolkit/email_validator.h"
#include "velnor/ui/alert_dialog.h"
#include "velnor/ui/busy_overlay.h"
#include "velnor/ui/navigator.h"
#include "velnor/ui/newtons_cradle.h"
#include "velnor/ui/route.h"
#include "velnor/ui/text_field.h"
#include "velnor/ui/text_style.h"
#include "velnor/ui/toast.h"

#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace velnor::app {

namespace {
const QColor registerBlue = QColor::fromRgba(0xFF2196F3);
const QColor secondaryText = QColor::fromRgba(0x8A000000);
// Every toast on this page slides for half a second.
constexpr std::chrono::milliseconds toastSlide{500};

// The six field texts, exactly as typed.
struct RegisterInputs
{
    QString fullName;
    QString email;
    QString phone;
    QString college;
    QString password;
    QString confirmPassword;
};

// Collects the values every toast here shares, including the common slide time.
ui::ToastOptions toast(ui::ToastKind kind, const QString &title, const QString &description)
{
    ui::ToastOptions options;
    options.kind = kind;
    options.title = title;
    options.description = description;
    options.slideDuration = toastSlide;
    return options;
}

// Both patterns match the whole text: anchoredPattern ends at \z, where "$" would also accept a
// trailing line break, and the digit class is spelled out so no other script's digits count.
bool isTenDigits(const QString &text)
{
    // Compiled once, on the first call. "0123456789" matches, while nine digits, eleven digits or
    // a trailing line break do not.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(u"[0-9]{10}"_s));
    return pattern.match(text).hasMatch();
}

bool isStrongPassword(const QString &text)
{
    // The lookaheads demand at least one letter, one digit and one of @$!%*?&, and the main class
    // allows only those characters, eight or more of them. "abc12345!" passes, "abcdefg1" fails
    // for lack of a special character, and "abc 123!x" fails on the space.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        u"(?=.*[a-zA-Z])(?=.*[0-9])(?=.*[@$!%*?&])[A-Za-z0-9@$!%*?&]{8,}"_s));
    return pattern.match(text).hasMatch();
}

// The toast of the first check the inputs fail, in the order the student is told about them.
std::optional<ui::ToastOptions> failedCheck(const RegisterInputs &in)
{
    using ui::ToastKind;
    // The order decides the message. With every field blank, the student sees the full-name error.
    // With only a name and a valid email given, two empty passwords still match, so the "fill in
    // all fields" warning comes next.
    if (in.fullName.isEmpty())
        return toast(ToastKind::Error, u"Error"_s, u"Please fill in your full name."_s);
    // An empty email fails here as invalid, before the blank-field warning is reached.
    if (!toolkit::EmailValidator::validate(in.email))
        return toast(ToastKind::Error, u"Invalid Email"_s, u"Please enter a valid email address."_s);
    if (in.password != in.confirmPassword) {
        ui::ToastOptions options =
            toast(ToastKind::Error, u"Registration Failed"_s, u"Passwords do not match!"_s);
        // This one toast is shown without its icon.
        options.showIcon = false;
        return options;
    }
    // Pointers into the inputs, so nothing is copied while looking for a blank field.
    for (const QString *text :
         {&in.fullName, &in.email, &in.phone, &in.college, &in.password, &in.confirmPassword}) {
        if (text->isEmpty())
            return toast(ToastKind::Warning, u"Warning"_s, u"Please fill in all fields!"_s);
    }
    // The field's filters allow only up to ten digits, so this catches a number that is too short.
    if (!isTenDigits(in.phone))
        return toast(ToastKind::Error, u"Invalid Phone Number"_s,
                     u"Phone number must be exactly 10 digits."_s);
    if (!isStrongPassword(in.password))
        return toast(
            ToastKind::Error, u"Weak Password"_s,
            u"Password must be at least 8 characters, include letters, numbers, and special characters."_s);
    return std::nullopt;
}

// What a failed registration tells the student.
QString failureText(const toolkit::CloudException *error)
{
    // A null error means something other than a cloud failure was thrown. Cloud failures that are
    // not authentication failures get the same text.
    if (!error || !error->isAuthFailure())
        return u"An unknown error occurred. Please try again later."_s;
    if (error->code() == "weak-password"_L1)
        return u"The password provided is too weak."_s;
    if (error->code() == "email-already-in-use"_L1)
        return u"The account already exists for that email."_s;
    // Authentication failures with any other code.
    return u"Server error, please try again later."_s;
}
} // namespace

// A QObject, so it can be the context of its connections and be tracked by QPointer across awaits.
class RegisterPageState final : public QObject
{
public:
    RegisterPageState(RegisterPage *screen, const AppServices &services)
        : m_screen(screen), m_services(services)
    {}

    QWidget *build();

private:
    QCoro::Task<> registerAccount();
    void openSuccessDialog();
    void setLoading(bool loading);
    ui::TextField *buildTextField(const QString &hint, const QString &label,
                                  Qt::InputMethodHints keyboard = Qt::ImhNone,
                                  QList<ui::InputFilter> filters = {});
    ui::TextField *buildPasswordField(const QString &label, bool obscure, std::function<void(bool)> toggle);
    QWidget *buildColumn();
    QWidget *buildRegisterButton();
    QWidget *buildLoginLine();

    RegisterPage *m_screen;
    AppServices m_services;
    ui::TextField *m_fullNameController = nullptr;
    ui::TextField *m_emailController = nullptr;
    ui::TextField *m_mobileController = nullptr;
    ui::TextField *m_collegeController = nullptr;
    ui::TextField *m_passwordController = nullptr;
    ui::TextField *m_confirmPasswordController = nullptr;
    bool m_isLoading = false;
    bool m_obscurePassword = true;
    bool m_obscureConfirmPassword = true;

    ui::BusyOverlay *m_overlay = nullptr;
};

QWidget *RegisterPageState::build()
{
    // The scroll area spans the whole panel, so the column scrolls together with its side margins.
    QScrollArea *scroll = AccountScreenFrame::scrollingColumn(buildColumn());
    scroll->setObjectName(u"registerScroll"_s);
    // InsideContent leaves the side margins to the column, which adds them itself below.
    auto *frame = new AccountScreenFrame(scroll, AccountScreenFrame::Margins::InsideContent);
    m_overlay = new ui::BusyOverlay(frame->panels(), new ui::NewtonsCradle(200, Qt::white),
                                    QColor::fromRgba(0x80000000));
    m_overlay->setObjectName(u"busyOverlay"_s);
    return frame;
}

QWidget *RegisterPageState::buildColumn()
{
    auto *column = new QWidget;
    column->setObjectName(u"registerColumn"_s);
    auto *layout = new QVBoxLayout(column);
    // Set on the column inside the scroll area, so the margins scroll with the form.
    const int side = AccountScreenFrame::SideMargin;
    layout->setContentsMargins(side, 0, side, 0);
    layout->setSpacing(0);
    // The stretches centre the form while it fits; below that the scroll area takes over.
    layout->addStretch(1);

    auto *title = ui::textLabel(u"Register"_s, 32, QFont::Bold);
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);
    layout->addSpacing(8);
    auto *subtitle = ui::textLabel(u"Create your account"_s, 16, QFont::Normal, secondaryText);
    subtitle->setAlignment(Qt::AlignHCenter);
    layout->addWidget(subtitle);
    layout->addSpacing(32);

    m_fullNameController = buildTextField(u"Full Name"_s, u"Full Name"_s);
    m_emailController = buildTextField(u"Email"_s, u"Email"_s, Qt::ImhEmailCharactersOnly);
    m_mobileController = buildTextField(u"Phone Number"_s, u"Phone Number"_s, Qt::ImhDialableCharactersOnly,
                                        {ui::TextField::digitsOnly(), ui::TextField::lengthLimit(10)});
    m_collegeController = buildTextField(u"College/University"_s, u"College/University"_s);
    m_passwordController = buildPasswordField(u"Password"_s, m_obscurePassword,
                                              [this](bool obscured) { m_obscurePassword = obscured; });
    m_confirmPasswordController =
        buildPasswordField(u"Repeat Password"_s, m_obscureConfirmPassword,
                           [this](bool obscured) { m_obscureConfirmPassword = obscured; });

    // The list order is the on-screen order, and each field gets its object name here.
    const QList<std::pair<ui::TextField *, QString>> fields = {
        {m_fullNameController, u"fullName"_s}, {m_emailController, u"email"_s},
        {m_mobileController, u"phone"_s},      {m_collegeController, u"college"_s},
        {m_passwordController, u"password"_s}, {m_confirmPasswordController, u"repeatPassword"_s},
    };
    for (const auto &[field, name] : fields) {
        // The first field follows the subtitle spacing, so the 16 px gap goes only between fields.
        if (field != m_fullNameController)
            layout->addSpacing(16);
        field->setObjectName(name);
        layout->addWidget(field);
    }
    layout->addSpacing(32);
    layout->addWidget(buildRegisterButton());
    layout->addSpacing(20);
    layout->addWidget(buildLoginLine());
    layout->addStretch(1);
    return column;
}

ui::TextField *RegisterPageState::buildTextField(const QString &hint, const QString &label,
                                                 Qt::InputMethodHints keyboard,
                                                 QList<ui::InputFilter> filters)
{
    auto *field = new ui::TextField;
    field->setLabel(label);
    field->setHint(hint);
    AccountScreenFrame::styleField(field);
    field->editor()->setInputMethodHints(keyboard);
    field->setInputFilters(std::move(filters));
    return field;
}

ui::TextField *RegisterPageState::buildPasswordField(const QString &label, bool obscure,
                                                     std::function<void(bool)> toggle)
{
    ui::TextField *field = buildTextField(label, label);
    field->setObscurable(true);
    field->setObscured(obscure);
    // The toggle keeps the page's obscured flag in step with the field.
    connect(field, &ui::TextField::obscuredChanged, this, std::move(toggle));
    return field;
}

QWidget *RegisterPageState::buildRegisterButton()
{
    auto *button = new QPushButton(u"Register"_s);
    button->setObjectName(u"registerButton"_s);
    button->setMinimumHeight(40);
    button->setStyleSheet(
        u"QPushButton { background: %1; color: white; border: none;"
        " border-radius: 8px; font-size: 16px; padding: 8px 0px; }"_s.arg(registerBlue.name()));
    // The overlay keeps clicks away while busy; the button itself stays enabled.
    connect(button, &QPushButton::clicked, this, [this] {
        // The returned task is not awaited. m_isLoading keeps a second registration from starting
        // while one is running.
        if (!m_isLoading)
            registerAccount();
    });
    return button;
}

QWidget *RegisterPageState::buildLoginLine()
{
    auto *line =
        new PromptLine({u"Already have an account? "_s, u"Login"_s, 14, registerBlue, Qt::ArrowCursor});
    connect(line, &PromptLine::linkClicked, this, [this] {
        // Returns to whichever screen is beneath this one. Nothing happens outside a navigator.
        if (auto *navigator = ui::Navigator::of(m_screen))
            navigator->pop();
    });
    return line;
}

void RegisterPageState::setLoading(bool loading)
{
    m_isLoading = loading;
    // Only the overlay changes. The button and fields stay as they are beneath it.
    m_overlay->setVisible(loading);
    if (loading)
        m_overlay->raise();
}

void RegisterPageState::openSuccessDialog()
{
    // The dialog outlives this call, so the confirm callback checks whether the navigator still
    // exists before using it.
    QPointer<ui::Navigator> navigator = ui::Navigator::of(m_screen);
    if (!navigator)
        throw std::logic_error("the registration screen is not in a navigator");
    ui::AlertDialog::Options options;
    options.kind = ui::AlertDialog::Kind::Success;
    options.title = u"Success"_s;
    options.text = u"Your account has been created successfully!"_s;
    options.width = 45;
    // Not dismissible, so confirming is the only way out, and confirming leads to the home screen.
    options.dismissible = false;
    const AppServices services = m_services;
    options.onConfirm = [navigator, services] {
        if (navigator)
            navigator->pushAndRemoveAll(ui::Route::page(routes::homeScreen(services)));
    };
    // Both throws here land in registerAccount's catch-all, which shows the unknown-error text.
    if (!ui::AlertDialog::open(m_screen, std::move(options)))
        throw std::logic_error("the success dialog did not open");
}

QCoro::Task<> RegisterPageState::registerAccount()
{
    // Checked and sent exactly as typed: nothing is trimmed.
    const RegisterInputs in{m_fullNameController->text(), m_emailController->text(),
                            m_mobileController->text(),   m_collegeController->text(),
                            m_passwordController->text(), m_confirmPasswordController->text()};
    // Checks run before the busy state, so a failed check never shows the overlay.
    if (const auto failed = failedCheck(in)) {
        ui::Toast::show(m_screen, *failed);
        co_return;
    }

    // Taken before the first await. Destroying the page destroys this state and sets self to null.
    QPointer<RegisterPageState> self(this);
    setLoading(true);
    QString failure;
    try {
        // Missing clients end in the catch-all, which shows the unknown-error text.
        if (!m_services.auth || !m_services.db)
            throw std::logic_error("no cloud clients");
        auto create = m_services.auth->createUserWithEmailAndPassword(in.email, in.password);
        // The created user, whose reported email names the profile document below.
        const toolkit::AuthUser user = co_await std::move(create);
        if (!self)
            co_return;
        // Filed under the address as the service reports it (it keeps addresses in lower case), where
        // the dashboard reads the profile and the access rules allow it; the field keeps it as typed.
        const QString profileId = user.email.value_or(in.email);
        // These keys are written exactly as spelled, including "college/University".
        const toolkit::FieldMap profile{
            {u"FullName"_s, in.fullName},
            {u"Email"_s, in.email},
            {u"MobileNumber"_s, in.phone},
            {u"college/University"_s, in.college},
        };
        // Written only after the account exists. A failure here also ends in an error toast.
        auto write = m_services.db->collection(u"users"_s).doc(profileId).set(profile);
        co_await std::move(write);
        if (!self)
            co_return;
        // On success failure stays empty, so no toast is shown and the dialog takes over.
        openSuccessDialog();
    } catch (const toolkit::CloudException &error) {
        failure = failureText(&error);
    } catch (...) {
        failure = failureText(nullptr);
    }
    if (!self)
        co_return;
    // Empty only when every step succeeded.
    if (!failure.isEmpty())
        ui::Toast::show(m_screen, toast(ui::ToastKind::Error, u"Error"_s, failure));
    // Cleared on success as well, so the overlay is gone while the success dialog waits for
    // confirmation.
    setLoading(false);
}

// The state is made before build() is called from the body.
RegisterPage::RegisterPage(const AppServices &services, QWidget *parent)
    : QWidget(parent), m_state(std::make_unique<RegisterPageState>(this, services))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_state->build());
}

RegisterPage::~RegisterPage() = default;

} // namespace velnor::app
