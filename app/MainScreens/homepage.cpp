/*
 * The home screen: a thin widget forwarding to HomeScreenState, which holds the selected pane, the
 * carousel slides and their loading flags. The first build creates the sidebar and content area
 * inside a title-bar frame. Every setState applies its change and runs build again, which replaces
 * only what changed: the slide area when its case differs, the menu highlight, and the pane when
 * the selection moved. Signing out goes through a confirm dialog, then the auth client's signOut.
 * After that the navigator replaces this page with the login page.
 */
#include "homepage.h"

#include "DashboardAndProfileScreen.h"
#include "Reusable_Widget/WindowsTitleBar.h"
#include "Reusable_Widget/app_logo.h"
#include "Reusable_Widget/circle_image.h"
#include "Reusable_Widget/gradient_area.h"
#include "Reusable_Widget/tap_box.h"
#include "Support.h"
#include "home_screen_state.h"
#include "routes.h"

#include "velnor/toolkit/auth_client.h"
#include "velnor/toolkit/console_line.h"
#include "velnor/ui/accessible_control.h"
#include "velnor/ui/alert_dialog.h"
#include "velnor/ui/half_triangle_dots.h"
#include "velnor/ui/icon_label.h"
#include "velnor/ui/navigator.h"
#include "velnor/ui/text_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace velnor::app {

namespace {

const QColor Red = QColor::fromRgba(0xFFF44336);
const QColor Blue = QColor::fromRgba(0xFF2196F3);
// The size of a text no style sizes, as a plain text widget draws it.
constexpr int DefaultTextSize = 14;
constexpr char32_t SignOutGlyph = 0xF2F5;
constexpr char32_t HouseGlyph = 0xF015;
constexpr char32_t QuestionGlyph = 0xF059;

// The label is moved to the given parent and ignores the mouse, so taps reach the TapBox beneath
// it.
QLabel *whiteText(const QString &text, int pixelSize, QWidget *parent = nullptr)
{
    QLabel *label = ui::textLabel(text, pixelSize, QFont::Normal, Qt::white);
    label->setParent(parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

HomeScreen::HomeScreen(const AppServices &services, QWidget *parent)
    : QWidget(parent), m_state(std::make_unique<HomeScreenState>(this, services))
{
    // setUp must come before the first build. The build then shows the loading case, since
    // m_isLoading starts true.
    m_state->setUp();
    m_state->build();
}

HomeScreen::~HomeScreen() = default;

int HomeScreen::selectedIndex() const
{
    return m_state->selectedIndex();
}

QWidget *HomeScreen::currentPane() const
{
    return m_state->currentPane();
}

QStringList HomeScreen::carouselImages() const
{
    return m_state->carouselImages();
}

HomeScreenState::HomeScreenState(HomeScreen *screen, const AppServices &services)
    : m_screen(screen), m_services(services)
{
    // Each builder makes a new pane on every call. The list order matches the menu: index 0 is the
    // dashboard and index 1 is support.
    m_pages = {
        [services] { return new DashboardScreen(services); },
        [services] { return new SupportPage(services); },
    };
}

HomeScreenState::~HomeScreenState() = default;

void HomeScreenState::setUp()
{
    // Not awaited: the screen shows the loading animation until the read ends.
    fetchCarouselAds();
}

HomeScreenState::SlideCase HomeScreenState::slideCase() const
{
    // Loading outranks an error, and an error outranks images. A finished read with an error shows
    // the error case even if images are present.
    if (m_isLoading)
        return SlideCase::Loading;
    if (m_hasError)
        return SlideCase::Error;
    if (!m_carouselImages.isEmpty())
        return SlideCase::Carousel;
    return SlideCase::Empty;
}

void HomeScreenState::setState(const std::function<void()> &change)
{
    // Running build after every change keeps the widgets matching the fields without any separate
    // update call.
    change();
    build();
}

void HomeScreenState::build()
{
    // m_paneHolder is set only by buildScreen, so the frame is built on the first call and never
    // again.
    if (!m_paneHolder) {
        auto *layout = new QVBoxLayout(m_screen);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(framedWithTitleBar(buildScreen()));
    }

    const SlideCase wanted = slideCase();
    // A slide is rebuilt when its case changes or the old one is gone, since the QPointer turns
    // null once the widget is deleted.
    if (!m_slide || wanted != m_shownSlideCase) {
        if (m_slide) {
            // The old slide is hidden at once, so it never shows beside the new one while its
            // deletion waits for the event loop.
            m_slide->hide();
            m_slide->deleteLater();
        }
        m_slide = buildSlideArea(wanted);
        m_shownSlideCase = wanted;
        m_slideHolder->addWidget(m_slide, 0, Qt::AlignHCenter);
    }

    // Menu rows are found by position. The dashboard was added first and support second, so row i
    // lights up when i is the selected index.
    for (int i = 0; i < m_menuHolder->count(); ++i) {
        if (auto *entry = qobject_cast<TapBox *>(m_menuHolder->itemAt(i)->widget()))
            entry->setBackground(i == m_selectedIndex ? Blue : Qt::black);
    }

    // Only the selected pane lives: the one left is discarded with its state.
    if (m_shownPaneIndex != m_selectedIndex) {
        // The QPointer is null on the first build, so this delete does nothing then. Switching
        // back later builds a fresh pane with fresh state.
        delete m_pane;
        m_pane = m_pages.at(m_selectedIndex)();
        m_shownPaneIndex = m_selectedIndex;
        m_paneHolder->addWidget(m_pane);
        m_pane->show();
    }
}

QWidget *HomeScreenState::buildScreen()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildSidebar());

    auto *content = new GradientArea(QColor::fromRgba(0xFF4A90E2), QColor::fromRgba(0xFF50B2C0));
    content->setObjectName(u"contentArea"_s);
    m_paneHolder = new QVBoxLayout(content);
    m_paneHolder->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content, 1);
    return row;
}

