#include "ModernSubjectCard.h"

#include "MainScreens/card_name_label.h"
#include "NotificationController.h"
#include "routes.h"

#include "velnor/toolkit/notifications.h"
#include "velnor/ui/navigator.h"
#include "velnor/ui/text_style.h"

#include <QLabel>

#include <utility>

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

template <typename Label>
Label *centredLabel(const QString &text, int pixelSize, bool bold, QRgb colour)
{
    auto *label = new Label(text);
    ui::styleText(label, pixelSize, bold ? QFont::Bold : QFont::Normal, QColor::fromRgba(colour));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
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
      m_subjectDocId(std::move(subjectDocId)),
      m_name(centredLabel<CardNameLabel>(m_subjectName, 16, true, 0xDD000000)),
      m_byline(centredLabel<QLabel>(u"by VELNOR Team"_s, 12, false, 0x8A000000))
{
    m_name->setObjectName(u"subjectName"_s);
    m_name->setParent(this);
    m_byline->setObjectName(u"byline"_s);
    m_byline->setParent(this);
    setUp();
}

ModernSubjectCard::~ModernSubjectCard() = default;

void ModernSubjectCard::setUp()
{
    // The listeners are the application's, not a card's: the first card registers them for all.
    static bool registered = false;
    if (std::exchange(registered, true))
        return;
    registerNotificationHandlers(); // not awaited
}

// The name's area takes half of what the fixed parts leave, the empty area below the byline the
// other half; where that half is too short for two lines of the name, the name's area takes room
// from the empty one, and at most a few pixels of the inset above it. It depends on the card's size
// alone, so the byline stands where it stands whatever the name.
void ModernSubjectCard::resizeEvent(QResizeEvent *event)
{
    TappableCard::resizeEvent(event);
    const QRect box = boxRect().toAlignedRect().adjusted(Inset, Inset, -Inset, -Inset);
    const int bylineHeight = m_byline->sizeHint().height();
    const int leftOver = qMax(0, box.height() - BylineGap - bylineHeight);
    const int nameLines = m_name->linesHeight(NameLines);
    const int nameHeight = qMax(leftOver / 2, qMin(leftOver, nameLines));
    const int borrowed = nameHeight == leftOver ? qBound(0, nameLines - leftOver, Inset / 4) : 0;
    m_name->setGeometry(box.left(), box.top() - borrowed, box.width(), nameHeight + borrowed);
    m_byline->setGeometry(box.left(), box.top() + nameHeight + BylineGap, box.width(), bylineHeight);
    // A name still cut short is there in full on the pointer's hover.
    setToolTip(m_name->isCut() ? m_subjectName : QString());
}

void ModernSubjectCard::onTap()
{
    if (auto *navigator = ui::Navigator::of(this))
        navigator->push(
            ui::Route::page(routes::notesPage(m_services, m_subjectName, m_deptName, m_subjectDocId)));
}

} // namespace velnor::app
