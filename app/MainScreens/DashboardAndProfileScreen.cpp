#include "DashboardAndProfileScreen.h"

#include "MainScreens/card_view.h"
#include "RedirectedPages/catalogue_fields.h"
#include "Reusable_Widget/app_logo.h"
#include "dashboard_screen_state.h"
#include "profile_card.h"

#include "aptitude_card.h"
#include "department_card.h"
#include "routes.h"

#include "velnor/toolkit/auth_client.h"
#include "velnor/toolkit/console_line.h"
#include "velnor/toolkit/document_db.h"
#include "velnor/ui/busy_overlay.h"
#include "velnor/ui/horizontal_row.h"
#include "velnor/ui/navigator.h"
#include "velnor/ui/staggered_dots_wave.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace velnor::app {

namespace {

const QColor Blue = QColor::fromRgba(0xFF2196F3);

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// A profile field's text, or nothing when it is missing or null; a value of any other kind fails the
// profile's load.
std::optional<QString> textField(const toolkit::FieldMap &fields, const QString &name)
{
    const auto found = fields.constFind(name);
    if (found == fields.cend() || found->isNull())
        return std::nullopt;
    if (!found->isString())
        throw std::runtime_error("the field " + name.toStdString() + " holds no text");
    return found->toString();
}

} // namespace

DashboardScreen::DashboardScreen(const AppServices &services, QWidget *parent)
    : QWidget(parent), m_state(std::make_unique<DashboardScreenState>(this, services))
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    m_state->build();
    m_state->setUp();
}

DashboardScreen::~DashboardScreen() = default;

bool DashboardScreen::isLoading() const
{
    return m_state->isLoading();
}

SharedCardList DashboardScreen::departmentCards() const
{
    return m_state->departmentCards();
}

SharedCardList DashboardScreen::aptitudeCourses() const
{
    return m_state->aptitudeCourses();
}

ProfileCard *DashboardScreen::profileCard() const
{
    return m_state->profileCard();
}

ui::BusyOverlay *DashboardScreen::busyOverlay() const
{
    return m_state->busyOverlay();
}

void DashboardScreen::mousePressEvent(QMouseEvent *event)
{
    // A tap that no card or button took lands here: it ends editing wherever the focus is.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    event->accept();
}

void DashboardScreen::resizeEvent(QResizeEvent *)
{
    m_state->placeProfileCard();
}

void DashboardScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The overlay raises itself when it appears; the profile card stays above it, never blurred.
    m_state->profileCard()->raise();
    // The overlay's blurred backdrop is a snapshot; a page transition still moving the home screen
    // in when it was taken would leave it out of place, so take it again once the page has arrived.
    QTimer::singleShot(ui::Route::standardDuration + std::chrono::milliseconds(50), this, [this] {
        if (m_state->isLoading() && m_state->busyOverlay()->isVisible())
            m_state->busyOverlay()->refreshBackdrop();
    });
}

DashboardScreenState::DashboardScreenState(DashboardScreen *screen, const AppServices &services)
    : m_screen(screen), m_services(services), m_departmentsRef(u"notes"_s), m_coursesRef(u"Aptitude"_s),
      m_aptitudeCourses(std::make_shared<const CardList>()),
      m_departmentCards(std::make_shared<const CardList>())
{}

DashboardScreenState::~DashboardScreenState() = default;

void DashboardScreenState::setUp()
{
    fetchData(); // not awaited
}

