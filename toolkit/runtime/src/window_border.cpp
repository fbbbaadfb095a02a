/*
 * Frames one child widget with a painted border. edges() derives the four edge widths from the
 * width and the screen's pixel ratio. placeContent sets the child's geometry inside them on each
 * resize and screen change, and paintEvent fills the four edge strips in the border colour.
 */
#include "velnor/toolkit/window_border.h"

#include "velnor/toolkit/window_frame.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace velnor::toolkit {

WindowBorder::WindowBorder(QColor color, double width, QWidget *content, QWidget *parent)
    : QWidget(parent), m_color(color), m_width(width), m_content(content)
{
    // The cut is the width rounded up to whole pixels, so 1.5 gives 2, and it is set only here.
    WindowFrame::instance().setMaximizedCut(int(std::ceil(width)));
    if (m_content)
        m_content->setParent(this);
}

QMarginsF WindowBorder::edges() const
{
    const double dpi = devicePixelRatioF() * 96.0;
    // The extra top is one physical pixel in logical units: at pixel ratio 1.5 the dpi is 144 and
    // the extra is 96/144 ≈ 0.67, so a width of 1 gives a top of about 1.67.
    return QMarginsF(m_width, m_width + 96.0 / dpi, m_width, m_width);
}

void WindowBorder::placeContent()
{
    if (!m_content)
        return;
    const QMarginsF e = edges();
    // Whole logical pixels outside, the rest drawn over the content's edge.
    const QRectF inner = QRectF(rect()).marginsRemoved(e);
    // Left and top round down and right and bottom round up, so the content covers the inner
    // rectangle; the -1 is needed because a QRect's bottom-right point is inclusive: an inner
    // right of 98.3 ends the content at pixel 98.
    m_content->setGeometry(
        QRect(QPoint(int(std::floor(inner.left())), int(std::floor(inner.top()))),
              QPoint(int(std::ceil(inner.right())) - 1, int(std::ceil(inner.bottom())) - 1)));
}

void WindowBorder::resizeEvent(QResizeEvent *)
{
    placeContent();
}

bool WindowBorder::event(QEvent *event)
{
    // A move to a screen with another pixel ratio changes edges() without any resize.
    if (event->type() == QEvent::ScreenChangeInternal)
        placeContent();
    return QWidget::event(event);
}

void WindowBorder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QMarginsF e = edges();
    // A QRectF's right and bottom are its outer edges (x + width), not the last pixel as a QRect's.
    const QRectF r(QPointF(0, 0), QSizeF(size()));
    // The four strips overlap at the corners, which get the same colour twice.
    painter.fillRect(QRectF(r.left(), r.top(), r.width(), e.top()), m_color);
    painter.fillRect(QRectF(r.left(), r.bottom() - e.bottom(), r.width(), e.bottom()), m_color);
    painter.fillRect(QRectF(r.left(), r.top(), e.left(), r.height()), m_color);
    painter.fillRect(QRectF(r.right() - e.right(), r.top(), e.right(), r.height()), m_color);
}

} // namespace velnor::toolkit
