/*
 * A painted rounded box that remembers a left-button press and runs its action when the release
 * lands inside it, with a white focus ring while it has focus.
 */
#include "tap_box.h"

#include "velnor/ui/accessible_control.h"

#include <QMouseEvent>
#include <QPainter>

namespace velnor::app {

TapBox::TapBox(QColor background, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_background(background), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    ui::setKeyboardOperable(this);
}

TapBox::~TapBox() = default;

void TapBox::setBackground(const QColor &color)
{
    m_background = color;
    update();
}

void TapBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_background);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    if (hasFocus()) {
        // The keyboard's place, light on the dark boxes.
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(Qt::NoBrush);
        // The ring is inset by 1 so the 2-pixel pen lies wholly inside the box, and radius 7 keeps
        // it parallel to the outer corner of 8.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
    }
}

void TapBox::mousePressEvent(QMouseEvent *event)
{
    // Any other button clears the flag, so a right press followed by a left release does not count
    // as a tap.
    m_pressed = event->button() == Qt::LeftButton;
}

void TapBox::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the box cancels the tap: pressing inside, dragging out and releasing runs
    // nothing.
    const bool tapped = m_pressed && rect().contains(event->position().toPoint());
    // The flag is cleared before the action runs, so the state is already settled whatever the
    // action does.
    m_pressed = false;
    if (tapped && m_onTap)
        m_onTap();
}

} // namespace velnor::app
