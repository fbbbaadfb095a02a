#pragma once

#include "Reusable_Widget/WindowsTitleBar.h"

#include <QImage>
#include <QLabel>
#include <QString>
#include <QWidget>

// What a screen that draws the shared title bar looks like from outside: read from its painted
// pixels and the place of its title bar, not from how the screen was put together.
namespace velnor::testing {

inline constexpr QRgb WindowBorderColour = 0xFF805306;

// Empty when `screen` (shown, filling its window) draws the title bar across its top, inside the
// border when `border` is set, and the border on all four edges exactly when `border` is set; else
// what is wrong.
inline QString frameFault(QWidget *screen, bool border)
{
    const auto *bar = screen->findChild<app::WindowTitleBar *>();
    if (!bar || !bar->isVisible())
        return QStringLiteral("no title bar shown");
    const QRect barRect(bar->mapTo(screen, QPoint(0, 0)), bar->size());
    const int inset = border ? 1 : 0;
    // The border's top edge is one physical pixel wider than the others.
    if (barRect.top() < inset || barRect.top() > inset + 1 || barRect.left() != inset ||
        barRect.right() != screen->width() - 1 - inset)
        return QStringLiteral("title bar at %1,%2 %3x%4")
            .arg(barRect.x())
            .arg(barRect.y())
            .arg(barRect.width())
            .arg(barRect.height());
    bool named = false;
    for (const QLabel *label : bar->findChildren<QLabel *>())
        named = named || label->text() == QLatin1String("VELNOR");
    if (!named)
        return QStringLiteral("title bar without the product name");

    const QImage image = screen->grab().toImage();
    const int w = image.width();
    const int h = image.height();
    const QList<QPoint> edges{{w / 2, 0}, {0, h / 2}, {w - 1, h / 2}, {w / 2, h - 1}, {0, 0}, {w - 1, h - 1}};
    for (const QPoint &p : edges) {
        const bool painted = image.pixel(p) == WindowBorderColour;
        if (painted != border)
            return QStringLiteral("pixel %1,%2 is #%3").arg(p.x()).arg(p.y()).arg(image.pixel(p), 8, 16);
    }
    return {};
}

} // namespace velnor::testing
