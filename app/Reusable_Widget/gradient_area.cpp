/*
 * Paints its whole rectangle with a vertical gradient between two colours fixed at construction.
 */
#include "gradient_area.h"

#include <QLinearGradient>
#include <QPainter>

namespace velnor::app {

GradientArea::GradientArea(QColor top, QColor bottom, QWidget *parent)
    : QWidget(parent), m_top(top), m_bottom(bottom)
{}

GradientArea::~GradientArea() = default;

void GradientArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Both points share x, so the colour changes only with height: m_top at y 0 and m_bottom at
    // the bottom edge.
    QLinearGradient gradient(QPointF(width() / 2.0, 0), QPointF(width() / 2.0, height()));
    gradient.setColorAt(0, m_top);
    gradient.setColorAt(1, m_bottom);
    painter.fillRect(rect(), gradient);
}

} // namespace velnor::app
