/*
 * A text field with a magnifying-glass prefix icon and a hint, plus two presets that rewrite its
 * style as an outline or a fill.
 */
#include "velnor/ui/search_field.h"

using namespace Qt::StringLiterals;

namespace velnor::ui {

SearchField::SearchField(const QString &hint, QWidget *parent) : TextField(parent)
{
    setObjectName(u"searchField"_s);
    setHint(hint);
    setPrefixIcon(IconGlyph::MagnifyingGlass);
}

SearchField::~SearchField() = default;

void SearchField::setOutline(const QColor &color, qreal width, qreal radius)
{
    // Both presets start from the current style, so fields they do not set are kept.
    TextFieldStyle style = fieldStyle();
    style.fillColor = Qt::transparent;
    style.borderColor = color;
    // The same color and width with and without focus mean that focus does not change the border.
    style.focusBorderColor = color;
    style.borderWidth = width;
    style.focusBorderWidth = width;
    style.radius = radius;
    setFieldStyle(style);
}

void SearchField::setFilled(const QColor &fill, qreal radius)
{
    TextFieldStyle style = fieldStyle();
    style.fillColor = fill;
    // Zero widths remove the border in both states.
    style.borderWidth = 0;
    style.focusBorderWidth = 0;
    style.radius = radius;
    setFieldStyle(style);
}

} // namespace velnor::ui
