/*
 * Turns a code point from one of two icon fonts bundled as resources into a font, a one-character
 * string or a rendered pixmap. The font files are registered on first use through a function-local
 * static, and each later call reuses the family names found then. font() is the one place that
 * sets size, weight, style name and rendering flags, so text(), hasGlyph(), pixmap() and IconLabel
 * all draw with the same settings.
 */
#include "velnor/ui/icon_glyph.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

using namespace Qt::StringLiterals;

// Resources of a static library are only registered when something refers to them.
static void initVelnorUiFonts()
{
    Q_INIT_RESOURCE(velnor_ui_fonts);
}

namespace velnor::ui {
namespace {

struct LoadedFonts
{
    QString solidFamily;
    QString regularFamily;
};

QString loadFamily(const QString &path)
{
    // A negative id means registration failed; an empty family name is then stored for that style.
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0) {
        qWarning("velnor: icon font %s could not be loaded", qPrintable(path));
        return {};
    }
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.constFirst();
}

const LoadedFonts &loadedFonts()
{
    // A function-local static is initialised once, so the resources are registered and both files
    // are added at most once per process.
    static const LoadedFonts fonts = [] {
        initVelnorUiFonts();
        return LoadedFonts{loadFamily(u":/velnor/fonts/fa-solid-900.ttf"_s),
                           loadFamily(u":/velnor/fonts/fa-regular-400.ttf"_s)};
    }();
    return fonts;
}

} // namespace

QFont IconGlyph::font(Style style, qreal pixelSize)
{
    const LoadedFonts &fonts = loadedFonts();
    // Both files share one family name; the weight picks the style.
    QFont f(style == Style::Solid ? fonts.solidFamily : fonts.regularFamily);
    f.setWeight(style == Style::Solid ? QFont::Black : QFont::Normal);
    f.setStyleName(style == Style::Solid ? u"Solid"_s : u"Regular"_s);
    // Rounded and kept at 1 or more, because QFont rejects a pixel size of 0 or less: 0.4 becomes
    // 1 and 15.6 becomes 16.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    // No font merging, so a missing icon is not drawn from some other font.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QString IconGlyph::text(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

bool IconGlyph::hasGlyph(char32_t codePoint, Style style)
{
    return QFontMetricsF(font(style, 16)).inFontUcs4(codePoint);
}

QPixmap IconGlyph::pixmap(char32_t codePoint, Style style, qreal size, const QColor &color, qreal dpr)
{
    // The side is in device pixels: size 24 at dpr 1.5 gives 36. The painter still works in
    // logical units, so the text rect stays size by size.
    const int side = qMax(1, qCeil(size * dpr));
    QPixmap pm(side, side);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font(style, size));
    p.setPen(color);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, text(codePoint));
    return pm;
}

} // namespace velnor::ui
