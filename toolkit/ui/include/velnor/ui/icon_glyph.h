#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>

namespace velnor::ui {

// Glyphs of the bundled icon font (Font Awesome Free 6, solid and regular styles).
class IconGlyph final
{
public:
    enum class Style { Solid, Regular };

    // Code points used across the screens.
    static constexpr char32_t Eye = 0xF06E;
    static constexpr char32_t EyeSlash = 0xF070;
    static constexpr char32_t MagnifyingGlass = 0xF002;
    static constexpr char32_t CircleCheck = 0xF058;
    static constexpr char32_t CircleXmark = 0xF057;
    static constexpr char32_t TriangleExclamation = 0xF071;
    static constexpr char32_t ArrowLeft = 0xF060;
    static constexpr char32_t ChevronRight = 0xF054;
    static constexpr char32_t FilePdf = 0xF1C1;

    IconGlyph() = delete;

    static QFont font(Style style, qreal pixelSize);
    static QPixmap pixmap(char32_t codePoint, Style style, qreal size, const QColor &color, qreal dpr = 1.0);
    // True when the font of `style` has a glyph for `codePoint`.
    static bool hasGlyph(char32_t codePoint, Style style);
    static QString text(char32_t codePoint);
};

} // namespace velnor::ui
