/*
 * Draws an indeterminate spinner: one arc whose length and angle follow the looping phase of an
 * 1800 ms cycle.
 */
#include "velnor/ui/circular_progress.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace velnor::ui {
namespace {

constexpr int periodMs = 1800;
constexpr qreal minSweep = 20;  // degrees
constexpr qreal maxSweep = 270; // degrees

} // namespace

CircularProgress::CircularProgress(QWidget *parent)
    : CircularProgress(QColor::fromRgba(0xFF2196F3), defaultStrokeWidth, parent)
{}

CircularProgress::CircularProgress(const QColor &color, qreal strokeWidth, QWidget *parent)
    : LoopingAnimation(std::chrono::milliseconds(periodMs), color, defaultSize, parent),
      m_strokeWidth(strokeWidth)
{}

CircularProgress::~CircularProgress() = default;

void CircularProgress::setStrokeWidth(qreal width)
{
    m_strokeWidth = width;
    update();
}

void CircularProgress::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Subtracting the stroke width keeps the pen's outer edge inside the widget.
    const qreal side = qMin(width(), height()) - m_strokeWidth;
    if (side <= 0)
        return;
    const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
    // The arc's tail chases its head: the sweep grows and shrinks while the whole arc turns.
    const qreal grow = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * phase());
    const qreal sweep = minSweep + (maxSweep - minSweep) * grow;
    // Over a cycle the start turns 720 degrees; subtracting 180·grow moves the head faster while
    // the arc grows. At phase 0.5 the start is 90 − 360 − 90 = −360.
    const qreal start = 90 - 720 * phase() - 180 * grow;
    QPen pen(color(), m_strokeWidth);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    // drawArc takes sixteenths of a degree; a negative span draws clockwise.
    p.drawArc(circle, qRound(start * 16), qRound(-sweep * 16));
}

} // namespace velnor::ui
