/*
 * Draws the white rounded card and turns a left-button press and release inside it into a call to
 * the subclass's onTap. The constructor registers the card as an accessible, keyboard-operable
 * button. When the look asks for it, the constructor also works out the room the shadow needs on
 * each side and hands it to LazyCells as overhang. boxRect then removes that room and marginBelow
 * from the widget's rect. paintEvent, hit-testing and subclass layouts all measure from that box.
 */
#include "tappable_card.h"

#include "MainScreens/soft_shadow.h"

#include "velnor/ui/accessible_control.h"
#include "velnor/ui/lazy_cells.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace velnor::app {

TappableCard::TappableCard(const QString &title, const Look &look, QWidget *parent)
    : QWidget(parent), m_look(look)
{
    // A button to a screen reader, whose press taps the card.
    ui::setAccessibleControl(this, QAccessible::Button, title);
    ui::setKeyboardOperable(this);
    setCursor(Qt::PointingHandCursor);
    if (m_look.shadowBeyondPlace) {
        // How far the shadow reaches past each edge of the box.
        const qreal reach = m_look.shadowSpread + m_look.shadowBlur / 2;
        // Reach plus the offset's pull toward that side, rounded up and never negative: spread 2,
        // blur 8 and offset (0, 3) give reach 6, so the margins are 6 left, 3 top, 6 right and 9
        // bottom.
        const auto side = [reach](qreal shift) { return qMax(0, int(std::ceil(reach + shift))); };
        m_shadowRoom = QMargins(side(-m_look.shadowOffset.x()), side(-m_look.shadowOffset.y()),
                                side(m_look.shadowOffset.x()), side(m_look.shadowOffset.y()));
        ui::LazyCells::setOverhang(this, m_shadowRoom);
    }
}

TappableCard::~TappableCard() = default;

QRectF TappableCard::boxRect() const
{
    // A widget smaller than its shadow room would give negative sizes; they are clamped to an
    // empty box.
    const QRect inside = rect().marginsRemoved(m_shadowRoom);
    return QRectF(inside.x(), inside.y(), qMax(0, inside.width()),
                  qMax(0, inside.height() - m_look.marginBelow));
}

void TappableCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    paintSoftShadow(painter, box, m_look.radius, m_look.shadowColor, m_look.shadowBlur, m_look.shadowSpread,
                    m_look.shadowOffset);
    // A focused card shows a 2-pixel outline in the highlight colour; otherwise the box has no
    // border.
    painter.setPen(hasFocus() ? QPen(palette().color(QPalette::Highlight), 2) : QPen(Qt::NoPen));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(box, m_look.radius, m_look.radius);
}

void TappableCard::mousePressEvent(QMouseEvent *event)
{
    // A press outside the box, in the shadow room, or with another button is left unaccepted, so
    // the parent widget receives it instead.
    m_pressed = event->button() == Qt::LeftButton && boxRect().contains(event->position());
    event->setAccepted(m_pressed);
}

void TappableCard::mouseReleaseEvent(QMouseEvent *event)
{
    const bool inside = boxRect().contains(event->position());
    // A tap needs an accepted press and a left-button release that are both inside the box;
    // dragging out before release cancels it.
    const bool released = m_pressed && event->button() == Qt::LeftButton && inside;
    m_pressed = false;
    if (released)
        onTap();
}

} // namespace velnor::app