void DashboardScreenState::buildOnce()
{
    auto *scroll = new QScrollArea(m_screen);
    scroll->setObjectName(u"dashboardPage"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No Tab stop of its own: it follows the focus through its controls.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    auto *column = new QWidget;
    column->setAutoFillBackground(false);
    auto *items = new QVBoxLayout(column);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(0);

    QPointer<DashboardScreenState> self(this);
    QWidget *departmentsHeader = buildSectionHeader(u"Engineering Departments"_s, [self] {
        if (self)
            self->openSeeAll(self->m_departmentCards);
    });
    departmentsHeader->setObjectName(u"departmentsHeader"_s);
    items->addWidget(departmentsHeader);
    m_departmentsRow = new ui::HorizontalRow;
    m_departmentsRow->setObjectName(u"departmentsRow"_s);
    m_departmentsRow->setAccessibleName(u"Engineering Departments"_s);
    m_departmentsRow->setItemWidth(CardView::RowBoxWidth + CardView::Gap); // each card carries its gap
    items->addWidget(m_departmentsRow);
    QWidget *coursesHeader = buildSectionHeader(u"Aptitude Courses"_s, [self] {
        if (self)
            self->openSeeAll(self->m_aptitudeCourses);
    });
    coursesHeader->setObjectName(u"coursesHeader"_s);
    items->addWidget(coursesHeader);
    m_coursesRow = new ui::HorizontalRow;
    m_coursesRow->setObjectName(u"coursesRow"_s);
    m_coursesRow->setAccessibleName(u"Aptitude Courses"_s);
    m_coursesRow->setItemWidth(CardView::RowBoxWidth + CardView::Gap);
    items->addWidget(m_coursesRow);
    items->addStretch(1);
    scroll->setWidget(column);

    auto *layout = new QVBoxLayout(m_screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    m_overlay =
        new ui::BusyOverlay(m_screen, new ui::StaggeredDotsWave(Blue, 50), QColor::fromRgba(0xCCFFFFFF));
    m_overlay->setObjectName(u"busyOverlay"_s);
    m_profileCard = new ProfileCard(m_screen);
}

void DashboardScreenState::build()
{
    if (!m_overlay)
        buildOnce();
    if (m_shownDepartments != m_departmentCards) {
        buildHorizontalList(m_departmentsRow, m_departmentCards);
        m_shownDepartments = m_departmentCards;
    }
    if (m_shownCourses != m_aptitudeCourses) {
        buildHorizontalList(m_coursesRow, m_aptitudeCourses);
        m_shownCourses = m_aptitudeCourses;
    }
    m_overlay->setVisible(m_isLoading);
    if (m_isLoading)
        m_overlay->refreshBackdrop();
    buildProfileCard();
}

QWidget *DashboardScreenState::buildSectionHeader(const QString &title, std::function<void()> onSeeAll)
{
    auto *header = new QWidget;
    auto *line = new QGridLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(title);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(20);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    // The title at the left and the button centred in the same line's width.
    line->addWidget(label, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    auto *seeAll = new QPushButton(u"See All"_s);
    seeAll->setObjectName(u"seeAll"_s);
    seeAll->setFlat(true);
    seeAll->setCursor(Qt::PointingHandCursor);
    seeAll->setStyleSheet(u"QPushButton { color: #2196F3; border: none; padding: 8px 8px; }"_s);
    // Both rows have one: a screen reader tells them apart by the row's heading.
    seeAll->setAccessibleDescription(title);
    QObject::connect(seeAll, &QPushButton::clicked, header, std::move(onSeeAll));
    line->addWidget(seeAll, 0, 0, Qt::AlignCenter);
    return header;
}

void DashboardScreenState::buildHorizontalList(ui::HorizontalRow *row, const SharedCardList &cards)
{
    // Only the cards in view get a view; the row asks for them as it scrolls.
    const AppServices services = m_services;
    row->setBuilder([services, cards](int index) -> QWidget * {
        return index < cards->size() ? cards->at(index)->build(services) : nullptr;
    });
    row->setCount(int(cards->size()));
}

void DashboardScreenState::buildProfileCard()
{
    m_profileCard->setLines(m_profileName, m_profileEmail, m_profilePhone);
    placeProfileCard();
    // Above the overlay and never blurred.
    m_profileCard->raise();
}

void DashboardScreenState::placeProfileCard()
{
    if (!m_profileCard)
        return;
    // Sized by the whole window, not by the dashboard's area.
    const QSize window = m_screen->window()->size();
    const int width = qRound(window.width() * 0.3);
    const int height = qRound(window.height() * 0.9);
    const int x = m_screen->width() - 16 - width;
    const int y = (m_screen->height() - height) / 2;
    m_profileCard->setBoxGeometry(QRect(x, y, width, height));
}

void DashboardScreenState::openSeeAll(const SharedCardList &cards)
{
    if (auto *navigator = ui::Navigator::of(m_screen))
        navigator->push(ui::Route::page(routes::seeAllPage(m_services, cards)));
}

QCoro::Task<> DashboardScreenState::takeSignedInUser()
{
    QPointer<DashboardScreenState> self(this);
    toolkit::AuthClient *auth = m_services.auth;
    std::optional<toolkit::AuthUser> user;
    QString failure;
    try {
        if (!auth)
            throw std::runtime_error("no authentication client");
        auto request = auth->currentUser();
        user = co_await std::move(request);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return;
    m_signedInUser = std::move(user);
    m_signedInUserError = failure;
}

QCoro::Task<> DashboardScreenState::fetchData()
{
    QPointer<DashboardScreenState> self(this);
    auto user = takeSignedInUser();
    co_await std::move(user);
    if (!self)
        co_return;
    // One after another; each load reports its own failure and never stops the next.
    auto departments = fetchDepartments();
    co_await std::move(departments);
    if (!self)
        co_return;
    auto courses = fetchAptitudeCourses();
    co_await std::move(courses);
    if (!self)
        co_return;
    auto details = fetchUserDetails();
    co_await std::move(details);
    if (!self)
        co_return;
    m_isLoading = false;
    build();
    Q_EMIT m_screen->loaded();
}

namespace {

// One catalogue collection as cards, in the database's order, with the defaults for missing names
// and banners. A name or banner that is not text takes its default too, so that one odd document
// shows as its own card instead of blanking the list; a failed read fails it whole.
template <typename Card>
QCoro::Task<std::shared_ptr<CardList>> readCards(toolkit::DocumentDb *db, QString path, QString nameField,
                                                 QString unknownName)
{
    if (!db)
        throw std::runtime_error("no document database client");
    const toolkit::CollectionReference collection = db->collection(path);
    auto read = collection.get();
    const toolkit::QuerySnapshot snapshot = co_await std::move(read);
    auto cards = std::make_shared<CardList>();
    cards->reserve(snapshot.docs.size());
    for (const toolkit::DocumentSnapshot &doc : snapshot.docs) {
        const std::optional<QString> banner = catalogueText(doc.fields, u"bannerUrl"_s);
        const std::optional<QString> name = catalogueText(doc.fields, nameField);
        cards->append(std::make_shared<Card>(banner.value_or(logoUrl()), name.value_or(unknownName)));
    }
    co_return cards;
}

} // namespace

QCoro::Task<> DashboardScreenState::fetchDepartments()
{
    QPointer<DashboardScreenState> self(this);
    try {
        auto read = readCards<DepartmentCard>(m_services.db, m_departmentsRef, u"department"_s,
                                              u"Unknown Department"_s);
        std::shared_ptr<CardList> cards = co_await std::move(read);
        if (!self)
            co_return;
        m_departmentCards = std::move(cards);
        build();
    } catch (const std::exception &error) {
        toolkit::printLine(u"Error fetching departments: "_s + errorText(error));
    }
}

QCoro::Task<> DashboardScreenState::fetchAptitudeCourses()
{
    QPointer<DashboardScreenState> self(this);
    try {
        auto read =
            readCards<AptitudeCard>(m_services.db, m_coursesRef, u"course_name"_s, u"Unknown Course"_s);
        std::shared_ptr<CardList> cards = co_await std::move(read);
        if (!self)
            co_return;
        m_aptitudeCourses = std::move(cards);
        build();
    } catch (const std::exception &error) {
        toolkit::printLine(u"Error fetching aptitude courses: "_s + errorText(error));
    }
}

QCoro::Task<> DashboardScreenState::fetchUserDetails()
{
    if (!m_signedInUserError.isEmpty()) {
        toolkit::printLine(u"Error fetching user details: "_s + m_signedInUserError);
        co_return;
    }
    if (!m_signedInUser)
        co_return; // nobody signed in: the card keeps its empty lines
    QPointer<DashboardScreenState> self(this);
    toolkit::DocumentDb *db = m_services.db;
    const std::optional<QString> email = m_signedInUser->email;
    try {
        toolkit::FieldMap fields;
        // Under the address exactly as the service reports it; without one there is no profile.
        if (email && !email->isEmpty()) {
            if (!db)
                throw std::runtime_error("no document database client");
            const toolkit::DocumentReference profile = db->collection(u"users"_s).doc(*email);
            auto read = profile.get();
            const toolkit::DocumentSnapshot snapshot = co_await std::move(read);
            if (!self)
                co_return;
            if (snapshot.exists)
                fields = snapshot.fields;
        }
        // In this order: a value of the wrong kind stops here, keeping what was set before it.
        m_profileName = textField(fields, u"FullName"_s).value_or(u"No full name"_s);
        m_profileEmail = email.value_or(u"No email"_s);
        m_profilePhone = textField(fields, u"MobileNumber"_s).value_or(u"No phone number"_s);
        build();
    } catch (const std::exception &error) {
        toolkit::printLine(u"Error fetching user details: "_s + errorText(error));
    }
}

} // namespace velnor::app
