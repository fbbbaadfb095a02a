/*
 * Paged carousel widget that paints a row of CarouselSlide objects and moves between them by drag,
 * fling or an auto-play timer. The fractional m_position is the page at the resting place, so 2.5
 * means halfway between pages 2 and 3. m_target is where the current move will end, and an owned
 * QVariantAnimation drives m_position towards it through setPosition(). With infinite scroll,
 * pages run past both ends and map onto slides by positive modulo; without it, positions are
 * clamped to the slide range. Painting and pointer handling both go through pageGeometry(),
 * setPosition() and animateTo(), and settled reports the page when a move ends.
 */
#include "velnor/ui/image_carousel.h"

#include "velnor/ui/navigator.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace velnor::ui {

namespace {

// Above this speed a released drag goes on to the next page in its direction.
constexpr qreal FlingPagesPerSecond = 2;
// The settling move after a drag.
constexpr std::chrono::milliseconds SnapDuration{300};
// Drag samples older than this at release mean the pointer stood still.
constexpr qint64 StillAfterMs = 100;

// Stays in [0, count) for negative values, so page -1 of 5 maps to slide 4. count must not be
// zero, so callers check for an empty slide list first.
int positiveModulo(int value, int count)
{
    const int r = value % count;
    return r < 0 ? r + count : r;
}

} // namespace

// Scales the box about its own centre: a 100 by 60 box at scale 0.5 becomes 50 by 30 with the same
// centre.
QRectF ImageCarousel::PageGeometry::visibleRect() const
{
    const QPointF centre = box.center();
    const QSizeF size = box.size() * scale;
    return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

QEasingCurve ImageCarousel::fastOutSlowIn()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    return curve;
}

ImageCarousel::ImageCarousel(QList<CarouselSlide *> slides, const Options &options, QWidget *parent)
    : QWidget(parent), m_options(options), m_slides(std::move(slides))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFixedHeight(m_options.height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // The slides become children of the carousel, and any change they signal repaints it.
    for (CarouselSlide *slide : std::as_const(m_slides)) {
        slide->setParent(this);
        connect(slide, &CarouselSlide::changed, this, qOverload<>(&QWidget::update));
    }
    // The starting page is clamped, so without infinite scroll an initialPage past the end lands
    // on the last slide.
    m_position = clampPosition(m_options.initialPage);
    m_target = m_position;

    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setPosition(value.toReal()); });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        setPosition(m_target);
        // Far from zero a position loses precision; the row looks the same a whole loop back.
        if (m_options.enableInfiniteScroll && !m_slides.isEmpty()) {
            const int count = slideCount();
            // With 5 slides, target 12 gives floor(12/5)*5 = 10 and target -3 gives -5; both
            // become 2, which shows the same slide.
            const qreal loops = std::floor(m_target / count) * count;
            m_target -= loops;
            m_position = m_target;
        }
        Q_EMIT settled(currentPage());
    });
    // A default timer is installed so auto-play works without setup; setAutoPlayTimer() can
    // replace it.
    setAutoPlayTimer(std::make_unique<AutoPlayTimer>());
}

ImageCarousel::~ImageCarousel()
{
    // Stopped before the slides and the animation go, so no tick reaches a half-gone carousel.
    if (m_timer)
        m_timer->stop();
}

// Takes ownership; a null timer turns auto-play off. The old timer is stopped, then destroyed when
// m_timer is reassigned.
void ImageCarousel::setAutoPlayTimer(std::unique_ptr<AutoPlayTimer> timer)
{
    if (m_timer)
        m_timer->stop();
    m_timer = std::move(timer);
    if (!m_timer)
        return;
    connect(m_timer.get(), &AutoPlayTimer::timeout, this, &ImageCarousel::onTick);
    restartTimer();
}

void ImageCarousel::restartTimer()
{
    // Auto-play starts only when it is enabled and there are slides to show.
    if (m_timer && m_options.autoPlay && !m_slides.isEmpty())
        m_timer->start(m_options.autoPlayInterval);
}

int ImageCarousel::currentPage() const
{
    // During a move the destination counts, so a page indicator jumps to it at once instead of
    // following the animation.
    return qRound(isMoving() ? m_target : m_position);
}

int ImageCarousel::currentIndex() const
{
    if (m_slides.isEmpty())
        return -1;
    // With infinite scroll and 4 slides, page -1 is slide 3 and page 5 is slide 1.
    return positiveModulo(currentPage(), slideCount());
}

QSize ImageCarousel::sizeHint() const
{
    return {240, m_options.height};
}

qreal ImageCarousel::mainExtent() const
{
    return m_options.scrollDirection == Qt::Horizontal ? width() : height();
}

