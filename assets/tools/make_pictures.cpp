// Draws logo.png and velnor-card.jpg into the folder given on the command line.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cmath>

namespace {

// The palette shared by both pictures; paper also fills the book pages and the notebook.
const QColor ink(0x1B, 0x23, 0x5E);
const QColor indigo(0x3F, 0x51, 0xB5);
const QColor amber(0xF2, 0xA9, 0x00);
const QColor bronze(0x80, 0x53, 0x06);
const QColor paper(0xFF, 0xFB, 0xF2);

// An open book seen from the front, its two pages rising into a V.
void drawBookMark(QPainter &p, const QPointF &centre, qreal w)
{
    // Every offset scales with w, so the mark keeps its shape at any size: for w = 250, h = 155,
    // the spine runs from 7.75 above the centre to 69.75 below it, and the outer edges reach 125
    // to either side.
    const qreal h = w * 0.62;
    const QPointF spineBottom = centre + QPointF(0, h * 0.45);
    const QPointF spineTop = centre + QPointF(0, -h * 0.05);
    QPainterPath left;
    left.moveTo(spineBottom);
    left.cubicTo(spineBottom + QPointF(-w * 0.2, -h * 0.12), centre + QPointF(-w * 0.4, -h * 0.1),
                 centre + QPointF(-w * 0.5, -h * 0.05));
    // The outer edge climbs straight up to 0.55h above the centre, then curves back in to the top
    // of the spine.
    left.lineTo(centre + QPointF(-w * 0.5, -h * 0.55));
    left.cubicTo(centre + QPointF(-w * 0.38, -h * 0.6), spineTop + QPointF(-w * 0.16, -h * 0.1), spineTop);
    left.closeSubpath();
    // Translating, flipping and translating back reflects about the vertical line through the
    // centre, so the right page is the left one mirrored.
    QTransform mirror;
    mirror.translate(centre.x(), 0);
    mirror.scale(-1, 1);
    mirror.translate(-centre.x(), 0);
    const QPainterPath right = mirror.map(left);
    p.setPen(Qt::NoPen);
    p.setBrush(paper);
    p.drawPath(left);
    p.setBrush(QColor(0xE8, 0xE4, 0xF8));
    p.drawPath(right);
    // A few lines of text on the pages.
    p.setPen(QPen(QColor(0x9F, 0xA8, 0xDA), w * 0.025, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        const qreal y = -h * 0.36 + i * h * 0.13;
        p.drawLine(centre + QPointF(-w * 0.4, y), centre + QPointF(-w * 0.12, y + h * 0.06));
        p.drawLine(centre + QPointF(w * 0.4, y), centre + QPointF(w * 0.12, y + h * 0.06));
    }
}

void drawSpark(QPainter &p, const QPointF &c, qreal r, const QColor &color)
{
    QPainterPath star;
    for (int i = 0; i < 8; ++i) {
        // Eight points start straight up (-π/2) and step by 45°; even ones sit at r and odd ones
        // at 0.32r, which gives a four-pointed star, e.g. tips 42 out and notches 13.44 out for r
        // = 42.
        const qreal a = M_PI / 4 * i - M_PI / 2;
        const qreal rr = i % 2 == 0 ? r : r * 0.32;
        const QPointF pt = c + QPointF(std::cos(a) * rr, std::sin(a) * rr);
        i == 0 ? star.moveTo(pt) : star.lineTo(pt);
    }
    star.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(star);
}

QImage drawLogo()
{
    // Premultiplied ARGB with a transparent fill, so the area outside the rounded rectangle stays
    // clear in the PNG.
    QImage img(480, 320, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 480, 320);
    bg.setColorAt(0, indigo);
    bg.setColorAt(1, ink);
    QPainterPath box;
    box.addRoundedRect(QRectF(0, 0, 480, 320), 56, 56);
    p.fillPath(box, bg);
    drawBookMark(p, QPointF(240, 180), 250);
    drawSpark(p, QPointF(240, 70), 42, amber);
    return img;
}

void drawBook(QPainter &p, const QRectF &r, const QColor &cover, qreal tilt)
{
    p.save();
    // Drawing around an origin at the rectangle's centre makes the tilt pivot about the book's
    // middle; save and restore keep the transform out of later drawing.
    p.translate(r.center());
    p.rotate(tilt);
    const QRectF local(-r.width() / 2, -r.height() / 2, r.width(), r.height());
    p.setPen(Qt::NoPen);
    p.setBrush(paper);
    // The page block is drawn first, reaching 8 pixels past the cover on the right and inset at
    // the top, so only its right edge shows once the cover is drawn over it.
    p.drawRoundedRect(local.adjusted(10, 8, 8, -2), 6, 6);
    p.setBrush(cover);
    p.drawRoundedRect(local, 8, 8);
    p.setBrush(cover.darker(125));
    p.drawRect(QRectF(local.left() + 28, local.top(), 14, local.height()));
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawRect(QRectF(local.left() + local.width() * 0.55, local.top() + local.height() * 0.3,
                      local.width() * 0.3, 6));
    p.restore();
}

QImage drawCard()
{
    const int w = 1400, h = 1600;
    // RGB32 has no alpha, matching the JPEG it is saved as; the sky gradient then covers every
    // pixel.
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0x23, 0x2B, 0x6B));
    sky.setColorAt(0.55, QColor(0x5C, 0x4D, 0x9A));
    sky.setColorAt(1, QColor(0xF0, 0xA8, 0x7A));
    p.fillRect(img.rect(), sky);

