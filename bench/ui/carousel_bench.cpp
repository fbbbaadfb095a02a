// The sidebar's carousel: frames painted in one move and their paint time, and the sidebar's repaints
// while nothing moves, each beside its floor measured in the same run.
#include "carousel_bench.h"

#include "bench_figures.h"

#include "MainScreens/carousel_ad_slide.h"

#include "velnor/ui/image_carousel.h"
#include "velnor/ui/image_loader.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using velnor::bench::figure;
using velnor::bench::median;

namespace {

// Counts the paint events of a widget and everything inside it.
class PaintCounter final : public QObject
{
public:
    // Filters the root and the widgets inside it at construction; a widget added afterwards goes
    // uncounted, so the counter must be made once the tree is built.
    explicit PaintCounter(QWidget *root)
    {
        root->installEventFilter(this);
        for (QWidget *child : root->findChildren<QWidget *>())
            child->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false lets each paint reach its widget: the filter only counts and never
        // alters what is drawn.
        return false;
    }
};

// repaint() paints at once rather than posting an update, so the timer spans the whole paint;
// nanoseconds become milliseconds, e.g. 2,500,000 ns gives 2.5 ms.
double repaintMs(QWidget *widget)
{
    QElapsedTimer timer;
    timer.start();
    widget->repaint();
    return timer.nsecsElapsed() / 1e6;
}

// The ticks a bare 800 ms animation gets: the most frames a move can paint.
int animationTicks()
{
    QVariantAnimation animation;
    animation.setStartValue(0.0);
    animation.setEndValue(1.0);
    animation.setDuration(800);
    int ticks = 0;
    QObject::connect(&animation, &QVariantAnimation::valueChanged, [&ticks] { ++ticks; });
    animation.start();
    (void)QTest::qWaitFor([&animation] { return animation.state() == QAbstractAnimation::Stopped; }, 5000);
    // The wait's result is ignored: if the animation has not stopped after 5 s, the ticks counted
    // so far are returned.
    return ticks;
}

// The least a carousel frame can be: the same pictures, scaled beforehand, copied side by side into a
// widget of the same size.
class PlainSlides final : public QWidget
{
public:
    PlainSlides(const QList<QImage> &pictures, QSize size)
    {
        setFixedSize(size);
        // Each picture gets an equal share of the width, e.g. 240 px over 3 pictures gives 80 px
        // each; qMax keeps an empty list from dividing by zero.
        const int width = size.width() / qMax(1, int(pictures.size()));
        for (const QImage &picture : pictures)
            m_pictures << QPixmap::fromImage(picture.scaled(width, size.height()));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        int left = 0;
        for (const QPixmap &picture : std::as_const(m_pictures)) {
            painter.drawPixmap(left, 0, picture);
            // Advancing by each pixmap's own width lays the pictures edge to edge from the left.
            left += picture.width();
        }
    }

private:
    QList<QPixmap> m_pictures;
};

} // namespace

void benchCarousel(QTextStream &out)
{
    QTemporaryDir pictures;
    velnor::ui::ImageLoader images;
    QWidget sidebar;
    sidebar.setFixedSize(240, 600);
    sidebar.setAutoFillBackground(true);
    QPalette black = sidebar.palette();
    black.setColor(QPalette::Window, Qt::black);
    sidebar.setPalette(black);
    auto *column = new QVBoxLayout(&sidebar);
    column->setContentsMargins(0, 20, 0, 0);

    QList<velnor::ui::CarouselSlide *> slides;
    QList<QImage> plain;
    for (const QColor &colour : {QColor(Qt::red), QColor(Qt::darkGreen), QColor(Qt::blue)}) {
        QImage picture(350, 150, QImage::Format_RGB32);
        picture.fill(colour);
        // The file is named after the colour without its leading '#', so each of the three colours
        // gets its own file.
        const QString path = pictures.filePath(colour.name().mid(1) + u".png"_s);
        picture.save(path);
        plain << picture;
        slides << new velnor::app::CarouselAdSlide(QUrl::fromLocalFile(path).toString(), &images, &sidebar);
    }
    velnor::ui::ImageCarousel::Options options;
    options.autoPlay = false; // the moves are started here, one at a time
    options.enlargeCenterPage = true;
    auto *carousel = new velnor::ui::ImageCarousel(slides, options);
    column->addWidget(carousel);
    column->addStretch(1);
    sidebar.show();
    if (!QTest::qWaitForWindowExposed(&sidebar))
        return;
    // Each slide gets up to 5 s to load its picture, so the moves measure painting rather than
    // loading; a slide that never loads is not reported.
    for (int i = 0; i < slides.size(); ++i) {
        auto *slide = static_cast<velnor::app::CarouselAdSlide *>(slides.at(i));
        (void)QTest::qWaitFor([slide] { return slide->hasPicture(); }, 5000);
    }

    constexpr int Moves = 5;
    std::vector<double> frames, floorFrames, paintTimes, floorTimes, idleRepaints;
    // The floor widget matches the carousel's size and shows as a window of its own, so its
    // repaints are timed beside the carousel's in the same conditions.
    PlainSlides empty(plain, carousel->size());
    empty.show();
    if (!QTest::qWaitForWindowExposed(&empty))
        return;
    for (int move = 0; move < Moves; ++move) {
        // The floor's ticks are taken afresh before every move, so both figures come from the same
        // moments of the run.
        floorFrames.push_back(animationTicks());

        // Made before nextPage() so that every paint from the move's start until settled, or 5 s,
        // is counted.
        PaintCounter moving(carousel);
        QSignalSpy settled(carousel, &velnor::ui::ImageCarousel::settled);
        carousel->nextPage();
        (void)settled.wait(5000);
        frames.push_back(moving.count);

        // Between two moves: the window flushes, and nothing in the sidebar paints again.
        QTest::qWait(50);
        PaintCounter idle(&sidebar);
        QTest::qWait(1000);
        idleRepaints.push_back(idle.count);

        // Ten alternating repaints per move give 50 timings of each widget over the run.
        for (int i = 0; i < 10; ++i) {
            floorTimes.push_back(repaintMs(&empty));
            paintTimes.push_back(repaintMs(carousel));
        }
    }

    out << u"sidebar carousel, 3 slides in a 240x600 sidebar, offscreen, %1 moves\n"_s.arg(Moves);
    out << u"  (floors: the ticks of a bare 800 ms animation; the same pictures, scaled beforehand, copied side by side into a widget of the same size)\n"_s;
    out << figure(u"bench-ui"_s, u"carousel frames in an 800 ms move, median"_s, median(frames), u"frames"_s,
                  median(floorFrames), u">= 45 frames"_s, 0);
    out << figure(u"bench-ui"_s, u"carousel frame time, median"_s, median(paintTimes), u"ms"_s,
                  median(floorTimes), u"<= 16 ms"_s, 3);
    // The largest count, not the median, so a single repaint in any of the five gaps shows up.
    const double idle = *std::max_element(idleRepaints.begin(), idleRepaints.end());
    out << u"bench-ui: sidebar repaints between two moves %1 paints; floor 0; ratio %1 (goal 0)\n"_s.arg(
        idle);
    out.flush();
}