qreal ImageCarousel::pageExtent() const
{
    // Positions are divided by this extent, so it is kept at 1 pixel or more. A 400 wide view with
    // viewportFraction 0.8 gives 320.
    return qMax<qreal>(1, mainExtent() * m_options.viewportFraction);
}

qreal ImageCarousel::along(QPointF point) const
{
    return m_options.scrollDirection == Qt::Horizontal ? point.x() : point.y();
}

qreal ImageCarousel::clampPosition(qreal position) const
{
    if (m_options.enableInfiniteScroll || m_slides.isEmpty())
        return position;
    // Without infinite scroll the position stays in [0, count - 1]: with 3 slides, 3.4 becomes 2.
    return qBound<qreal>(0, position, slideCount() - 1);
}

void ImageCarousel::setPosition(qreal position)
{
    position = clampPosition(position);
    if (position == m_position)
        return;
    m_position = position;
    update();
}

ImageCarousel::PageGeometry ImageCarousel::pageGeometry(int page) const
{
    const bool horizontal = m_options.scrollDirection == Qt::Horizontal;
    const qreal main = mainExtent();
    const qreal cross = horizontal ? height() : width();
    const qreal extent = pageExtent();
    // padEnds centres the resting page: a 400 wide view with 320 wide pages gives a lead of 40.
    const qreal lead = m_options.padEnds ? (main - extent) / 2 : 0;
    // With position 1.25, extent 320 and lead 40, page 2 starts at 40 + 0.75 * 320 = 280.
    qreal start = lead + (page - m_position) * extent;
    if (m_options.reverse)
        start = main - start - extent;

    QSizeF pageSize = horizontal ? QSizeF(extent, cross) : QSizeF(cross, extent);
    // The slide's wanted size is bounded to the page, so a slide never overflows its page.
    const QSizeF wanted =
        m_slides.isEmpty()
            ? pageSize
            : m_slides.at(positiveModulo(page, slideCount()))->sizeFor(pageSize).boundedTo(pageSize);
    const QRectF pageRect = horizontal ? QRectF(start, 0, extent, cross) : QRectF(0, start, cross, extent);
    // Without centerSlides the box hangs from the page's top-left corner.
    QRectF box(pageRect.topLeft(), wanted);
    if (m_options.centerSlides)
        box.moveCenter(pageRect.center());

    PageGeometry geometry;
    geometry.box = box;
    if (m_options.enlargeCenterPage) {
        // Eased, so the neighbours shrink gently at first and still show beside the centre page.
        static const QEasingCurve easeOut = [] {
            QEasingCurve curve(QEasingCurve::BezierSpline);
            curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
            return curve;
        }();
        // Linear is 1 at the resting page and falls by enlargeFactor per page of distance. A
        // factor of 0.3 gives 0.7 one page away and 0 from about 3.3 pages on; the curve then
        // eases that value.
        const qreal linear = qBound<qreal>(0, 1 - m_options.enlargeFactor * qAbs(page - m_position), 1);
        geometry.scale = easeOut.valueForProgress(linear);
    }
    return geometry;
}

void ImageCarousel::paintEvent(QPaintEvent *)
{
    if (m_slides.isEmpty())
        return;
    QPainter painter(this);
    painter.setClipRect(rect()); // hard edge
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // Every page that can reach into the view: the centre one and enough on each side.
    const qreal extent = pageExtent();
    // Enough pages to cover the view from either side: a 400 view with 320 pages gives ceil(1.25)
    // + 1 = 3 pages on each side of the floor of the position.
    const int reach = qCeil(mainExtent() / extent) + 1;
    const int centre = qFloor(m_position);
    for (int page = centre - reach; page <= centre + reach; ++page) {
        // Without infinite scroll only pages 0 to count - 1 exist.
        if (!m_options.enableInfiniteScroll && (page < 0 || page >= slideCount()))
            continue;
        const PageGeometry geometry = pageGeometry(page);
        if (geometry.scale <= 0 || !geometry.visibleRect().intersects(QRectF(rect())))
            continue;
        painter.save();
        const QPointF middle = geometry.box.center();
        // Scales about the box centre, as visibleRect() does, so the visibility test and the
        // drawing agree.
        painter.translate(middle);
        painter.scale(geometry.scale, geometry.scale);
        painter.translate(-middle);
        m_slides.at(positiveModulo(page, slideCount()))->paint(painter, geometry.box);
        painter.restore();
    }
}

void ImageCarousel::nextPage()
{
    if (m_slides.isEmpty())
        return;
    // Counts from the rounded destination while a move is under way, so repeated calls each add
    // one whole page.
    qreal target = (isMoving() ? std::round(m_target) : std::round(m_position)) + 1;
    // Without infinite scroll, a step past the last page wraps back to the first.
    if (!m_options.enableInfiniteScroll && target > slideCount() - 1)
        target = 0;
    animateTo(target, m_options.autoPlayAnimationDuration, m_options.autoPlayCurve);
}

