#pragma once

#include "velnor/ui/auto_play_timer.h"
#include "velnor/ui/carousel_slide.h"

#include <QEasingCurve>
#include <QList>
#include <QPointF>
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>
#include <memory>

namespace velnor::ui {

// A row of pages, one slide each, that the user drags with the mouse (or by touch) and that can move
// on by itself. Positions count in pages: page k shows slide k modulo the slide count when the row
// is endless. It paints only while something moves or a slide changes, and it is always clipped
// hard at its own bounds.
class ImageCarousel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageCarousel)
public:
    struct Options
    {
        int height = 150;
        // A page's share of the carousel's length along the scroll direction.
        qreal viewportFraction = 0.8;
        int initialPage = 0;
        // The pages loop in both directions: after the last slide comes the first again.
        bool enableInfiniteScroll = true;
        bool reverse = false;
        Qt::Orientation scrollDirection = Qt::Horizontal;
        // A drag ends on a whole page.
        bool pageSnapping = true;
        bool autoPlay = false;
        std::chrono::milliseconds autoPlayInterval{4000};
        std::chrono::milliseconds autoPlayAnimationDuration{800};
        QEasingCurve autoPlayCurve = ImageCarousel::fastOutSlowIn();
        // A press stops the auto-play timer; the end of the drag restarts it with a full period.
        bool pauseAutoPlayOnTouch = true;
        // The centre page at full size, the others scaled down by their distance times the factor.
        bool enlargeCenterPage = false;
        qreal enlargeFactor = 0.3;
        bool centerSlides = true;
        // Room before the first page and after the last, so that an end page can stand in the centre.
        bool padEnds = true;
    };

    // Where page k is painted: `box` at full size, drawn scaled by `scale` about the box's centre.
    struct PageGeometry
    {
        QRectF box;
        qreal scale = 1;
        QRectF visibleRect() const;
    };

    // The standard fast-out-slow-in curve, cubic Bézier (0.4, 0.0, 0.2, 1.0).
    static QEasingCurve fastOutSlowIn();

    // Takes the slides over.
    ImageCarousel(QList<CarouselSlide *> slides, const Options &options, QWidget *parent = nullptr);
    ~ImageCarousel() override;

    const Options &options() const { return m_options; }
    int slideCount() const { return int(m_slides.size()); }
    CarouselSlide *slide(int index) const { return m_slides.value(index); }

    // Replaces the auto-play clock (taken over) and starts it afresh when auto-play is on.
    void setAutoPlayTimer(std::unique_ptr<AutoPlayTimer> timer);
    AutoPlayTimer *autoPlayTimer() const { return m_timer.get(); }

    // The scroll position in pages; between two whole numbers while a page moves.
    qreal position() const { return m_position; }
    // The page the carousel shows or is moving to, and the slide on it.
    int currentPage() const;
    int currentIndex() const;
    bool isPressed() const { return m_pressed; }
    bool isMoving() const { return m_animation.state() == QAbstractAnimation::Running; }

    // Moves one page on, as an auto-play tick does.
    void nextPage();
    PageGeometry pageGeometry(int page) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // A move (auto-play or the snap after a drag) has come to rest on a page.
    void settled(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void onTick();
    bool isOnCurrentPage() const;
    void animateTo(qreal target, std::chrono::milliseconds duration, const QEasingCurve &curve);
    void setPosition(qreal position);
    void endDrag(qreal pagesPerSecond);
    void restartTimer();
    qreal clampPosition(qreal position) const;
    qreal mainExtent() const;
    qreal pageExtent() const;
    qreal along(QPointF point) const;

    Options m_options;
    QList<CarouselSlide *> m_slides;
    std::unique_ptr<AutoPlayTimer> m_timer;
    QVariantAnimation m_animation;
    qreal m_position = 0;
    qreal m_target = 0;

    bool m_pressed = false;
    qreal m_pressAlong = 0;
    qreal m_pressPosition = 0;
    // The last two drag samples, for the speed at release.
    qreal m_sampleAlong[2] = {0, 0};
    qint64 m_sampleTime[2] = {0, 0};
};

} // namespace velnor::ui