    // Stars and a few floating symbols of study.
    QRandomGenerator rng(20240611);
    p.setPen(Qt::NoPen);
    // The generator is seeded with a constant, so the 140 stars land in the same places on each
    // run: x anywhere across, y above 880 (the top 55%), radius 1 to 4, alpha 80 to 229.
    for (int i = 0; i < 140; ++i) {
        const QPointF c(rng.bounded(w), rng.bounded(h * 0.55));
        const qreal r = 1 + rng.bounded(3.0);
        p.setBrush(QColor(255, 255, 255, 80 + rng.bounded(150)));
        p.drawEllipse(c, r, r);
    }
    drawSpark(p, QPointF(1120, 230), 46, amber);
    drawSpark(p, QPointF(260, 380), 26, QColor(255, 255, 255, 200));
    QFont symbols(QStringLiteral("DejaVu Serif"));
    symbols.setPixelSize(74);
    symbols.setItalic(true);
    p.setFont(symbols);
    p.setPen(QColor(255, 255, 255, 110));
    p.drawText(QPointF(170, 230), QStringLiteral("π"));
    p.drawText(QPointF(930, 470), QStringLiteral("∑"));
    p.drawText(QPointF(480, 160), QStringLiteral("a² + b²"));
    p.drawText(QPointF(1080, 700), QStringLiteral("∫"));

    // The moon as a desk-lamp glow.
    p.setPen(Qt::NoPen);
    // The glow fades from alpha 150 at the centre to 0 at its 420-pixel radius; a solid disc of
    // radius 150 is then drawn over its middle.
    QRadialGradient glow(QPointF(700, 620), 420);
    glow.setColorAt(0, QColor(255, 236, 190, 150));
    glow.setColorAt(1, QColor(255, 236, 190, 0));
    p.setBrush(glow);
    p.drawEllipse(QPointF(700, 620), 420, 420);
    p.setBrush(QColor(0xFF, 0xF1, 0xD0));
    p.drawEllipse(QPointF(700, 620), 150, 150);

    // The desk.
    QLinearGradient desk(0, 1130, 0, h);
    desk.setColorAt(0, QColor(0x8D, 0x5A, 0x2B));
    desk.setColorAt(1, QColor(0x5A, 0x36, 0x16));
    p.setBrush(desk);
    p.drawRect(QRectF(0, 1130, w, h - 1130));
    p.setBrush(QColor(0xA8, 0x70, 0x3A));
    p.drawRect(QRectF(0, 1120, w, 22));

