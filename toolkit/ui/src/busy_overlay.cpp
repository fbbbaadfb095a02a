/*
 * Shows a modal busy overlay over one area widget: a blurred, tinted snapshot of the whole window,
 * with an optional centred animation. The overlay paints the blur over its own area. A separate
 * backdrop child of the window, masked to leave out that area, paints the same blur over the rest
 * of the window. refreshBackdrop grabs the window while the overlay is invisible, shrinks the
 * picture to a quarter of its size and blurs it; drawBlurred maps window rectangles into that
 * image. Event filters on the area and the window keep geometry current and grab again after
 * resizes and moves.
 */
#include "velnor/ui/busy_overlay.h"

#include "velnor/ui/toast.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <vector>

namespace velnor::ui {
namespace detail {

// Draws the blurred snapshot over the rest of the window; it never takes input.
class BusyBackdrop final : public QWidget
{
public:
    BusyBackdrop(BusyOverlay *overlay, QWidget *window) : QWidget(window), m_overlay(overlay)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Qt does not clear the background first, so only the drawn blur appears.
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Drawing nothing during a grab keeps the backdrop out of its own snapshot; the QPointer
        // is null once the overlay is destroyed.
        if (!m_overlay || m_overlay->m_capturing)
            return;
        QPainter p(this);
        // The backdrop fills the window, so its own rect is also its rect in window coordinates.
        m_overlay->drawBlurred(p, rect(), rect());
    }

private:
    QPointer<BusyOverlay> m_overlay;
};

} // namespace detail

namespace {

// The snapshot is blurred at a quarter of its logical size; the blur hides the lost detail.
constexpr qreal snapshotScale = 0.25;

// Builds normalised 1D weights reaching three sigma to each side, with a radius of at least 1; for
// example, sigma 2 gives radius 6 and 13 weights.
std::vector<float> gaussianKernel(qreal sigma)
{
    const int radius = qMax(1, int(std::ceil(3 * sigma)));
    std::vector<float> kernel(size_t(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const float w = float(std::exp(-(i * i) / (2 * sigma * sigma)));
        kernel[size_t(i + radius)] = w;
        sum += w;
    }
    // Dividing by the sum keeps overall brightness unchanged.
    for (float &w : kernel)
        w /= sum;
    return kernel;
}

// One pass along rows (horizontal) or columns; samples past an edge repeat the edge pixel.
QImage blurPass(const QImage &src, const std::vector<float> &kernel, bool horizontal)
{
    QImage dst(src.size(), QImage::Format_ARGB32_Premultiplied);
    // An odd kernel of 13 weights gives radius 6.
    const int radius = int(kernel.size() / 2);
    const int w = src.width();
    const int h = src.height();
    for (int y = 0; y < h; ++y) {
        auto *out = reinterpret_cast<QRgb *>(dst.scanLine(y));
        for (int x = 0; x < w; ++x) {
            float a = 0, r = 0, g = 0, b = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int sx = horizontal ? qBound(0, x + k, w - 1) : x;
                const int sy = horizontal ? y : qBound(0, y + k, h - 1);
                const QRgb px = reinterpret_cast<const QRgb *>(src.constScanLine(sy))[sx];
                const float wgt = kernel[size_t(k + radius)];
                a += wgt * float(qAlpha(px));
                r += wgt * float(qRed(px));
                g += wgt * float(qGreen(px));
                b += wgt * float(qBlue(px));
            }
            // Blurring premultiplied values keeps colour from transparent pixels from bleeding
            // into their neighbours.
            out[x] = qRgba(qRound(r), qRound(g), qRound(b), qRound(a));
        }
    }
    return dst;
}

} // namespace

BusyOverlay::BusyOverlay(QWidget *area, QWidget *animation, const QColor &tint, qreal blurSigma)
    : ModalBarrier(area), m_animation(animation), m_tint(tint), m_sigma(blurSigma),
      m_refreshTimer(new QTimer(this))
{
    Q_ASSERT(area);
    setAttribute(Qt::WA_NoSystemBackground);
    if (m_animation)
        m_animation->setParent(this);
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(40);
    connect(m_refreshTimer, &QTimer::timeout, this, &BusyOverlay::refreshBackdrop);
    area->installEventFilter(this);
    setGeometry(area->rect());
    hide();
}

BusyOverlay::~BusyOverlay()
{
    delete m_backdrop.data();
}

QImage BusyOverlay::gaussianBlur(const QImage &image, qreal sigma)
{
    // A null image or a sigma of zero or less comes back unchanged.
    if (image.isNull() || sigma <= 0)
        return image;
    // blurPass reads scanlines as QRgb, which needs this 32-bit format.
    const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const std::vector<float> kernel = gaussianKernel(sigma);
    // A horizontal pass followed by a vertical pass gives the same result as a full 2D Gaussian,
    // at far lower cost.
    return blurPass(blurPass(src, kernel, true), kernel, false);
}

void BusyOverlay::refreshBackdrop()
{
    QWidget *window = this->window();
    // A top-level overlay has no surrounding window to capture.
    if (!isVisible() || window == this)
        return;
    // The area may have moved inside the window since the backdrop was placed (a page transition).
    placeBackdrop();
    // Leave the overlay and its backdrop out of the picture, so the tint is never blurred into itself.
    m_capturing = true;
    // A zero-opacity effect hides the overlay from grab without calling hide(), which would run
    // hideEvent and tear the backdrop down.
    auto *hideSelf = new QGraphicsOpacityEffect(this);
    hideSelf->setOpacity(0);
    setGraphicsEffect(hideSelf);
    const QPixmap snapshot = window->grab();
    setGraphicsEffect(nullptr);
    m_capturing = false;

    m_snapshotSize = window->size();
    // For example, an 800×600 window gives a 200×150 image; expandedTo keeps the image at least
    // 1×1.
    const QSize small = (QSizeF(window->size()) * snapshotScale).toSize().expandedTo(QSize(1, 1));
    const QImage reduced = snapshot.toImage().scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Sigma is scaled with the image, so the blur looks as wide in window pixels as m_sigma asks.
    m_blurred = gaussianBlur(reduced, m_sigma * snapshotScale);
    update();
    if (m_backdrop)
        m_backdrop->update();
}

