/*
 * Five dots spread across the animation square that rise and fall in a staggered wave over a 1400
 * ms cycle.
 */
#include "velnor/ui/staggered_dots_wave.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace velnor::ui {

namespace {
constexpr int CycleMs = 1400;
constexpr int DotCount = 5;
constexpr qreal Stagger = 0.1;

} // namespace

StaggeredDotsWave::StaggeredDotsWave(QColor color, int size, QWidget *parent)
    : LoopingAnimation(std::chrono::milliseconds(CycleMs), color, size, parent)
{}

StaggeredDotsWave::~StaggeredDotsWave() = default;

void StaggeredDotsWave::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color());
    const qreal side = animationSize();
    const QPointF origin((width() - side) / 2.0, (height() - side) / 2.0);
    const qreal dot = side / 7.0;
    // With a side of 35, each dot is 5 and the gaps are (35 - 25) / 4 = 2.5.
    const qreal gap = (side - DotCount * dot) / (DotCount - 1);
    for (int i = 0; i < DotCount; ++i) {
        // Every dot runs the same rise and fall, a little after its left neighbour.
        qreal local = phase() - i * Stagger;
        // Wraps into [0, 1): at phase 0.05, dot 1 gets -0.05, which becomes 0.95.
        local -= std::floor(local);
        // Only the positive half of the sine counts, so each dot rises and falls in the first half
        // of its own cycle and rests in the second.
        const qreal rise = qMax(0.0, std::sin(local * 2 * std::numbers::pi));
        // At rest a dot sits 0.15 * (side - dot) below the centre line; at the peak it sits the
        // same distance above it.
        const qreal y = origin.y() + (side - dot) / 2 + (side - dot) * 0.3 * (0.5 - rise);
        painter.drawEllipse(QRectF(origin.x() + i * (dot + gap), y, dot, dot));
    }
}

} // namespace velnor::ui
