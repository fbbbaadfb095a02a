#include "velnor/ui/circular_progress.h"

#include <QPainter>
#include <QVariantAnimation>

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
    : QWidget(parent), m_color(color), m_strokeWidth(strokeWidth), m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(periodMs);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toReal();
        update();
    });
}

CircularProgress::~CircularProgress() = default;

void CircularProgress::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void CircularProgress::setStrokeWidth(qreal width)
{
    m_strokeWidth = width;
    update();
}

bool CircularProgress::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QSize CircularProgress::sizeHint() const
{
    const int side = qCeil(defaultSize);
    return {side, side};
}

void CircularProgress::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_animation->start();
}

void CircularProgress::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_animation->stop();
}

void CircularProgress::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height()) - m_strokeWidth;
    if (side <= 0)
        return;
    const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
    // The arc's tail chases its head: the sweep grows and shrinks while the whole arc turns.
    const qreal grow = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * m_phase);
    const qreal sweep = minSweep + (maxSweep - minSweep) * grow;
    const qreal start = 90 - 720 * m_phase - 180 * grow;
    QPen pen(m_color, m_strokeWidth);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    p.drawArc(circle, qRound(start * 16), qRound(-sweep * 16));
}

} // namespace velnor::ui
