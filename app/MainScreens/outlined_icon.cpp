/*
 * Paints a square padlock or info icon with a round-capped outline in the given colour, scaled
 * from a 24-unit grid to the widget's fixed size. The icon ignores the mouse, so presses reach the
 * widget under it.
 */
#include "outlined_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace velnor::app {

OutlinedIcon::OutlinedIcon(Shape shape, int size, const QColor &color, QWidget *parent)
    : QWidget(parent), m_shape(shape), m_color(color)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

OutlinedIcon::~OutlinedIcon() = default;

void OutlinedIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 24-unit grid, like the icon sets it stands beside.
    const qreal unit = width() / 24.0;
    // Example: at size 48 one unit is 2 px, so the 2-unit pen draws 4-px lines.
    painter.scale(unit, unit);
    QPen pen(m_color, 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    // Any shape other than Padlock draws the info icon.
    if (m_shape == Shape::Padlock) {
        painter.drawRoundedRect(QRectF(5, 10, 14, 11), 2, 2);
        QPainterPath shackle;
        shackle.moveTo(8, 10);
        shackle.lineTo(8, 7);
        // The arc runs over the top from 180 to 0 degrees and joins the shackle legs at x 8 and x
        // 16.
        shackle.arcTo(QRectF(8, 3, 8, 8), 180, -180);
        shackle.lineTo(16, 10);
        painter.drawPath(shackle);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        // The keyhole is filled with the pen off, so it has no outline.
        painter.drawEllipse(QPointF(12, 15.5), 1.6, 1.6);
    } else {
        painter.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        painter.drawLine(QPointF(12, 11), QPointF(12, 17));
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(QPointF(12, 7.5), 1.3, 1.3);
    }
}

} // namespace velnor::app
