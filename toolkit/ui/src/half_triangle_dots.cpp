/*
 * Draws a loading animation of three dots on the corners of a triangle. Over a 1500 ms cycle the
 * dots glide together, one corner every third of the cycle.
 */
#include "velnor/ui/half_triangle_dots.h"

#include <QEasingCurve>
#include <QPainter>
#include <QtMath>

#include <cmath>

namespace velnor::ui {

namespace {
constexpr int CycleMs = 1500;

} // namespace

HalfTriangleDots::HalfTriangleDots(QColor color, int size, QWidget *parent)
    : LoopingAnimation(std::chrono::milliseconds(CycleMs), color, size, parent)
{}

HalfTriangleDots::~HalfTriangleDots() = default;

void HalfTriangleDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color());
    const qreal side = animationSize();
    const qreal dotRadius = side / 10.0;
    // Subtracting the dot radius keeps each dot inside a square whose side is the animation size.
    const qreal orbit = side / 2.0 - dotRadius;
    // The centre sits 6% of the side below the widget centre.
    const QPointF centre(width() / 2.0, height() / 2.0 + side * 0.06);
    const auto corner = [&](int k) {
        // k % 3 wraps the corner index; corners lie at −90, 30 and 150 degrees, starting from the
        // top.
        const qreal angle = qDegreesToRadians(-90.0 + 120.0 * (k % 3));
        return centre + QPointF(std::cos(angle), std::sin(angle)) * orbit;
    };
    // Three dots on the corners of a triangle; each third of the cycle they all slide one corner on.
    const qreal scaled = phase() * 3;
    // qMin keeps step at 2 when phase reaches exactly 1. For example, phase 0.5 gives scaled 1.5,
    // step 1, and along eased from 0.5.
    const int step = qMin(2, int(scaled));
    // InOutCubic makes each slide start and stop slowly.
    const qreal along = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(scaled - step);
    for (int k = 0; k < 3; ++k) {
        const QPointF from = corner(k + step);
        const QPointF to = corner(k + step + 1);
        painter.drawEllipse(from + (to - from) * along, dotRadius, dotRadius);
    }
}

} // namespace velnor::ui
