/*
 * Declares a widget that holds one glyph's code point, font style, colour and size, with a setter
 * for each but the size and its own size hint for layouts.
 */
#pragma once

#include "velnor/ui/icon_glyph.h"

#include <QWidget>

namespace velnor::ui {

// One icon-font glyph, drawn centred in a square of `size` logical pixels.
class IconLabel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconLabel)
public:
    explicit IconLabel(char32_t codePoint, IconGlyph::Style style, qreal size, const QColor &color,
                       QWidget *parent = nullptr);
    ~IconLabel() override;

    char32_t codePoint() const { return m_codePoint; }
    void setCodePoint(char32_t codePoint);
    IconGlyph::Style glyphStyle() const { return m_style; }
    void setGlyphStyle(IconGlyph::Style style);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char32_t m_codePoint;
    IconGlyph::Style m_style;
    // Set only by the constructor, since no setter changes it; the other three fields can change
    // after construction.
    qreal m_size;
    QColor m_color;
};

} // namespace velnor::ui
