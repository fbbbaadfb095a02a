/*
 * Builds the landing page for a visitor who is not signed in: a title, a wide "Continue with
 * Email" button, an "OR" divider and a register prompt, all inside an AccountScreenFrame.
 * LoginPage owns a LoginPageState, which builds this content once from the constructor and keeps
 * the services for the two routes. The button pushes the sign-in screen and the link pushes the
 * registration page, with opposite slide directions, onto whatever navigator holds the page. With
 * no navigator a click does nothing.
 */
#include "LoginPage.h"

#include "account_screen_frame.h"
#include "prompt_line.h"
#include "routes.h"
#include "text_link.h"

#include "velnor/ui/navigator.h"
#include "velnor/ui/route.h"
#include "velnor/ui/text_style.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velnor::app {

namespace {
const QColor blueAccent = QColor::fromRgba(0xFF448AFF);
const QColor dividerGrey = QColor::fromRgba(0xFFE0E0E0);
// One slide time shared by both routes.
constexpr std::chrono::milliseconds slideDuration{300};

// A button whose label wraps onto more lines when the panel is too narrow for one. The layout asks
// heightForWidth() with the width it is about to give, so the height follows a resize in the same
// pass; the hint is the one-line size, and the height may grow past it (a fixed policy would cap it
// at the hint the layout cached before the resize).
class WrappingButton final : public QPushButton
{
public:
    // Added above and below the wrapped text. minimumHeight is the floor for both heightForWidth
    // and the minimum size hint.
    static constexpr int verticalPadding = 16;
    static constexpr int minimumHeight = 50;

    explicit WrappingButton(const QString &text) : QPushButton(text)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize sizeHint() const override
    {
        // The preferred width is the one-line text advance, so the button asks for a single line
        // when there is room.
        const int oneLine = fontMetrics().horizontalAdvance(text());
        return {oneLine, heightForWidth(oneLine)};
    }
    // A minimum width of 0 lets the layout make the button narrower than its one-line text, which
    // is when the label wraps.
    QSize minimumSizeHint() const override { return {0, minimumHeight}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // The very tall box means the measured height is never cut short, and qMax(1, width) keeps
        // the box valid at width 0. Example: two 24 px lines give 48 + 2 × 16 = 80, while one 16
        // px line gives 48 and is raised to 50.
        const QRect text = fontMetrics().boundingRect(QRect(0, 0, qMax(1, width), 100000),
                                                      Qt::AlignCenter | Qt::TextWordWrap, this->text());
        return qMax(minimumHeight, text.height() + 2 * verticalPadding);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // The label is cleared so the style draws only the button body. The text is then drawn
        // wrapped by hand, because the style would draw it on one line.
        option.text.clear();
        style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
        // The pen is fixed to white, whatever colour the style sheet sets.
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, text());
    }
};

// A plain QWidget paints its palette's Window colour only with auto-fill on, which is what makes
// this 1 px strip visible.
QWidget *dividerLine()
{
    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, dividerGrey);
    line->setPalette(palette);
    return line;
}
} // namespace

// Keeps the page for finding its navigator and as the context of the click connections, and keeps
// the services for building routes.
class LoginPageState final
{
public:
    LoginPageState(LoginPage *page, const AppServices &services) : m_page(page), m_services(services) {}

    QWidget *build();

private:
    std::unique_ptr<ui::Route> createMobileNoPageRoute() const;
    std::unique_ptr<ui::Route> createRegisterPageRoute() const;
    void push(std::unique_ptr<ui::Route> route) const;
    QWidget *buildDivider() const;
    QWidget *buildRegisterLine();

    LoginPage *m_page;
    AppServices m_services;
};

std::unique_ptr<ui::Route> LoginPageState::createMobileNoPageRoute() const
{
    const AppServices services = m_services;
    return ui::Route::slide(routes::loginScreen(services), QPointF(1, 0), slideDuration);
}

std::unique_ptr<ui::Route> LoginPageState::createRegisterPageRoute() const
{
    const AppServices services = m_services;
    return ui::Route::slide(routes::registerPage(services), QPointF(-1, 0), slideDuration);
}

void LoginPageState::push(std::unique_ptr<ui::Route> route) const
{
    // Navigator::of gives null when the page is not inside a navigator, and the route is then
    // dropped.
    if (auto *navigator = ui::Navigator::of(m_page))
        navigator->push(std::move(route));
}

QWidget *LoginPageState::build()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The stretches at the top and bottom keep the column centred vertically.
    column->addStretch(1);

    auto *title = ui::textLabel(u"Let\u2019s upgrade your learning experience"_s, 24, QFont::Bold);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(40);

    auto *proceed = new WrappingButton(u"Continue with Email"_s);
    proceed->setObjectName(u"continueWithEmail"_s);
    proceed->setCursor(Qt::PointingHandCursor);
    proceed->setStyleSheet(u"QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                           " font-size: 20px; }"_s.arg(blueAccent.name()));
    // With the page as context, the connection ends when the page is destroyed. The page owns this
    // state, so the captured this lives as long as the connection.
    QObject::connect(proceed, &QPushButton::clicked, m_page, [this] { push(createMobileNoPageRoute()); });
    column->addWidget(proceed);
    column->addSpacing(30);
    column->addWidget(buildDivider());
    column->addSpacing(30);
    column->addWidget(buildRegisterLine());
    column->addStretch(1);
    return new AccountScreenFrame(content);
}

QWidget *LoginPageState::buildDivider() const
{
    auto *divider = new QWidget;
    auto *row = new QHBoxLayout(divider);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The margins leave 10 px between the word and each line.
    auto *word = new QLabel(u"OR"_s);
    word->setContentsMargins(10, 0, 10, 0);
    // Both lines have stretch 1, so they split the leftover width equally while the word keeps its
    // natural width.
    row->addWidget(dividerLine(), 1, Qt::AlignVCenter);
    row->addWidget(word, 0, Qt::AlignVCenter);
    row->addWidget(dividerLine(), 1, Qt::AlignVCenter);
    return divider;
}

QWidget *LoginPageState::buildRegisterLine()
{
    auto *line =
        new PromptLine({u"Don\u2019t have an account? "_s, u"Register"_s, 16, blueAccent, Qt::ArrowCursor});
    // The link works like the button, but pushes the registration route.
    QObject::connect(line, &PromptLine::linkClicked, m_page, [this] { push(createRegisterPageRoute()); });
    return line;
}

// m_state is made in the initializer list so it exists before the body calls build().
LoginPage::LoginPage(const AppServices &services, QWidget *parent)
    : QWidget(parent), m_state(std::make_unique<LoginPageState>(this, services))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_state->build());
}

LoginPage::~LoginPage() = default;

} // namespace velnor::app
