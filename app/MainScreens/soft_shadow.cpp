/*
 * Paints soft shadows as stacks of translucent rounded rectangles. paintLayers draws the stack
 * directly. When the painter only translates and scales evenly, paintSoftShadow renders the stack
 * once into a pixmap and keeps it in QPixmapCache. The cache key is built from the shape, radius,
 * colour, blur and scale, and later calls only draw that pixmap. Any other transform paints the
 * layers every time.
 */
#include "soft_shadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include <cmath>

namespace velnor::app {

namespace {

void paintLayers(QPainter &painter, const QRectF &base, qreal radius, const QColor &color, qreal blurRadius)
{
    // There is one layer per unit of blur, and at least one. Each layer carries 1/layers of the
    // colour's alpha, so the opacity builds up where the layers overlap.
    const int layers = qMax(1, qRound(blurRadius));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor layerColor = color;
    layerColor.setAlphaF(color.alphaF() / layers);
    painter.setBrush(layerColor);
    for (int i = layers; i >= 1; --i) {
        // Example: blur 8 gives 8 layers growing from +4 down to -3. The outermost extends 4 past
        // the base, and the innermost lies 3 inside it.
        const qreal grow = blurRadius * i / layers - blurRadius / 2;
        const QRectF r = base.adjusted(-grow, -grow, grow, grow);
        // Each layer's radius follows its growth and is clamped at zero for layers shrunk past it.
        painter.drawRoundedRect(r, qMax<qreal>(0, radius + grow), qMax<qreal>(0, radius + grow));
    }
    painter.restore();
}

} // namespace

void paintSoftShadow(QPainter &painter, const QRectF &box, qreal radius, const QColor &color,
                     qreal blurRadius, qreal spread, QPointF offset)
{
    const QRectF base = box.adjusted(-spread, -spread, spread, spread).translated(offset);
    // The layers cost about a millisecond a card: a grid repaints them every frame, so they are drawn
    // once per shape into a cached picture, placed on whole device pixels so that it stays exact.
    const QTransform device = painter.deviceTransform();
    const qreal scale = device.m11();
    // Rotation, shear, projection or unequal x and y scale fall back to direct painting, because a
    // cached picture could not be placed on whole device pixels.
    if (device.type() > QTransform::TxScale || scale <= 0 || !qFuzzyCompare(scale, device.m22())) {
        paintLayers(painter, base, radius, color, blurRadius);
        return;
    }
    // The reach covers the outermost layer's growth of blur/2, plus one unit of margin.
    const qreal reach = std::abs(blurRadius) / 2 + 1;
    const QRect area = device.mapRect(base.adjusted(-reach, -reach, reach, reach)).toAlignedRect();
    // origin is the corner of the pixel-aligned device rectangle, mapped back to logical
    // coordinates, so the pixmap lands on whole device pixels.
    const QPointF origin = (QPointF(area.topLeft()) - QPointF(device.dx(), device.dy())) / scale;
    // The shape's position relative to that corner is part of the key, so the same box at another
    // subpixel offset gets its own picture.
    const QRectF shape = base.translated(-origin);
    const QString key =
        QString::asprintf("velnor-soft-shadow:%g,%g,%g,%g:%g:%08x:%g:%g", shape.x(), shape.y(), shape.width(),
                          shape.height(), radius, color.rgba(), blurRadius, scale);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = QPixmap(area.size());
        // With this ratio, the pixmap covers the logical area while holding scale times as many
        // pixels.
        picture.setDevicePixelRatio(scale);
        picture.fill(Qt::transparent);
        QPainter layers(&picture);
        paintLayers(layers, shape, radius, color, blurRadius);
        layers.end();
        QPixmapCache::insert(key, picture);
    }
    painter.drawPixmap(origin, picture);
}

} // namespace velnor::app