void BusyOverlay::drawBlurred(QPainter &painter, const QRect &targetInWindow, const QRect &target) const
{
    if (m_blurred.isNull() || m_snapshotSize.isEmpty())
        return;
    // Both ratios map window pixels to image pixels, about 0.25 each.
    const qreal sx = qreal(m_blurred.width()) / m_snapshotSize.width();
    const qreal sy = qreal(m_blurred.height()) / m_snapshotSize.height();
    // For example, with an 800-wide window and a 200-wide image, a target at x 400 that is 200
    // wide reads the image from x 100 for 50 pixels.
    const QRectF source(targetInWindow.x() * sx, targetInWindow.y() * sy, targetInWindow.width() * sx,
                        targetInWindow.height() * sy);
    // The small image is stretched about fourfold, so smooth sampling avoids visible blocks.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(target), m_blurred, source);
}

void BusyOverlay::placeBackdrop()
{
    if (!m_backdrop)
        return;
    QWidget *window = m_backdrop->parentWidget();
    m_backdrop->setGeometry(window->rect());
    // The backdrop covers the window except the overlay's own area, which the overlay paints itself.
    QRegion mask(window->rect());
    // mapTo gives the overlay's top-left corner in window coordinates.
    mask -= QRect(mapTo(window, QPoint(0, 0)), size());
    m_backdrop->setMask(mask);
}

void BusyOverlay::showEvent(QShowEvent *event)
{
    ModalBarrier::showEvent(event);
    if (QWidget *area = parentWidget())
        setGeometry(area->rect());
    // Raising puts the overlay above its siblings in the area.
    raise();
    QWidget *window = this->window();
    if (window != this) {
        // When the overlay has moved to another window, the window filter follows it.
        if (m_window != window) {
            if (m_window)
                m_window->removeEventFilter(this);
            m_window = window;
            window->installEventFilter(this);
        }
        // A backdrop belonging to another window is replaced.
        if (!m_backdrop || m_backdrop->parentWidget() != window) {
            delete m_backdrop.data();
            m_backdrop = new detail::BusyBackdrop(this, window);
        }
        placeBackdrop();
        m_backdrop->show();
        m_backdrop->raise();
        // Messages shown before the overlay stay readable above the blur.
        for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (qobject_cast<Toast *>(child))
                child->raise();
        }
    }
    // Focus inside the area moves to the overlay, so keys cannot reach covered widgets; hideEvent
    // gives focus back.
    QWidget *focus = QApplication::focusWidget();
    if (focus && parentWidget() && parentWidget()->isAncestorOf(focus) && focus != this) {
        m_focusBefore = focus;
        setFocus(Qt::OtherFocusReason);
    }
    // Each show takes a fresh snapshot.
    refreshBackdrop();
}

void BusyOverlay::hideEvent(QHideEvent *event)
{
    ModalBarrier::hideEvent(event);
    m_refreshTimer->stop();
    if (m_backdrop)
        m_backdrop->hide();
    // Dropping the image frees it; the next show grabs again.
    m_blurred = QImage();
    // Focus goes back only if the overlay still holds it and the earlier widget can take it.
    if (hasFocus() && m_focusBefore && m_focusBefore->isVisible())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    m_focusBefore = nullptr;
}

void BusyOverlay::resizeEvent(QResizeEvent *event)
{
    ModalBarrier::resizeEvent(event);
    if (m_animation) {
        // An invalid size hint falls back to the widget's current size.
        const QSize hint = m_animation->sizeHint().isValid() ? m_animation->sizeHint() : m_animation->size();
        // For example, a 400×300 overlay and a 40×40 hint place the animation at (180, 130).
        m_animation->setGeometry(
            QRect(QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2), hint));
    }
    placeBackdrop();
}

bool BusyOverlay::eventFilter(QObject *watched, QEvent *event)
{
    const bool isArea = watched == parentWidget();
    // This refresh runs at once, without the 40 ms delay.
    if (event->type() == QEvent::UpdateRequest && watched == m_window && isVisible() && !m_capturing &&
        m_snapshotSize != m_window->size()) {
        // The window is about to paint at a new size: a snapshot of the old one would show ghosted.
        m_refreshTimer->stop();
        refreshBackdrop();
    }
    if (event->type() == QEvent::Resize || (isArea && event->type() == QEvent::Move)) {
        // Only a resize of the area changes the overlay's own size; a move of the area or a resize
        // of the window only shifts the mask.
        if (isArea && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        if (isVisible()) {
            placeBackdrop();
            // Restarting the single-shot timer on every event means a burst of resizes leads to a
            // single grab 40 ms after the last one.
            m_refreshTimer->start();
        }
    }
    // No event is consumed here.
    return ModalBarrier::eventFilter(watched, event);
}

void BusyOverlay::paintEvent(QPaintEvent *)
{
    if (m_capturing)
        return;
    QPainter p(this);
    if (QWidget *window = this->window(); window != this)
        drawBlurred(p, QRect(mapTo(window, QPoint(0, 0)), size()), rect());
    p.fillRect(rect(), m_tint);
}

} // namespace velnor::ui
