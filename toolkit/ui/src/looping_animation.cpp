/*
 * A base widget for looping indicators. A QVariantAnimation runs from 0 to 1 over one cycle, again
 * and again while the widget is shown, and stores each value as the phase and repaints. Subclasses
 * draw from the phase, the color and the size. It ignores the mouse and stops animating when
 * hidden.
 */
#include "velnor/ui/looping_animation.h"

#include <QtMath>

namespace velnor::ui {

LoopingAnimation::LoopingAnimation(std::chrono::milliseconds cycle, const QColor &color, qreal size,
                                   QWidget *parent)
    : QWidget(parent), m_color(color), m_size(qMax<qreal>(1, size))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(int(cycle.count()));
    // A loop count of -1 repeats until stop(), which hideEvent calls.
    m_animation.setLoopCount(-1);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toReal();
        update();
    });
}

LoopingAnimation::~LoopingAnimation() = default;

void LoopingAnimation::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void LoopingAnimation::setAnimationSize(qreal size)
{
    m_size = qMax<qreal>(1, size);
    updateGeometry();
    update();
}

QSize LoopingAnimation::sizeHint() const
{
    // The hint rounds the size up, so 20.3 gives a 21 by 21 hint; minimumSizeHint returns the
    // same.
    const int side = qCeil(m_size);
    return {side, side};
}

QSize LoopingAnimation::minimumSizeHint() const
{
    return sizeHint();
}

QRectF LoopingAnimation::square() const
{
    // Centred in the widget; if the widget is smaller than the size, the origin goes negative and
    // the square overhangs the edges.
    return QRectF((width() - m_size) / 2.0, (height() - m_size) / 2.0, m_size, m_size);
}

void LoopingAnimation::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_animation.start();
}

void LoopingAnimation::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_animation.stop();
}

} // namespace velnor::ui
