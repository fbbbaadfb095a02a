#pragma once

#include "velnor/ui/busy_overlay.h"
#include "velnor/ui/looping_animation.h"
#include "velnor/ui/search_field.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QLabel>
#include <QString>
#include <QTest>
#include <QWidget>

// Reads how a screen shows its texts and its busy overlay, as built. The screens' value tables
// compare these with what the screen must look like.
namespace velnor::testing {

// Expected look of one text; a field below zero is not checked (the toolkit's default).
struct TextLook
{
    int pixelSize = -1;
    int weight = -1;
    qint64 colour = -1;
};

// The widget under `root` that a value table names by `key`: "#name" is the widget of that object
// name; "^" before a key takes the parent of the widget it names; any other key is a text, shown by a
// label or else by a button. Null when there is none.
inline QWidget *widgetShowing(const QWidget *root, const QString &key)
{
    if (key.startsWith(QLatin1Char('^'))) {
        QWidget *child = widgetShowing(root, key.mid(1));
        return child ? child->parentWidget() : nullptr;
    }
    if (key.startsWith(QLatin1Char('#')))
        return root->findChild<QWidget *>(key.mid(1));
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->text() == key)
            return label;
    }
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (button->text() == key)
            return button;
    }
    return nullptr;
}

// Empty when `widget` shows its text with `look`; else what differs.
inline QString lookFault(QWidget *widget, const TextLook &look)
{
    if (!widget)
        return QStringLiteral("no widget shows the text");
    widget->ensurePolished();
    const QFont font = widget->font();
    const int pixelSize = QFontInfo(font).pixelSize();
    if (look.pixelSize >= 0 && pixelSize != look.pixelSize)
        return QStringLiteral("pixel size %1").arg(pixelSize);
    if (look.weight >= 0 && font.weight() != look.weight)
        return QStringLiteral("weight %1").arg(font.weight());
    const QPalette::ColorRole role =
        qobject_cast<QAbstractButton *>(widget) ? QPalette::ButtonText : QPalette::WindowText;
    const QRgb colour = widget->palette().color(role).rgba();
    if (look.colour >= 0 && colour != QRgb(look.colour))
        return QStringLiteral("colour #%1").arg(colour, 8, 16, QLatin1Char('0'));
    return {};
}

// Adds the columns that textLookFault() reads.
inline void addTextLookColumns()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<int>("weight");
    QTest::addColumn<qint64>("colour");
}

// Checks the current row's text under `root`.
inline QString textLookFault(const QWidget *root)
{
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFETCH(int, weight);
    QFETCH(qint64, colour);
    const QString fault = lookFault(widgetShowing(root, text), TextLook{pixelSize, weight, colour});
    return fault.isEmpty() ? fault : QLatin1Char('"') + text + QStringLiteral("\": ") + fault;
}

// Adds the columns that gapFault() reads.
inline void addGapColumns()
{
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<int>("gap");
}

// Checks the current row's vertical gap under `root`: from the bottom of the upper widget to the top
// of the lower one.
inline QString gapFault(const QWidget *root)
{
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QFETCH(int, gap);
    const QWidget *above = widgetShowing(root, upper);
    const QWidget *below = widgetShowing(root, lower);
    if (!above || !below)
        return QStringLiteral("not shown: ") + (above ? lower : upper);
    const int bottom = above->mapTo(root, QPoint(0, above->height())).y();
    const int top = below->mapTo(root, QPoint(0, 0)).y();
    return top - bottom == gap ? QString() : QStringLiteral("gap %1").arg(top - bottom);
}

// Empty when `field` shows `hint` with a border line of `border` (0 for none) and `width`, a fill of
// `fill` and corners of `radius`; else what differs.
inline QString searchFieldFault(const ui::SearchField *field, const QString &hint, QRgb border, qreal width,
                                QRgb fill, qreal radius)
{
    if (!field)
        return QStringLiteral("no search field");
    const ui::TextFieldStyle style = field->fieldStyle();
    if (field->hint() != hint)
        return QStringLiteral("hint ") + field->hint();
    if (style.borderWidth != width || style.focusBorderWidth != width)
        return QStringLiteral("border width %1").arg(style.borderWidth);
    if (width > 0 && (style.borderColor.rgba() != border || style.focusBorderColor.rgba() != border))
        return QStringLiteral("border #%1").arg(style.borderColor.rgba(), 8, 16, QLatin1Char('0'));
    if (style.fillColor.rgba() != fill)
        return QStringLiteral("fill #%1").arg(style.fillColor.rgba(), 8, 16, QLatin1Char('0'));
    if (style.radius != radius)
        return QStringLiteral("radius %1").arg(style.radius);
    return {};
}

// Empty when `overlay` tints with `tint` and shows an animation of `colour` and `size`; else what
// differs.
inline QString overlayFault(const ui::BusyOverlay *overlay, QRgb tint, QRgb colour, qreal size)
{
    if (!overlay)
        return QStringLiteral("no overlay");
    if (overlay->tint().rgba() != tint)
        return QStringLiteral("tint #%1").arg(overlay->tint().rgba(), 8, 16, QLatin1Char('0'));
    const auto *animation = qobject_cast<const ui::LoopingAnimation *>(overlay->animation());
    if (!animation)
        return QStringLiteral("no loading animation");
    if (animation->color().rgba() != colour)
        return QStringLiteral("animation colour #%1").arg(animation->color().rgba(), 8, 16, QLatin1Char('0'));
    if (animation->animationSize() != size)
        return QStringLiteral("animation size %1").arg(animation->animationSize());
    return {};
}

} // namespace velnor::testing
