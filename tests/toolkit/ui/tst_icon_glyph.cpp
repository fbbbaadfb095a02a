/*
 * Checks IconGlyph against its bundled icon font. Each listed code point must exist in its style,
 * and the font returned must resolve to its own family rather than a fallback. The rendered pixmap
 * must also show ink. A second case checks that the solid and regular styles of one glyph differ
 * at its centre.
 */
#include "velnor/ui/icon_glyph.h"

#include <QFontInfo>
#include <QTest>

using namespace velnor::ui;

class TestIconGlyph final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void glyphsComeFromTheBundledFont_data();
    void glyphsComeFromTheBundledFont();
    void stylesDrawDifferently();
};

void TestIconGlyph::glyphsComeFromTheBundledFont_data()
{
    QTest::addColumn<uint>("codePoint");
    QTest::addColumn<IconGlyph::Style>("style");
    QTest::newRow("eye solid") << uint(IconGlyph::Eye) << IconGlyph::Style::Solid;
    QTest::newRow("eye-slash solid") << uint(IconGlyph::EyeSlash) << IconGlyph::Style::Solid;
    QTest::newRow("file-pdf regular") << uint(IconGlyph::FilePdf) << IconGlyph::Style::Regular;
    QTest::newRow("circle-check regular") << uint(IconGlyph::CircleCheck) << IconGlyph::Style::Regular;
}

void TestIconGlyph::glyphsComeFromTheBundledFont()
{
    QFETCH(uint, codePoint);
    QFETCH(IconGlyph::Style, style);
    QVERIFY(IconGlyph::hasGlyph(codePoint, style));
    // QFontInfo reports the family actually matched, so equality means the requested font is
    // available.
    QCOMPARE(QFontInfo(IconGlyph::font(style, 20)).family(), IconGlyph::font(style, 20).family());
    const QImage img = IconGlyph::pixmap(codePoint, style, 24, Qt::black, 2.0).toImage();
    // The last argument scales the pixels: 24 logical pixels at 2.0 give a 48×48 image.
    QCOMPARE(img.size(), QSize(48, 48));
    int inked = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            inked += qAlpha(img.pixel(x, y)) > 128;
    // More than 100 of the 2304 pixels must be over half opaque.
    QVERIFY2(inked > 100, "the glyph drew almost nothing");
}

void TestIconGlyph::stylesDrawDifferently()
{
    // The solid circle is filled, the regular one is a ring: its centre stays empty.
    const QImage solid = IconGlyph::pixmap(0xF111, IconGlyph::Style::Solid, 40, Qt::black).toImage();
    const QImage regular = IconGlyph::pixmap(0xF111, IconGlyph::Style::Regular, 40, Qt::black).toImage();
    // Pixel (20, 20) is the centre of the 40-pixel image.
    QVERIFY(qAlpha(solid.pixel(20, 20)) > 200);
    QVERIFY(qAlpha(regular.pixel(20, 20)) < 50);
}

QTEST_MAIN(TestIconGlyph)
#include "tst_icon_glyph.moc"
