/*
 * Fixed-size widget that paints one icon glyph centred in its rect, using IconGlyph::font() and
 * IconGlyph::text(). Each setter repaints only when its value changes; the size is set at
 * construction and drives sizeHint().
 */
#include "velnor/ui/icon_label.h"

#include <QPainter>

namespace velnor::ui {

IconLabel::IconLabel(char32_t codePoint, IconGlyph::Style style, qreal size, const QColor &color,
                     QWidget *parent)
    : QWidget(parent), m_codePoint(codePoint), m_style(style), m_size(size), m_color(color)
{
    // The fixed policy makes layouts keep the widget at sizeHint().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

IconLabel::~IconLabel() = default;

void IconLabel::setCodePoint(char32_t codePoint)
{
    if (m_codePoint != codePoint) {
        m_codePoint = codePoint;
        update();
    }
}

void IconLabel::setGlyphStyle(IconGlyph::Style style)
{
    if (m_style != style) {
        m_style = style;
        update();
    }
}

void IconLabel::setColor(const QColor &color)
{
    if (m_color != color) {
        m_color = color;
        update();
    }
}

QSize IconLabel::sizeHint() const
{
    // Rounded up so the glyph is not clipped: 20.3 gives 21.
    const int side = qCeil(m_size);
    return {side, side};
}

void IconLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(IconGlyph::font(m_style, m_size));
    p.setPen(m_color);
    p.drawText(rect(), Qt::AlignCenter, IconGlyph::text(m_codePoint));
}

} // namespace velnor::ui
