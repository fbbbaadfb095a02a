// The soft shadow under cards, painted from its cached picture, against the same layers painted
// directly (a turned painter never uses the cache).
#include "MainScreens/soft_shadow.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using velnor::app::paintSoftShadow;

namespace {

struct Shadow
{
    QRectF box;
    qreal radius;
    QColor color;
    qreal blur;
    qreal spread;
    QPointF offset;
};

QImage blank(qreal dpr)
{
    QImage image(QSize(160, 120) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    return image;
}

// Through the cache: a whole-pixel move.
QImage cached(const Shadow &s, qreal dpr, QPoint move)
{
    QImage image = blank(dpr);
    QPainter painter(&image);
    painter.translate(move);
    paintSoftShadow(painter, s.box, s.radius, s.color, s.blur, s.spread, s.offset);
    return image;
}

// The layers themselves: a half-turn about the centre twice over is no turn, but the painter cannot
// tell, so nothing is cached.
QImage direct(const Shadow &s, qreal dpr, QPoint move)
{
    QImage image = blank(dpr);
    QPainter painter(&image);
    QTransform turned;
    turned.rotate(180).rotate(180);
    painter.setWorldTransform(QTransform(turned.m11(), 1e-9, turned.m21(), turned.m22(), move.x(), move.y()));
    paintSoftShadow(painter, s.box, s.radius, s.color, s.blur, s.spread, s.offset);
    return image;
}

int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

} // namespace

class tst_SoftShadow final : public QObject
{
    Q_OBJECT

private slots:
    void cachedPictureMatchesTheLayers_data();
    void cachedPictureMatchesTheLayers();
};

void tst_SoftShadow::cachedPictureMatchesTheLayers_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<qreal>("blur");
    QTest::addColumn<qreal>("spread");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<QPoint>("move");
    // Rows share a shape but not a colour, blur or scale: each must get a picture of its own.
    QTest::newRow("grey, 96 dpi") << QColor::fromRgba(0x42000000) << 8.0 << 2.0 << QPointF() << 1.0
                                  << QPoint();
    QTest::newRow("red, 96 dpi") << QColor::fromRgba(0x80FF0000) << 8.0 << 2.0 << QPointF() << 1.0
                                 << QPoint();
    QTest::newRow("red, wider blur") << QColor::fromRgba(0x80FF0000) << 12.0 << 2.0 << QPointF() << 1.0
                                     << QPoint();
    QTest::newRow("moved and offset")
        << QColor::fromRgba(0x1F000000) << 12.0 << 0.0 << QPointF(0, 6) << 1.0 << QPoint(7, -3);
    QTest::newRow("half-pixel offset")
        << QColor::fromRgba(0x60000000) << 4.0 << 0.0 << QPointF(0.5, 1.5) << 1.0 << QPoint(1, 1);
    QTest::newRow("144 dpi") << QColor::fromRgba(0x42000000) << 8.0 << 2.0 << QPointF() << 1.5 << QPoint();
    QTest::newRow("192 dpi") << QColor::fromRgba(0x42000000) << 8.0 << 2.0 << QPointF() << 2.0
                             << QPoint(2, 2);
}

void tst_SoftShadow::cachedPictureMatchesTheLayers()
{
    QFETCH(QColor, color);
    QFETCH(qreal, blur);
    QFETCH(qreal, spread);
    QFETCH(QPointF, offset);
    QFETCH(qreal, dpr);
    QFETCH(QPoint, move);
    const Shadow shadow{QRectF(30, 25, 100, 60), 12, color, blur, spread, offset};
    const QImage layers = direct(shadow, dpr, move);
    QVERIFY(largestDifference(layers, blank(dpr)) > 10); // a shadow was painted at all
    // Twice: the second comes from the cache.
    for (int round = 0; round < 2; ++round)
        QVERIFY2(largestDifference(cached(shadow, dpr, move), layers) <= 2,
                 qPrintable(QString::number(round)));
}

QTEST_MAIN(tst_SoftShadow)
#include "tst_soft_shadow.moc"
