#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace velnor::app {

// Paints a soft shadow under a rounded box: the box grown by `spread`, moved by `offset` and blurred
// by about `blurRadius`, in layers of falling opacity.
void paintSoftShadow(QPainter &painter, const QRectF &box, qreal radius, const QColor &color,
                     qreal blurRadius, qreal spread = 0, QPointF offset = {});

} // namespace velnor::app
