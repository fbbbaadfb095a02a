/*
 * A carousel slide that shows one picture with a rounded, shadowed frame. It asks the image loader
 * for its address once, at construction. A successful result stores the image, drops the cached
 * rendering and emits changed; a failed one leaves the slide showing only its shadow. paint reuses
 * a pixmap rendered at the inner size plus room for the shadow. It re-renders only when that pixel
 * size or the device pixel ratio differs from the cached one.
 */
#include "carousel_ad_slide.h"

#include "soft_shadow.h"

#include "velnor/ui/image_loader.h"
#include "velnor/ui/network_image.h"

#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QWidget>

namespace velnor::app {

namespace {

const QColor ShadowGrey = [] {
    // An opaque grey turned to half transparency.
    QColor colour = QColor::fromRgba(0xFF9E9E9E);
    colour.setAlphaF(0.5);
    return colour;
}();
constexpr qreal ShadowBlur = 10;
constexpr qreal ShadowSpread = 4;
constexpr QPointF ShadowOffset(0, 3);
// Room around the box for its shadow in the rendered picture.
constexpr qreal ShadowRoom = ShadowSpread + ShadowBlur / 2 + 3 + 2;

} // namespace

CarouselAdSlide::CarouselAdSlide(const QString &address, ui::ImageLoader *images, QWidget *screen)
    : m_address(address), m_screen(screen)
{
    // With no address or no loader, no request is made and the slide never gets a picture.
    if (address.isEmpty() || !images)
        return;
    images->request(QUrl(address), this, [this](const ui::ImageResult &result) {
        if (!result.ok())
            return; // the slide keeps showing no picture
        m_picture = result.image;
        // The cache is emptied so the next paint renders the newly arrived picture.
        m_rendered = {};
        Q_EMIT changed();
    });
}

CarouselAdSlide::~CarouselAdSlide() = default;

QSizeF CarouselAdSlide::sizeFor(const QSizeF &page) const
{
    // It asks for 0.6 of the window; the carousel gives it no more than its page.
    const qreal window = m_screen ? m_screen->window()->width() : page.width();
    // With a 1000-wide window this asks for 600 + 20 = 620. The height is always the page's.
    return QSizeF(0.6 * window + 2 * Margin, page.height());
}

void CarouselAdSlide::paint(QPainter &painter, const QRectF &box) const
{
    // The margin applies only at the sides; the box keeps the page's full height.
    const QRectF inner = box.adjusted(Margin, 0, -Margin, 0);
    if (inner.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // For a 300×200 inner box, ShadowRoom is 4 + 5 + 3 + 2 = 14. That gives 328×228, which is
    // 656×456 pixels at ratio 2.
    const QSize wanted = (inner.size() + QSizeF(2 * ShadowRoom, 2 * ShadowRoom)).toSize() * ratio;
    if (m_rendered.size() != wanted || m_rendered.devicePixelRatioF() != ratio)
        m_rendered = render(inner.size(), ratio);
    // The pixmap starts ShadowRoom before the box, so its box lands exactly on the inner
    // rectangle.
    painter.drawPixmap(inner.topLeft() - QPointF(ShadowRoom, ShadowRoom), m_rendered);
}

QPixmap CarouselAdSlide::render(const QSizeF &size, qreal devicePixelRatio) const
{
    const QSizeF whole = size + QSizeF(2 * ShadowRoom, 2 * ShadowRoom);
    // The pixmap is sized in device pixels. Setting its ratio lets the painter below work in
    // logical units.
    QPixmap pixmap((whole * devicePixelRatio).toSize());
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The box sits ShadowRoom in from each edge, leaving space for the blur and offset all round.
    const QRectF box(QPointF(ShadowRoom, ShadowRoom), size);
    paintSoftShadow(painter, box, Radius, ShadowGrey, ShadowBlur, ShadowSpread, ShadowOffset);
    if (!m_picture.isNull()) {
        QPainterPath corners;
        corners.addRoundedRect(box, Radius, Radius);
        painter.setClipPath(corners);
        // The box has no fill: the picture covers it, cut to the rounded corners.
        const QRectF target =
            ui::NetworkImage::fittedRect(m_picture.size(), box, ui::NetworkImage::Fit::Cover);
        painter.drawImage(target, m_picture);
    }
    return pixmap;
}

} // namespace velnor::app
