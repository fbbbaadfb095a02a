/*
 * Shows the support page: a grievance form with name, email and message fields and a submit
 * button, above four tiles that open external links. SupportPageState builds the widgets once, on
 * the first build call. Each later setState call runs its change and then build, which only swaps
 * the submit button and the spinner according to m_isSubmitting. submitForm validates the three
 * fields through m_formKey and writes one document to the Grievances collection. It then reports
 * the result in a snack bar and restores the focus. grievanceDate gives the date text stored with
 * each grievance, and launchURL opens a tile's link after checking it can be launched.
 */
#include "Support.h"

#include "option_tile.h"
#include "outlined_icon.h"
#include "support_page_state.h"

#include "velnor/toolkit/cloud_exception.h"
#include "velnor/toolkit/document_db.h"
#include "velnor/toolkit/link_launcher.h"
#include "velnor/ui/circular_progress.h"
#include "velnor/ui/form_field.h"
#include "velnor/ui/icon_label.h"
#include "velnor/ui/snack_bar.h"
#include "velnor/ui/text_field.h"
#include "velnor/ui/text_style.h"

#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace velnor::app {

namespace {

const QColor PageGrey = QColor::fromRgba(0xFFFAFAFA);
const QColor BlueAccent = QColor::fromRgba(0xFF448AFF);
const QColor Ink = QColor::fromRgba(0xDD000000);
constexpr char32_t GavelGlyph = 0xF0E3;
constexpr char32_t StarGlyph = 0xF005;
constexpr int IconSize = 30;

// Wrapped and centred horizontally, so long headings break onto more lines within the column's
// width.
QLabel *centredText(const QString &text, int pixelSize, QFont::Weight weight, const QColor &colour)
{
    QLabel *label = ui::textLabel(text, pixelSize, weight, colour);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

// Fails with "Please enter your <name>" when the text is empty; blanks pass.
ui::FormField::Validator required(const QString &name)
{
    return
        [name](const QString &text) { return text.isEmpty() ? u"Please enter your "_s + name : QString(); };
}

} // namespace

// Local time as year-month-day 'T' hours:minutes:seconds.milliseconds, followed by three more
// digits for the microseconds when there are any.
QString grievanceDate(std::chrono::system_clock::time_point when)
{
    using namespace std::chrono;
    const qint64 micros = duration_cast<microseconds>(when.time_since_epoch()).count();
    // Rounds toward minus infinity, so the leftover stays in 0..999: -1500 µs gives millis -2 and
    // extra 500, and 1234567 µs gives millis 1234 and extra 567, shown as ".234567".
    const qint64 millis = micros >= 0 ? micros / 1000 : (micros - 999) / 1000;
    const int extraMicros = int(micros - millis * 1000);
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
    QString text = local.toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_s);
    if (extraMicros != 0)
        text += u"%1"_s.arg(extraMicros, 3, 10, QLatin1Char('0'));
    return text;
}

// Uses the links from supportLinks(); the other constructor lets a caller pass its own.
SupportPage::SupportPage(const AppServices &services, QWidget *parent)
    : SupportPage(services, supportLinks(), parent)
{}

SupportPage::SupportPage(const AppServices &services, const SupportLinks &links, QWidget *parent)
    : QWidget(parent), m_state(std::make_unique<SupportPageState>(this, services, links))
{
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, PageGrey);
    setPalette(grey);
    m_state->build();
}

SupportPage::~SupportPage() = default;

bool SupportPage::isSubmitting() const
{
    return m_state->isSubmitting();
}

SupportPageState::SupportPageState(SupportPage *page, const AppServices &services, const SupportLinks &links)
    : m_page(page), m_services(services), m_links(links), m_nameController(new ui::TextField),
      m_emailController(new ui::TextField), m_messageController(new ui::TextField)
{}

SupportPageState::~SupportPageState() = default;

void SupportPageState::setState(const std::function<void()> &change)
{
    // The change always runs before build, so build sees the new flags.
    change();
    build();
}

void SupportPageState::build()
{
    // m_submitButton is still null only before the first build, because buildColumn creates it
    // through buildSubmitControl; this keeps the layout from being built twice.
    if (!m_submitButton) {
        auto *layout = new QVBoxLayout(m_page);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea;
        scroll->setObjectName(u"supportScroll"_s);
        scroll->setAccessibleName(u"Support"_s);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(buildColumn());
        layout->addWidget(scroll);
    }
    // The spinner stands in the button's place while a grievance is written.
    m_submitButton->setVisible(!m_isSubmitting);
    // m_progress is created in the same first build, so it is set here from then on.
    m_progress->setVisible(m_isSubmitting);
}

