/*
 * A widget that shows an image fetched by URL through an ImageLoader and reports its state through
 * stateChanged. load clears the current picture, then either takes a cache hit at once or requests
 * the image and ignores answers tagged with an older generation. paintEvent fits the image into
 * the widget by the fit mode and clips it to a plain or rounded rectangle. A scaled pixmap is kept
 * and redone only when the target pixel size changes.
 */
#include "velnor/ui/network_image.h"

#include "velnor/ui/image_loader.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace velnor::ui {

namespace {

QPainterPath roundedPath(const QRectF &r, qreal radius, NetworkImage::Corners corners)
{
    // The radius is capped at half the shorter side. Corners outside the set get radius 0, so
    // their arcs collapse into square corners.
    radius = qMin(radius, qMin(r.width(), r.height()) / 2);
    const auto cornerRadius = [&](NetworkImage::Corner c) { return corners.testFlag(c) ? radius : 0.0; };
    const qreal tl = cornerRadius(NetworkImage::TopLeft), tr = cornerRadius(NetworkImage::TopRight);
    const qreal bl = cornerRadius(NetworkImage::BottomLeft), br = cornerRadius(NetworkImage::BottomRight);
    QPainterPath path;
    // The path runs clockwise from the top edge, and each arcTo turns one corner with a sweep of
    // -90 degrees.
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

NetworkImage::NetworkImage(ImageLoader *loader, QWidget *parent) : QWidget(parent), m_loader(loader)
{}

NetworkImage::~NetworkImage() = default;

void NetworkImage::setLoader(ImageLoader *loader)
{
    if (m_loader == loader)
        return;
    m_loader = loader;
    // A new loader reloads the current URL through itself; a null loader ends in Failed.
    if (!m_url.isEmpty())
        load();
}

void NetworkImage::setUrl(const QUrl &url)
{
    // Setting the same URL again reloads only after a failure, which gives a retry.
    if (url == m_url && m_state != State::Failed)
        return;
    m_url = url;
    load();
}

void NetworkImage::setFit(Fit fit)
{
    if (fit == m_fit)
        return;
    m_fit = fit;
    update();
}

void NetworkImage::setCornerRadius(qreal radius, Corners corners)
{
    m_radius = qMax<qreal>(0, radius);
    m_corners = corners;
    update();
}

QRectF NetworkImage::fittedRect(const QSizeF &imageSize, const QRectF &box, Fit fit)
{
    // An empty image or box gives an empty rectangle, and paintEvent then draws nothing.
    if (imageSize.isEmpty() || box.isEmpty())
        return {};
    if (fit == Fit::Fill)
        return box;
    const qreal sx = box.width() / imageSize.width();
    const qreal sy = box.height() / imageSize.height();
    // For a 200 by 100 image in a 100 by 100 box, sx is 0.5 and sy is 1. Cover takes 1 and draws
    // 200 by 100, clipped at the sides, while the other modes take 0.5 and draw 100 by 50.
    // ScaleDown never enlarges, so a 50 by 50 image stays at scale 1.
    qreal scale = fit == Fit::Cover ? qMax(sx, sy) : qMin(sx, sy);
    if (fit == Fit::ScaleDown)
        scale = qMin<qreal>(scale, 1);
    QRectF target(QPointF(), imageSize * scale);
    target.moveCenter(box.center());
    return target;
}

void NetworkImage::load()
{
    // A late answer for an earlier address must not overwrite the current one.
    const quint64 generation = ++m_generation;
    m_image = {};
    m_scaled = {};
    m_error.clear();
    update();
    if (m_url.isEmpty()) {
        setState(State::Empty);
        return;
    }
    if (!m_loader) {
        m_error = u"No image loader"_s;
        setState(State::Failed);
        return;
    }
    // A cache hit becomes Ready at once, without any request.
    if (const QImage hit = m_loader->cached(m_url); !hit.isNull()) {
        m_image = hit;
        setState(State::Ready);
        return;
    }
    setState(State::Loading);
    m_loader->request(m_url, this, [this, generation](const ImageResult &result) {
        if (generation != m_generation)
            return;
        m_image = result.image;
        m_error = result.error;
        update();
        // On failure the error is kept and paintEvent draws nothing, because the state is not
        // Ready.
        setState(result.ok() ? State::Ready : State::Failed);
    });
}

void NetworkImage::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void NetworkImage::paintEvent(QPaintEvent *)
{
    if (m_state != State::Ready || m_image.isNull())
        return;
    const QRectF box = rect();
    const QRectF target = fittedRect(m_image.size(), box, m_fit);
    if (target.isEmpty())
        return;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The clip follows the widget box, not the target, so a Cover image is cut at the widget's
    // edges.
    if (m_radius > 0 && m_corners)
        painter.setClipPath(roundedPath(box, m_radius, m_corners));
    else
        painter.setClipRect(box);

    // Scale once per size rather than on every repaint while a grid scrolls.
    const qreal dpr = devicePixelRatioF();
    // The size is in device pixels: a 100 by 50 target at ratio 2 needs 200 by 100. If the image
    // already has that size, it is used without scaling.
    const QSize pixels = (target.size() * dpr).toSize();
    if (m_scaled.size() != pixels) {
        m_scaled = QPixmap::fromImage(m_image.size() == pixels ? m_image
                                                               : m_image.scaled(pixels, Qt::IgnoreAspectRatio,
                                                                                Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(dpr);
    }
    painter.drawPixmap(target.topLeft(), m_scaled);
}

} // namespace velnor::ui