QWidget *HomeScreenState::buildSidebar()
{
    auto *sidebar = new QWidget;
    sidebar->setObjectName(u"sidebar"_s);
    // The fixed width is the one the carousel in the sidebar fills.
    sidebar->setFixedWidth(kSidebarWidth);
    sidebar->setAutoFillBackground(true);
    QPalette palette = sidebar->palette();
    palette.setColor(QPalette::Window, Qt::black);
    sidebar->setPalette(palette);

    auto *column = new QVBoxLayout(sidebar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(20);
    auto *slideArea = new QWidget;
    slideArea->setObjectName(u"slideArea"_s);
    m_slideHolder = new QVBoxLayout(slideArea);
    m_slideHolder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(slideArea);
    column->addSpacing(20);

    auto *menu = new QWidget;
    m_menuHolder = new QVBoxLayout(menu);
    m_menuHolder->setContentsMargins(16, 0, 16, 0);
    m_menuHolder->setSpacing(16); // two margins of 8 meet between the entries
    // The taps hold a guarded pointer, so a tap arriving after the state is destroyed does
    // nothing.
    QPointer<HomeScreenState> self(this);
    QWidget *dashboard =
        buildMenuItem(HouseGlyph, ui::IconGlyph::Style::Solid, m_selectedIndex == 0, u"Dashboard"_s, [self] {
            if (self)
                self->setState([&] { self->m_selectedIndex = 0; });
        });
    dashboard->setObjectName(u"menuDashboard"_s);
    QWidget *support = buildMenuItem(QuestionGlyph, ui::IconGlyph::Style::Regular, m_selectedIndex == 1,
                                     u"Support"_s, [self] {
                                         if (self)
                                             self->setState([&] { self->m_selectedIndex = 1; });
                                     });
    support->setObjectName(u"menuSupport"_s);
    m_menuHolder->addWidget(dashboard);
    m_menuHolder->addWidget(support);
    auto *menuMargins = new QVBoxLayout;
    menuMargins->setContentsMargins(0, 8, 0, 8);
    menuMargins->addWidget(menu);
    column->addLayout(menuMargins);

    // The stretch pushes the logo and the sign-out button to the bottom of the sidebar.
    column->addStretch(1);
    column->addSpacing(20);
    column->addWidget(buildLogo(), 0, Qt::AlignHCenter);
    column->addSpacing(20);
    auto *signOutMargins = new QVBoxLayout;
    signOutMargins->setContentsMargins(16, 16, 16, 16);
    signOutMargins->addWidget(buildSignOutButton());
    column->addLayout(signOutMargins);
    return sidebar;
}

QWidget *HomeScreenState::buildLogo()
{
    auto *logo = new CircleImage(logoPath(), 40);
    logo->setObjectName(u"logo"_s);
    return logo;
}

QWidget *HomeScreenState::buildMenuItem(char32_t glyph, ui::IconGlyph::Style style, bool selected,
                                        const QString &title, std::function<void()> onTap)
{
    // The starting colour reflects the selection; later builds recolour the row through
    // setBackground.
    auto *entry = new TapBox(selected ? Blue : Qt::black, std::move(onTap));
    ui::setAccessibleControl(entry, QAccessible::Button, title);
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    auto *icon = new ui::IconLabel(glyph, style, 24, Qt::white);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    row->addWidget(whiteText(title, 16), 1);
    return entry;
}

QWidget *HomeScreenState::buildSignOutButton()
{
    QPointer<HomeScreenState> self(this);
    auto *box = new TapBox(Red, [self] {
        if (self)
            self->showSignOutDialog(self->m_screen);
    });
    box->setObjectName(u"signOutButton"_s);
    ui::setAccessibleControl(box, QAccessible::Button, u"Sign Out"_s);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(10);
    row->addStretch(1);
    auto *icon = new ui::IconLabel(SignOutGlyph, ui::IconGlyph::Style::Solid, 24, Qt::white);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    row->addWidget(whiteText(u"Sign Out"_s, 16));
    row->addStretch(1);
    return box;
}

QWidget *HomeScreenState::buildSlideArea(SlideCase slideCase)
{
    QWidget *slide = nullptr;
    switch (slideCase) {
    case SlideCase::Loading:
        slide = new ui::HalfTriangleDots(Qt::white, 50);
        slide->setObjectName(u"slideLoading"_s);
        break;
    case SlideCase::Error: {
        QLabel *label = whiteText(u"Error loading images"_s, DefaultTextSize);
        QPalette palette = label->palette();
        // The error text keeps the white label's size but turns red.
        palette.setColor(QPalette::WindowText, Red);
        label->setPalette(palette);
        slide = label;
        slide->setObjectName(u"slideError"_s);
        break;
    }
    case SlideCase::Carousel:
        slide = buildCarouselSlider();
        slide->setObjectName(u"slideCarousel"_s);
        break;
    case SlideCase::Empty:
        slide = whiteText(u"No images available"_s, DefaultTextSize);
        slide->setObjectName(u"slideEmpty"_s);
        break;
    }
    return slide;
}

void HomeScreenState::showSignOutDialog(QWidget *context)
{
    ui::AlertDialog::Options options;
    options.kind = ui::AlertDialog::Kind::Confirm;
    options.text = u"Do you want to logout?"_s;
    options.width = 300;
    options.confirmText = u"Yes"_s;
    options.cancelText = u"No"_s;
    options.confirmColor = Red;
    // The dialog has closed itself before either action runs.
    options.onCancel = [] {};
    QPointer<HomeScreenState> self(this);
    options.onConfirm = [self] {
        if (self)
            self->signOut(); // not awaited
    };
    ui::AlertDialog::open(context, std::move(options));
}

QCoro::Task<> HomeScreenState::signOut()
{
    // The state can be destroyed while the sign-out is awaited, so the pointer is checked after it
    // resumes.
    QPointer<HomeScreenState> self(this);
    // A local copy keeps the services usable even if the state object goes away during the await.
    const AppServices services = m_services;
    try {
        // A missing client is thrown here so it is reported through the same catch as other
        // failures.
        if (!services.auth)
            throw std::runtime_error("no authentication client");
        auto request = services.auth->signOut();
        co_await std::move(request);
        // The gate that showed this home screen follows the sign-out itself and has already put
        // the landing page in its place: the sign-out worked and there is nothing left to replace.
        if (!self)
            co_return;
        ui::Navigator *navigator = ui::Navigator::of(self->m_screen);
        if (!navigator)
            throw std::runtime_error("the home screen is not on a page of the navigator");
        // The login page replaces the home page's route, so going back cannot return to the
        // signed-out home screen.
        navigator->pushReplacement(ui::Route::page(routes::loginPage(services)));
    } catch (const std::exception &error) {
        // Any exception thrown in the try block is only printed; the home screen stays where it
        // is.
        toolkit::printLine(u"Error signing out: "_s + QString::fromUtf8(error.what()));
    }
}

} // namespace velnor::app
