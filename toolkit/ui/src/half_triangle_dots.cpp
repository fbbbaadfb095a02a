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

HalfTriangleDots::~HalfTriangleDots() = default;

void HalfTriangleDots::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void HalfTriangleDots::setSize(int size)
{
    m_size = qMax(1, size);
    updateGeometry();
    update();
}

QSize HalfTriangleDots::sizeHint() const
{
    return {m_size, m_size};
}

QSize HalfTriangleDots::minimumSizeHint() const
{
    return sizeHint();
}

void HalfTriangleDots::showEvent(QShowEvent *)
{
    m_animation.start();
}

void HalfTriangleDots::hideEvent(QHideEvent *)
{
    m_animation.stop();
}

void HalfTriangleDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    const qreal side = m_size;
    const qreal dotRadius = side / 10.0;
    const qreal orbit = side / 2.0 - dotRadius;
    const QPointF centre(width() / 2.0, height() / 2.0 + side * 0.06);
    const auto corner = [&](int k) {
        const qreal angle = qDegreesToRadians(-90.0 + 120.0 * (k % 3));
        return centre + QPointF(std::cos(angle), std::sin(angle)) * orbit;
    };
    // Three dots on the corners of a triangle; each third of the cycle they all slide one corner on.
    const qreal scaled = m_phase * 3;
    const int step = qMin(2, int(scaled));
    const qreal along = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(scaled - step);
    for (int k = 0; k < 3; ++k) {
        const QPointF from = corner(k + step);
        const QPointF to = corner(k + step + 1);
        painter.drawEllipse(from + (to - from) * along, dotRadius, dotRadius);
    }
}

} // namespace velnor::ui
