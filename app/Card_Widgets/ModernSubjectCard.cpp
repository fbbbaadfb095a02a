#include "ModernSubjectCard.h"

#include "NotificationController.h"
#include "RedirectedPages/NotesPage.h"

#include "velnor/toolkit/notifications.h"
#include "velnor/ui/navigator.h"
#include "velnor/ui/text_style.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velnor::app {

namespace {

TappableCard::Look subjectLook()
{
    TappableCard::Look look;
    look.radius = 10;
    look.shadowColor = QColor(0x9E, 0x9E, 0x9E, qRound(0.2 * 255));
    look.shadowBlur = 10;
    look.shadowSpread = 5;
    look.shadowOffset = QPointF(0, 5);
    look.marginBelow = ModernSubjectCard::MarginBelow;
    return look;
}

QLabel *centredLabel(const QString &text, int pixelSize, bool bold, QRgb colour)
{
    QLabel *label =
        ui::textLabel(text, pixelSize, bold ? QFont::Bold : QFont::Normal, QColor::fromRgba(colour));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// The registration's outcome is not used; with no notification component it simply fails.
QCoro::Task<> registerNotificationHandlers()
{
    try {
        auto registration =
            toolkit::Notifications::setListeners(&NotificationController::onActionReceivedMethod,
                                                 &NotificationController::onNotificationCreatedMethod,
                                                 &NotificationController::onNotificationDisplayedMethod,
                                                 &NotificationController::onDismissActionReceivedMethod);
        co_await std::move(registration);
    } catch (const std::exception &) {
    }
}

} // namespace

ModernSubjectCard::ModernSubjectCard(const AppServices &services, QString subjectName, QString deptName,
                                     QString subjectDocId, QWidget *parent)
    : TappableCard(subjectName, subjectLook(), parent), m_services(services),
      m_subjectName(std::move(subjectName)), m_deptName(std::move(deptName)),
      m_subjectDocId(std::move(subjectDocId)), m_name(centredLabel(m_subjectName, 16, true, 0xDD000000)),
      m_byline(centredLabel(u"by VELNOR Team"_s, 12, false, 0x8A000000))
{
    m_name->setObjectName(u"subjectName"_s);
    m_byline->setObjectName(u"byline"_s);
    // The name's area is always half of what the byline leaves, however long the name.
    m_name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Inset, Inset, Inset, Inset + MarginBelow);
    column->setSpacing(0);
    column->addWidget(m_name, 1);
    column->addSpacing(BylineGap);
    column->addWidget(m_byline);
    column->addStretch(1);
    setUp();
}

ModernSubjectCard::~ModernSubjectCard() = default;

void ModernSubjectCard::setUp()
{
    registerNotificationHandlers(); // not awaited
}

void ModernSubjectCard::resizeEvent(QResizeEvent *event)
{
    TappableCard::resizeEvent(event);
    layout()->activate();
    fitName();
}

// The name wraps where its area has room for the lines, else it stands on one line, cut short.
void ModernSubjectCard::fitName()
{
    const int width = m_name->width();
    m_name->setWordWrap(true);
    m_name->setText(m_subjectName);
    if (m_name->heightForWidth(width) <= m_name->height())
        return;
    m_name->setWordWrap(false);
    m_name->setText(m_name->fontMetrics().elidedText(m_subjectName, Qt::ElideRight, width));
}

void ModernSubjectCard::onTap()
{
    auto *navigator = ui::Navigator::of(this);
    if (!navigator)
        return;
    navigator->push(ui::Route::page([services = m_services, subjectName = m_subjectName,
                                     deptName = m_deptName, subjectDocId = m_subjectDocId] {
        return new NotesPage(services, subjectName, deptName, subjectDocId);
    }));
}

} // namespace velnor::app