    // A stack of books on the left.
    drawBook(p, QRectF(120, 1040, 460, 80), QColor(0xC6, 0x28, 0x28), 0);
    // The books go from bottom to top, and each higher one is drawn later so it overlaps the one
    // below, with small alternating tilts.
    drawBook(p, QRectF(150, 960, 420, 80), QColor(0x1E, 0x88, 0xE5), -2);
    drawBook(p, QRectF(110, 885, 440, 76), QColor(0x2E, 0x7D, 0x32), 1.5);
    drawBook(p, QRectF(170, 812, 380, 72), QColor(0xF9, 0xA8, 0x25), -1);

    // An open notebook in front.
    p.save();
    p.translate(880, 1290);
    p.rotate(-6);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRoundedRect(QRectF(-330, -150, 680, 330), 18, 18);
    p.setBrush(paper);
    p.drawRoundedRect(QRectF(-340, -170, 340, 320), 14, 14);
    p.drawRoundedRect(QRectF(0, -170, 340, 320), 14, 14);
    p.setPen(QPen(QColor(0x9F, 0xA8, 0xDA), 4));
    for (int i = 0; i < 7; ++i) {
        const qreal y = -120 + i * 38;
        p.drawLine(QPointF(-300, y), QPointF(-40, y));
        p.drawLine(QPointF(40, y), QPointF(300, y));
    }
    p.setPen(QPen(bronze, 5));
    p.drawLine(QPointF(0, -170), QPointF(0, 150));
    p.restore();

    // A pencil across the notebook.
    p.save();
    p.translate(1000, 1190);
    p.rotate(28);
    p.setPen(Qt::NoPen);
    p.setBrush(amber);
    p.drawRect(QRectF(-200, -16, 360, 32));
    p.setBrush(QColor(0xF4, 0x8F, 0xB1));
    p.drawRoundedRect(QRectF(-240, -16, 44, 32), 8, 8);
    QPainterPath tip;
    tip.moveTo(160, -16);
    tip.lineTo(220, 0);
    tip.lineTo(160, 16);
    tip.closeSubpath();
    p.setBrush(QColor(0xF5, 0xD6, 0xA8));
    p.drawPath(tip);
    p.restore();

    // A mug with steam.
    p.setBrush(QColor(0xEC, 0xEF, 0xF1));
    p.drawRoundedRect(QRectF(1130, 930, 160, 190), 22, 22);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xEC, 0xEF, 0xF1), 20));
    // Angles are in sixteenths of a degree: starting at -90° and sweeping 180° draws the right
    // half of the circle as the handle.
    p.drawArc(QRectF(1250, 975, 90, 90), -90 * 16, 180 * 16);
    p.setPen(QPen(QColor(255, 255, 255, 140), 9, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        QPainterPath steam;
        const qreal x = 1165 + i * 45;
        steam.moveTo(x, 900);
        steam.cubicTo(x - 25, 860, x + 25, 830, x, 790);
        p.drawPath(steam);
    }

    // A small plant.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD8, 0x6B, 0x3A));
    QPainterPath pot;
    pot.moveTo(640, 1000);
    pot.lineTo(800, 1000);
    pot.lineTo(780, 1120);
    pot.lineTo(660, 1120);
    pot.closeSubpath();
    p.drawPath(pot);
    p.setBrush(QColor(0x43, 0xA0, 0x47));
    for (int i = 0; i < 5; ++i) {
        p.save();
        p.translate(720, 1000);
        // Five leaves fan out from -60° to 60° in 30° steps, each rotated about the top centre of
        // the pot.
        p.rotate(-60 + i * 30);
        p.drawEllipse(QRectF(-22, -150, 44, 140));
        p.restore();
    }
    p.end();
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    // A GUI application object must exist before fonts can be used for the card's text.
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    // The && stops after a failed logo save without drawing the card; either failure gives exit
    // status 1. The card is saved as JPEG at quality 90.
    const bool ok = drawLogo().save(out.filePath(QStringLiteral("logo.png"))) &&
                    drawCard().save(out.filePath(QStringLiteral("velnor-card.jpg")), "JPG", 90);
    return ok ? 0 : 1;
}
