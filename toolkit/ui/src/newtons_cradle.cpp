/*
 * A five-ball cradle drawn from the looping phase. The balls hang in a row centred in the largest
 * square that fits, and in each 1200 ms cycle the left ball swings out and back, then the right
 * one. A fixed size policy keeps the widget at its size hint.
 */
#include "velnor/ui/newtons_cradle.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace velnor::ui {
namespace {

constexpr int ballCount = 5;
constexpr int periodMs = 1200;
constexpr qreal maxSwing = 0.6; // radians

} // namespace

NewtonsCradle::NewtonsCradle(qreal size, const QColor &color, QWidget *parent)
    : LoopingAnimation(std::chrono::milliseconds(periodMs), color, size, parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

NewtonsCradle::~NewtonsCradle() = default;

void NewtonsCradle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color());
    const qreal side = qMin(width(), height());
    // With a side of 80, the diameter is 10, the radius 5 and the string 24; the five balls span
    // 50 and are centred in the square.
    const qreal diameter = side / 8;
    const qreal radius = diameter / 2;
    const qreal string = side * 0.3;
    const QPointF origin((width() - side) / 2, (height() - side) / 2);
    const qreal rowLeft = origin.x() + (side - ballCount * diameter) / 2 + radius;
    // Pivots sit one string length above the square's middle, so resting balls are centred on it.
    const qreal pivotY = origin.y() + side / 2 - string;

    // First half of the period the left ball swings out and back, second half the right one.
    const qreal half = phase() < 0.5 ? phase() * 2 : (phase() - 0.5) * 2;
    // sin(pi * half) goes 0, 1, 0, so the swing peaks at 0.6 radians at phases 0.25 and 0.75.
    const qreal swing = maxSwing * std::sin(std::numbers::pi * half);
    for (int i = 0; i < ballCount; ++i) {
        qreal angle = 0;
        if (i == 0 && phase() < 0.5)
            angle = -swing;
        else if (i == ballCount - 1 && phase() >= 0.5)
            angle = swing;
        const QPointF pivot(rowLeft + i * diameter, pivotY);
        const QPointF centre = pivot + QPointF(std::sin(angle) * string, std::cos(angle) * string);
        p.drawEllipse(centre, radius, radius);
    }
}

} // namespace velnor::ui