QWidget *SupportPageState::buildColumn()
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    // 48 at the sides, less the room the tiles keep for their shadows; the other items add it back.
    layout->setContentsMargins(48 - OptionTile::SideRoom, 32, 48 - OptionTile::SideRoom, 32);
    layout->setSpacing(0);

    auto *upper = new QWidget;
    auto *form = new QVBoxLayout(upper);
    form->setContentsMargins(OptionTile::SideRoom, 0, OptionTile::SideRoom, 0);
    form->setSpacing(0);
    form->addSpacing(20);
    QLabel *heading = centredText(u"We're here to help!"_s, 36, QFont::DemiBold, Ink);
    heading->setObjectName(u"heading"_s);
    form->addWidget(heading);
    form->addSpacing(12);
    QLabel *subheading = centredText(u"Feel free to reach out by submitting your grievance below."_s, 18,
                                     QFont::Normal, QColor::fromRgba(0xFF757575));
    subheading->setObjectName(u"subheading"_s);
    form->addWidget(subheading);
    form->addSpacing(50);
    form->addWidget(buildTextField(m_nameController, u"Your Name"_s));
    form->addSpacing(20);
    form->addWidget(buildTextField(m_emailController, u"Your Email"_s));
    form->addSpacing(20);
    form->addWidget(buildTextField(m_messageController, u"Your Grievance"_s, 5));
    form->addSpacing(30);
    form->addWidget(buildSubmitControl());
    form->addSpacing(50);
    layout->addWidget(upper);

    // Each tile keeps 10 above and below itself.
    layout->addWidget(buildOptionTile(
        u"Privacy Policy"_s, m_links.legalPages,
        new OutlinedIcon(OutlinedIcon::Shape::Padlock, IconSize, QColor::fromRgba(0xFF2196F3))));
    layout->addWidget(buildOptionTile(
        u"Terms and Conditions"_s, m_links.legalPages,
        new ui::IconLabel(GavelGlyph, ui::IconGlyph::Style::Solid, IconSize, QColor::fromRgba(0xFFFF5252))));
    layout->addWidget(
        buildOptionTile(u"About Us"_s, m_links.website,
                        new OutlinedIcon(OutlinedIcon::Shape::Info, IconSize, QColor::fromRgba(0xFF4CAF50))));
    layout->addWidget(buildOptionTile(
        u"Rate Us"_s, m_links.storeListing,
        new ui::IconLabel(StarGlyph, ui::IconGlyph::Style::Regular, IconSize, QColor::fromRgba(0xFFFF9800))));
    layout->addSpacing(40);
    layout->addStretch(1);
    return column;
}

ui::FormField *SupportPageState::buildTextField(ui::TextField *controller, const QString &label, int lines)
{
    controller->setLabel(label);
    controller->setLines(lines);
    ui::TextFieldStyle style;
    style.labelColor = Ink;
    style.focusedLabelColor = Ink;
    style.fillColor = Qt::white;
    style.borderColor = QColor::fromRgba(0xFFE0E0E0);
    style.focusBorderColor = BlueAccent;
    style.borderWidth = 1;
    style.focusBorderWidth = 1;
    style.radius = 16;
    style.contentPadding = QMarginsF(16, 14, 16, 14);
    controller->setFieldStyle(style);

    // "Your Name" is checked as "name", and so on.
    const QString name = label.section(u' ', -1).toLower();
    auto *field = new ui::FormField(controller, required(name));
    field->setObjectName(name + u"Field"_s);
    // Registered so that m_formKey.validate() in submitForm checks every field built here.
    m_formKey.add(field);
    return field;
}

