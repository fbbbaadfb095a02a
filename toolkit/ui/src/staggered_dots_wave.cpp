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
    : QWidget(parent), m_color(color), m_size(qMax(1, size))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(CycleMs);
    m_animation.setLoopCount(-1);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toReal();
        update();
    });
}

StaggeredDotsWave::~StaggeredDotsWave() = default;

void StaggeredDotsWave::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void StaggeredDotsWave::setSize(int size)
{
    m_size = qMax(1, size);
    updateGeometry();
    update();
}

QSize StaggeredDotsWave::sizeHint() const
{
    return {m_size, m_size};
}

QSize StaggeredDotsWave::minimumSizeHint() const
{
    return sizeHint();
}

void StaggeredDotsWave::showEvent(QShowEvent *)
{
    m_animation.start();
}

void StaggeredDotsWave::hideEvent(QHideEvent *)
{
    m_animation.stop();
}

void StaggeredDotsWave::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    const qreal side = m_size;
    const QPointF origin((width() - side) / 2.0, (height() - side) / 2.0);
    const qreal dot = side / 7.0;
    const qreal gap = (side - DotCount * dot) / (DotCount - 1);
    for (int i = 0; i < DotCount; ++i) {
        // Every dot runs the same rise and fall, a little after its left neighbour.
        qreal local = m_phase - i * Stagger;
        local -= std::floor(local);
        const qreal rise = qMax(0.0, std::sin(local * 2 * std::numbers::pi));
        const qreal y = origin.y() + (side - dot) / 2 + (side - dot) * 0.3 * (0.5 - rise);
        painter.drawEllipse(QRectF(origin.x() + i * (dot + gap), y, dot, dot));
    }
}

} // namespace velnor::ui