void ImageCarousel::onTick()
{
    // The timer keeps its rhythm; a tick while pressed or covered is simply skipped.
    if (m_pressed || !isOnCurrentPage())
        return;
    nextPage();
}

bool ImageCarousel::isOnCurrentPage() const
{
    if (!isVisible())
        return false;
    const QWidget *child = this;
    for (const QWidget *parent = parentWidget(); parent; child = parent, parent = parent->parentWidget()) {
        // The nearest Navigator ancestor decides whether this is its top page; with no Navigator
        // above it, a visible carousel counts as current.
        if (auto *navigator = qobject_cast<const Navigator *>(parent))
            return navigator->topPage() == child;
    }
    return true;
}

void ImageCarousel::animateTo(qreal target, std::chrono::milliseconds duration, const QEasingCurve &curve)
{
    // Stopped first so a running animation cannot move the position after it has been read as the
    // start value.
    m_animation.stop();
    m_target = clampPosition(target);
    // Already at the target, so settled is emitted at once instead of after an animation.
    if (m_target == m_position) {
        Q_EMIT settled(currentPage());
        return;
    }
    m_animation.setStartValue(m_position);
    m_animation.setEndValue(m_target);
    m_animation.setDuration(int(duration.count()));
    m_animation.setEasingCurve(curve);
    m_animation.start();
}

void ImageCarousel::mousePressEvent(QMouseEvent *event)
{
    // Other buttons, and presses on an empty carousel, are ignored so they pass on to the parent.
    if (event->button() != Qt::LeftButton || m_slides.isEmpty()) {
        event->ignore();
        return;
    }
    m_pressed = true;
    if (m_options.pauseAutoPlayOnTouch && m_timer)
        m_timer->stop();
    // The press catches a moving page where it is.
    m_animation.stop();
    m_target = m_position;
    m_pressAlong = along(event->position());
    m_pressPosition = m_position;
    // Both samples start at the press point, so a release without any movement gives a span of 0
    // and a speed of 0.
    m_sampleAlong[0] = m_sampleAlong[1] = m_pressAlong;
    m_sampleTime[0] = m_sampleTime[1] = qint64(event->timestamp());
}

void ImageCarousel::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const qreal now = along(event->position());
    m_sampleAlong[0] = m_sampleAlong[1];
    m_sampleTime[0] = m_sampleTime[1];
    m_sampleAlong[1] = now;
    m_sampleTime[1] = qint64(event->timestamp());
    const qreal direction = m_options.reverse ? -1 : 1;
    // Dragging forward by one page extent goes back one page: with extent 320, dragging 160 to the
    // right from position 2 gives 1.5.
    setPosition(m_pressPosition - direction * (now - m_pressAlong) / pageExtent());
    // The target keeps pace with the finger during the drag.
    m_target = m_position;
}

void ImageCarousel::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    const qint64 now = qint64(event->timestamp());
    qreal speed = 0; // pages per second, positive towards later pages
    const qint64 span = m_sampleTime[1] - m_sampleTime[0];
    // Speed uses only the last two move samples, and only if the last one is no more than 100 ms
    // old. For example, moving 64 pixels right in 16 ms with extent 320 gives -64/320 * 1000/16 =
    // -12.5 pages per second.
    if (span > 0 && now - m_sampleTime[1] <= StillAfterMs) {
        const qreal direction = m_options.reverse ? -1 : 1;
        speed = -direction * (m_sampleAlong[1] - m_sampleAlong[0]) / pageExtent() * 1000.0 / qreal(span);
    }
    endDrag(speed);
}

void ImageCarousel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_pressed)
        endDrag(0); // the drag is cancelled: settle and start the timer again
}

void ImageCarousel::endDrag(qreal pagesPerSecond)
{
    m_pressed = false;
    if (m_options.pageSnapping) {
        // Rounds to the nearest page unless the release is fast enough to fling. At 2.3, a speed
        // of 3 gives floor + 1 = 3, and a speed of -3 gives ceil - 1 = 2.
        qreal target = std::round(m_position);
        if (pagesPerSecond > FlingPagesPerSecond)
            target = std::floor(m_position) + 1;
        else if (pagesPerSecond < -FlingPagesPerSecond)
            target = std::ceil(m_position) - 1;
        animateTo(target, SnapDuration, QEasingCurve(QEasingCurve::OutCubic));
    } else {
        // Without snapping the carousel stays where the finger left it.
        m_target = m_position;
    }
    // Auto-play resumes only when a press is set to pause it.
    if (m_options.pauseAutoPlayOnTouch)
        restartTimer();
}

} // namespace velnor::ui