QWidget *SupportPageState::buildSubmitControl()
{
    auto *control = new QWidget;
    auto *row = new QHBoxLayout(control);
    row->setContentsMargins(0, 0, 0, 0);

    m_submitButton = new QPushButton(u"Submit Grievance"_s);
    m_submitButton->setObjectName(u"submitButton"_s);
    m_submitButton->setCursor(Qt::PointingHandCursor);
    m_submitButton->setStyleSheet(u"QPushButton { background: %1; color: white; border: none;"
                                  " border-radius: 12px; font-size: 18px; font-weight: 700;"
                                  " padding: 16px 24px; }"_s.arg(BlueAccent.name()));
    // Each click starts its own write; the button is hidden while one runs, so a second click has
    // no button to press until it ends.
    QObject::connect(m_submitButton, &QPushButton::clicked, this, [this] {
        submitForm(); // not awaited
    });
    row->addWidget(m_submitButton, 0, Qt::AlignLeft);

    m_progress = new ui::CircularProgress;
    m_progress->setObjectName(u"submitProgress"_s);
    m_progress->setAccessibleName(u"Submitting your grievance"_s);
    m_progress->hide();
    // Hidden until a submission starts; build then shows it in the button's place.
    row->addWidget(m_progress, 0, Qt::AlignHCenter);
    return control;
}

QWidget *SupportPageState::buildOptionTile(const QString &title, const QString &url, QWidget *icon)
{
    auto *tile = new OptionTile(title, icon);
    tile->setObjectName(u"tile "_s + title);
    // The URL is captured by value, so each tile keeps its own link.
    QObject::connect(tile, &OptionTile::clicked, this, [this, url] {
        launchURL(url); // not awaited: each click starts a launch of its own
    });
    return tile;
}

QCoro::Task<> SupportPageState::submitForm()
{
    // A form that fails validation changes nothing: no flag is set and no write starts.
    if (!m_formKey.validate())
        co_return;
    // The button hides while the grievance is written: a focus it held would otherwise pass on to the
    // next control, a link tile the student never went to.
    const bool buttonHadFocus = m_submitButton->hasFocus();
    if (buttonHadFocus)
        m_submitButton->clearFocus();
    // Hides the button and shows the spinner before the write begins.
    setState([this] { m_isSubmitting = true; });

    // Lets the code after the awaited write tell whether this state object was destroyed while it
    // ran.
    QPointer<SupportPageState> self(this);
    QString failure;
    try {
        if (!m_services.db)
            throw std::runtime_error("no document database client");
        const toolkit::CollectionReference grievances = m_services.db->collection(u"Grievances"_s);
        toolkit::FieldMap fields;
        fields.insert(u"name"_s, m_nameController->text());
        fields.insert(u"email"_s, m_emailController->text());
        fields.insert(u"message"_s, m_messageController->text());
        // The date is stored as text from grievanceDate, in local time with up to microsecond
        // digits.
        fields.insert(u"date"_s, grievanceDate(std::chrono::system_clock::now()));
        auto write = grievances.add(fields);
        co_await std::move(write);
    } catch (const toolkit::CloudException &error) {
        // A cloud failure is reported with its own text; any other exception is reported with its
        // what() message.
        failure = error.text();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return; // the page was left while the write ran: nothing here to touch

    if (failure.isEmpty()) {
        ui::SnackBar::show(m_page, u"Grievance submitted successfully!"_s);
        // The fields are cleared only after a successful write, so after a failure the student can
        // try again without retyping.
        m_nameController->setText(QString());
        m_emailController->setText(QString());
        m_messageController->setText(QString());
    } else {
        ui::SnackBar::show(m_page, u"Error submitting grievance: "_s + failure);
    }
    // The button comes back in both cases, before the focus is placed.
    setState([this] { m_isSubmitting = false; });
    // Unless the student has moved it meanwhile, the focus starts a new grievance at the first field,
    // or goes back to the button to try again.
    if (buttonHadFocus && !m_page->window()->focusWidget()) {
        // A null focus widget in the window means nothing took the focus after the button gave it
        // up.
        if (failure.isEmpty())
            m_nameController->setFocus(Qt::OtherFocusReason);
        else
            m_submitButton->setFocus(Qt::OtherFocusReason);
    }
}

QCoro::Task<> SupportPageState::launchURL(QString url)
{
    // Not member state: the launch goes on even when the page is left meanwhile.
    toolkit::LinkLauncher *links = m_services.links;
    if (!links)
        throw std::runtime_error("Could not launch " + url.toStdString());
    // The check comes first; when it answers no, launch is never called.
    auto query = links->canLaunch(url);
    const bool canLaunch = co_await std::move(query);
    // Nothing on the page handles this failure: the student sees nothing.
    if (!canLaunch)
        throw std::runtime_error("Could not launch " + url.toStdString());
    auto opening = links->launch(url);
    // The task ends once the launch's own task has finished.
    co_await std::move(opening);
}

} // namespace velnor::app
