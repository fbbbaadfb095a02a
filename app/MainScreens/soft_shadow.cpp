#include "soft_shadow.h"

#include <QPainter>
#include <QPainterPath>

namespace velnor::app {

void paintSoftShadow(QPainter &painter, const QRectF &box, qreal radius, const QColor &color,
                     qreal blurRadius, qreal spread, QPointF offset)
{
    // Cheap enough to paint for every card of a grid, unlike a blur effect per widget.
    const QRectF base = box.adjusted(-spread, -spread, spread, spread).translated(offset);
    const int layers = qMax(1, qRound(blurRadius));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor layerColor = color;
    layerColor.setAlphaF(color.alphaF() / layers);
    painter.setBrush(layerColor);
    for (int i = layers; i >= 1; --i) {
        const qreal grow = blurRadius * i / layers - blurRadius / 2;
        const QRectF r = base.adjusted(-grow, -grow, grow, grow);
        painter.drawRoundedRect(r, qMax<qreal>(0, radius + grow), qMax<qreal>(0, radius + grow));
    }
    painter.restore();
}

} // namespace velnor::app
