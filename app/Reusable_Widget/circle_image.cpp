/*
 * Loads an image once at construction and paints it centred, scaled to cover a fixed circle and
 * clipped to it.
 */
#include "circle_image.h"

#include <QPainter>
#include <QPainterPath>

namespace velnor::app {

CircleImage::CircleImage(const QString &path, int radius, QWidget *parent) : QWidget(parent), m_image(path)
{
    // The size is fixed at the diameter, so a radius of 24 gives 48 by 48.
    setFixedSize(2 * radius, 2 * radius);
}

CircleImage::~CircleImage() = default;

void CircleImage::paintEvent(QPaintEvent *)
{
    // A path that fails to load leaves a null image, and then nothing is painted.
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    painter.setClipPath(circle);
    // Cover the circle, aspect kept.
    const QSizeF scaled = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    // This centres the overflow: a 200 by 100 image in 48 by 48 scales to 96 by 48, so x starts at
    // -24 and both sides are clipped.
    const QRectF target(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    painter.drawImage(target, m_image);
}

} // namespace velnor::app
