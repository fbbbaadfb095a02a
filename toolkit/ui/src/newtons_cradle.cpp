#include "velnor/ui/newtons_cradle.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace velnor::ui {
namespace {

constexpr int ballCount = 5;
constexpr int periodMs = 1200;
constexpr qreal maxSwing = 0.6; // radians

} // namespace

NewtonsCradle::NewtonsCradle(qreal size, const QColor &color, QWidget *parent)
    : QWidget(parent), m_size(size), m_color(color), m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(periodMs);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toReal();
        update();
    });
}

NewtonsCradle::~NewtonsCradle() = default;

bool NewtonsCradle::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QSize NewtonsCradle::sizeHint() const
{
    const int side = qCeil(m_size);
    return {side, side};
}

void NewtonsCradle::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_animation->start();
}

void NewtonsCradle::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_animation->stop();
}

void NewtonsCradle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    const qreal side = qMin(width(), height());
    const qreal diameter = side / 8;
    const qreal radius = diameter / 2;
    const qreal string = side * 0.3;
    const QPointF origin((width() - side) / 2, (height() - side) / 2);
    const qreal rowLeft = origin.x() + (side - ballCount * diameter) / 2 + radius;
    const qreal pivotY = origin.y() + side / 2 - string;

    // First half of the period the left ball swings out and back, second half the right one.
    const qreal half = m_phase < 0.5 ? m_phase * 2 : (m_phase - 0.5) * 2;
    const qreal swing = maxSwing * std::sin(std::numbers::pi * half);
    for (int i = 0; i < ballCount; ++i) {
        qreal angle = 0;
        if (i == 0 && m_phase < 0.5)
            angle = -swing;
        else if (i == ballCount - 1 && m_phase >= 0.5)
            angle = swing;
        const QPointF pivot(rowLeft + i * diameter, pivotY);
        const QPointF centre = pivot + QPointF(std::sin(angle) * string, std::cos(angle) * string);
        p.drawEllipse(centre, radius, radius);
    }
}

} // namespace velnor::ui
