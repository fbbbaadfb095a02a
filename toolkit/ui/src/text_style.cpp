/*
 * Helpers that set a widget's font pixel size, weight and text colour, and build a plain-text
 * QLabel styled with them.
 */
#include "velnor/ui/text_style.h"

#include <QLabel>

namespace velnor::ui {

void styleText(QWidget *widget, int pixelSize, QFont::Weight weight, const QColor &color)
{
    QFont font = widget->font();
    // A size of zero or less keeps the widget's own size; an invalid colour leaves the palette as
    // it is.
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setWeight(weight);
    widget->setFont(font);
    if (color.isValid()) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, color);
        widget->setPalette(palette);
    }
}

QLabel *textLabel(const QString &text, int pixelSize, QFont::Weight weight, const QColor &color)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    styleText(label, pixelSize, weight, color);
    return label;
}

} // namespace velnor::ui
