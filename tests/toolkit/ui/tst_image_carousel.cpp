/*
 * Tests ImageCarousel with solid-colour slides and a ManualTimer in place of its auto-play timer,
 * so a tick happens only when a case calls fire(). Pages are checked through pageGeometry and
 * grabbed pixels. Input comes as synthetic mouse events with explicit timestamps, which sets the
 * drag speed. PaintCounter filters paint events to record frames and positions. The cases cover
 * layout around the centre, auto-play stepping and looping, a timer held by a press or by a
 * covering Navigator page, drag snapping and flicks, a non-looping row, and no repaints at rest.
 */
#include "manual_timer.h"

#include "velnor/ui/image_carousel.h"
#include "velnor/ui/navigator.h"

#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using velnor::ui::CarouselSlide;
using velnor::ui::ImageCarousel;
using velnor::ui::Navigator;
using velnor::ui::Route;

namespace {

// A slide that fills its whole box with one colour.
class SolidSlide final : public CarouselSlide
{
public:
    explicit SolidSlide(QColor colour) : m_colour(colour) {}
    // Fills the whole box, so any pixel inside a page's box shows that slide's colour.
    void paint(QPainter &painter, const QRectF &box) const override { painter.fillRect(box, m_colour); }

private:
    QColor m_colour;
};

// Slides take these colours in turn by index modulo 3: slide 0 red, 1 green, 2 blue.
const QList<QColor> Colours{Qt::red, Qt::green, Qt::blue};

ImageCarousel::Options sidebarOptions()
{
    ImageCarousel::Options options;
    options.height = 150;
    // The centre page is 0.8 of the width: 192 px in the 240-wide carousel every case uses.
    options.viewportFraction = 0.8;
    options.autoPlay = true;
    options.autoPlayInterval = 3s;
    options.autoPlayAnimationDuration = 60ms; // short, so the cases wait less; the rest as the sidebar's
    options.enlargeCenterPage = true;
    options.enlargeFactor = 0.3;
    return options;
}

ImageCarousel *makeCarousel(int slides, const ImageCarousel::Options &options, ManualTimer **timer,
                            QWidget *parent = nullptr)
{
    QList<CarouselSlide *> list;
    for (int i = 0; i < slides; ++i)
        list << new SolidSlide(Colours.at(i % Colours.size()));
    auto *carousel = new ImageCarousel(list, options, parent);
    // Ownership of the ManualTimer moves to the carousel; *timer keeps a raw pointer so the case
    // can fire it and read periods and active.
    auto manual = std::make_unique<ManualTimer>();
    *timer = manual.get();
    carousel->setAutoPlayTimer(std::move(manual));
    // Always 240 wide, which the 192 and 24 figures in the cases rely on.
    carousel->resize(240, options.height);
    return carousel;
}

QColor pixel(QWidget *widget, int x, int y)
{
    // grab renders the widget itself, so this also works on a carousel that is not shown.
    return widget->grab().toImage().pixelColor(x, y);
}

void sendMouse(QWidget *widget, QEvent::Type type, QPointF at, quint64 timestamp)
{
    // After a release no button is held, so buttons is NoButton; press and move report the left
    // button held.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    // Explicit timestamps fix the time between press, moves and release, which the flick rows
    // depend on.
    event.setTimestamp(timestamp);
    QCoreApplication::sendEvent(widget, &event);
}

// Counts the paint events a widget receives, and the carousel's position at each.
class PaintCounter final : public QObject
{
public:
    // m_carousel stays null for widgets that are not carousels; then only count is kept.
    explicit PaintCounter(QWidget *widget) : m_carousel(qobject_cast<ImageCarousel *>(widget))
    {
        widget->installEventFilter(this);
    }
    int count = 0;
    QList<qreal> positions;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
            if (m_carousel)
                positions << m_carousel->position();
        }
        // Returning false lets the paint event through, so counting does not change what is drawn.
        return false;
    }

private:
    ImageCarousel *m_carousel;
};

} // namespace

class TestImageCarousel final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pagesShowAroundTheCentre_data();
    void pagesShowAroundTheCentre();
    void autoPlayMovesOnePageForwardPerTickAndLoops();
    void aPressHoldsTheTimerAndTheReleaseRestartsAFullPeriod_data();
    void aPressHoldsTheTimerAndTheReleaseRestartsAFullPeriod();
    void aDragSnapsToAPage_data();
    void aDragSnapsToAPage();
    void aFiniteRowStopsAtItsEnds();
    void aCoveringPageSkipsTheTicks();
    void nothingRepaintsWhileNothingMoves();
};

void TestImageCarousel::pagesShowAroundTheCentre_data()
{
    QTest::addColumn<int>("slides");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<QColor>("left");
    QTest::addColumn<QColor>("centre");
    QTest::addColumn<QColor>("right");

    // The neighbours show in part on both sides; before the first slide stands the last one.
    QTest::newRow("three slides") << 3 << false << QColor(Qt::blue) << QColor(Qt::red) << QColor(Qt::green);
    // A single slide is its own neighbour on both sides.
    QTest::newRow("one slide loops onto itself")
        << 1 << false << QColor(Qt::red) << QColor(Qt::red) << QColor(Qt::red);
    // Reversed puts slide 1 on the left and slide 2 on the right.
    QTest::newRow("reversed, the next slide on the left")
        << 3 << true << QColor(Qt::green) << QColor(Qt::red) << QColor(Qt::blue);
}

void TestImageCarousel::pagesShowAroundTheCentre()
{
    QFETCH(int, slides);
    QFETCH(bool, reverse);
    QFETCH(QColor, left);
    QFETCH(QColor, centre);
    QFETCH(QColor, right);

    ImageCarousel::Options options = sidebarOptions();
    options.reverse = reverse;
    ManualTimer *timer = nullptr;
    std::unique_ptr<ImageCarousel> carousel(makeCarousel(slides, options, &timer));

    // The centre page is 0.8 of 240 = 192 wide at full size; its neighbours smaller, the next ones
    // smaller still.
    const auto middle = carousel->pageGeometry(0);
    QCOMPARE(middle.scale, 1.0);
    // Centre page 0.8 × 240 = 192 wide, placed at (240 − 192) / 2 = 24, at the full 150 height.
    QCOMPARE(middle.visibleRect(), QRectF(24, 0, 192, 150));
    const qreal nextScale = carousel->pageGeometry(1).scale;
    QVERIFY2(nextScale > 0.75 && nextScale < 0.95, qPrintable(QString::number(nextScale)));
    // Scale depends on distance only, so pages −1 and 1 match and page 2 is smaller.
    QCOMPARE(carousel->pageGeometry(-1).scale, nextScale);
    QVERIFY(carousel->pageGeometry(2).scale < nextScale);

    // x 120 lies in the centre page, here at its top and bottom rows; x 5 and 234 fall outside
    // 24–216, in the neighbours.
    QCOMPARE(pixel(carousel.get(), 120, 2), centre);
    QCOMPARE(pixel(carousel.get(), 120, 147), centre);
    QCOMPARE(pixel(carousel.get(), 5, 75), left);
    QCOMPARE(pixel(carousel.get(), 234, 75), right);
    // A scaled neighbour leaves the carousel's top rows empty beside the centre page.
    QCOMPARE(pixel(carousel.get(), 5, 5), carousel->palette().color(QPalette::Window));
}

void TestImageCarousel::autoPlayMovesOnePageForwardPerTickAndLoops()
{
    ManualTimer *timer = nullptr;
    std::unique_ptr<ImageCarousel> carousel(makeCarousel(3, sidebarOptions(), &timer));
    carousel->show();
    QVERIFY(QTest::qWaitForWindowExposed(carousel.get()));
    // Showing starts the timer once with the 3 s interval, recorded in milliseconds.
    QCOMPARE(timer->periods, QList<qint64>{3000});
    QCOMPARE(carousel->currentIndex(), 0);

    QSignalSpy settled(carousel.get(), &ImageCarousel::settled);
    PaintCounter frames(carousel.get());
    // Four ticks from index 0 walk to 1 and 2, wrap to 0, then go to 1.
    for (int expected : {1, 2, 0, 1}) {
        const qreal before = carousel->position();
        frames.positions.clear();
        // fire() starts a move at once; settled is emitted when it ends.
        timer->fire();
        QVERIFY(carousel->isMoving());
        QVERIFY(settled.wait());
        QCOMPARE(carousel->currentIndex(), expected);
        // After settling, the current page fills exactly the centre rectangle.
        QCOMPARE(carousel->pageGeometry(carousel->currentPage()).visibleRect(), QRectF(24, 0, 192, 150));
        // Always one page forward, also from the last slide to the first.
        for (qreal position : std::as_const(frames.positions))
            QVERIFY2(position >= before && position <= before + 1, qPrintable(QString::number(position)));
        // Every painted position lies between the start and one page on, and they are sorted, so
        // the wrap from 2 to 0 runs forward rather than two pages back.
        QVERIFY(std::is_sorted(frames.positions.cbegin(), frames.positions.cend()));
    }
    QCOMPARE(pixel(carousel.get(), 120, 75), QColor(Qt::green)); // slide 1 in the centre
    QCOMPARE(timer->periods.size(), 1);                          // the ticks never restarted the timer
}

void TestImageCarousel::aPressHoldsTheTimerAndTheReleaseRestartsAFullPeriod_data()
{
    QTest::addColumn<bool>("cancelByHiding");
    QTest::newRow("released") << false;
    QTest::newRow("cancelled") << true;
}

void TestImageCarousel::aPressHoldsTheTimerAndTheReleaseRestartsAFullPeriod()
{
    QFETCH(bool, cancelByHiding);
    ManualTimer *timer = nullptr;
    std::unique_ptr<ImageCarousel> carousel(makeCarousel(3, sidebarOptions(), &timer));
    carousel->show();
    QVERIFY(QTest::qWaitForWindowExposed(carousel.get()));

    sendMouse(carousel.get(), QEvent::MouseButtonPress, QPointF(120, 75), 1000);
    QVERIFY(carousel->isPressed());
    // The press stops the timer.
    QVERIFY(!timer->active);
    timer->fire(); // a tick that was already on its way moves nothing
    QVERIFY(!carousel->isMoving());
    QCOMPARE(carousel->position(), 0.0);

    if (cancelByHiding)
        carousel->hide();
    else
        sendMouse(carousel.get(), QEvent::MouseButtonRelease, QPointF(120, 75), 1400);
    // Both a release and hiding while pressed end the press.
    QVERIFY(!carousel->isPressed());
    QVERIFY(timer->active);
    // The restart records a second full 3000 ms period rather than the time left over.
    QCOMPARE(timer->periods, (QList<qint64>{3000, 3000}));
    QCOMPARE(carousel->currentIndex(), 0);
}

void TestImageCarousel::aDragSnapsToAPage_data()
{
    QTest::addColumn<qreal>("dragBy"); // pixels, negative to the left
    QTest::addColumn<int>("lastMoveMs");
    QTest::addColumn<int>("releaseAfterMs");
    QTest::addColumn<int>("expectedPage");

    // Slow drags settle on the nearest page; a quick flick goes on in its direction.
    QTest::newRow("past half a page to the left") << -110.0 << 400 << 10 << 1;
    // −60 px is about 0.31 of a page, so the row falls back to page 0.
    QTest::newRow("less than half a page") << -60.0 << 400 << 10 << 0;
    // 30 px in 30 ms, released 5 ms later, carries on to page 1 although it is under half a page.
    QTest::newRow("a flick to the left") << -30.0 << 30 << 5 << 1;
    // Page −1 is the last slide, index 2, since the row loops.
    QTest::newRow("a flick to the right, round to the last slide") << 30.0 << 30 << 5 << -1;
    // Holding still 500 ms before the release drops the flick, leaving the nearest page 0.
    QTest::newRow("a flick, then held still") << -30.0 << 30 << 500 << 0;
    // 250 px is about 1.3 pages to the right, nearest to page −1.
    QTest::newRow("more than a page to the right") << 250.0 << 2000 << 10 << -1;
}

void TestImageCarousel::aDragSnapsToAPage()
{
    QFETCH(qreal, dragBy);
    QFETCH(int, lastMoveMs);
    QFETCH(int, releaseAfterMs);
    QFETCH(int, expectedPage);

    ManualTimer *timer = nullptr;
    auto *window = new QWidget;
    // owner deletes the window and with it the carousel, its child.
    std::unique_ptr<QWidget> owner(window);
    window->resize(800, 200);
    ImageCarousel *carousel = makeCarousel(3, sidebarOptions(), &timer, window);
    carousel->move(280, 0);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    const QPointF start(120, 75);
    sendMouse(carousel, QEvent::MouseButtonPress, start, 1000);
    sendMouse(carousel, QEvent::MouseMove, start + QPointF(dragBy / 2, 0), 1000 + lastMoveMs / 2);
    sendMouse(carousel, QEvent::MouseMove, start + QPointF(dragBy, 0), 1000 + lastMoveMs);
    // Position is in pages: the drag in pixels, negated, over the 192-px page width; −110 px gives
    // about 0.573.
    QCOMPARE(carousel->position(), -dragBy / 192.0); // the page follows the pointer
    QSignalSpy settled(carousel, &ImageCarousel::settled);
    sendMouse(carousel, QEvent::MouseButtonRelease, start + QPointF(dragBy, 0),
              1000 + lastMoveMs + releaseAfterMs);
    // The settle may already have been signalled during the release; otherwise the case waits for
    // it.
    QVERIFY(settled.count() == 1 || settled.wait());
    // expectedPage may be −1; adding 3 before the modulo maps it to index 2.
    QCOMPARE(carousel->currentIndex(), (expectedPage + 3) % 3);
    // The signal's first argument is the page settled on.
    QCOMPARE(settled.constFirst().constFirst().toInt(), carousel->currentPage());
    QCOMPARE(carousel->pageGeometry(carousel->currentPage()).visibleRect(), QRectF(24, 0, 192, 150));
}

void TestImageCarousel::aFiniteRowStopsAtItsEnds()
{
    ImageCarousel::Options options = sidebarOptions();
    options.enableInfiniteScroll = false;
    ManualTimer *timer = nullptr;
    std::unique_ptr<ImageCarousel> carousel(makeCarousel(2, options, &timer));
    carousel->show();
    QVERIFY(QTest::qWaitForWindowExposed(carousel.get()));

    // Nothing stands before the first page, and a drag cannot pull it past its place.
    QCOMPARE(pixel(carousel.get(), 5, 75), carousel->palette().color(QPalette::Window));
    // With looping off, x 5 beside the first page shows only the window background.
    sendMouse(carousel.get(), QEvent::MouseButtonPress, QPointF(50, 75), 1000);
    sendMouse(carousel.get(), QEvent::MouseMove, QPointF(150, 75), 1300);
    // Dragging 100 px right from page 0 leaves the position at 0.
    QCOMPARE(carousel->position(), 0.0);
    sendMouse(carousel.get(), QEvent::MouseButtonRelease, QPointF(150, 75), 1310);

    // Auto-play goes from the last page back to the first.
    QSignalSpy settled(carousel.get(), &ImageCarousel::settled);
    // From page 0 a tick goes to page 1; from that last page the next tick returns to page 0.
    timer->fire();
    QVERIFY(settled.wait());
    QCOMPARE(carousel->currentPage(), 1);
    timer->fire();
    QVERIFY(settled.wait());
    QCOMPARE(carousel->currentPage(), 0);
}

void TestImageCarousel::aCoveringPageSkipsTheTicks()
{
    QWidget window;
    window.resize(400, 300);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *navigator = new Navigator(&window);
    layout->addWidget(navigator);
    ManualTimer *timer = nullptr;
    // Set inside the route's builder when the navigator creates the page; the QPointer turns null
    // if the page is deleted.
    QPointer<ImageCarousel> carousel;
    navigator->push(Route::page([&]() -> QWidget * {
        auto *page = new QWidget;
        carousel = makeCarousel(3, sidebarOptions(), &timer, page);
        return page;
    }));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The push transition finishes before the carousel is covered.
    QTRY_VERIFY(!navigator->isTransitioning());

    navigator->push(Route::page([] { return new QWidget; }));
    // A tick during the covering transition moves nothing, and neither does one after it ends.
    timer->fire();
    QVERIFY(!carousel->isMoving());
    QTRY_VERIFY(!navigator->isTransitioning());
    timer->fire();
    QVERIFY(!carousel->isMoving());
    QCOMPARE(carousel->position(), 0.0);
    QVERIFY(timer->active); // the timer itself keeps running

    // Popping uncovers the carousel; after the transition a tick moves it on to index 1.
    navigator->pop();
    QTRY_VERIFY(!navigator->isTransitioning());
    QSignalSpy settled(carousel.data(), &ImageCarousel::settled);
    timer->fire();
    QVERIFY(carousel->isMoving());
    QVERIFY(settled.wait());
    QCOMPARE(carousel->currentIndex(), 1);
}

void TestImageCarousel::nothingRepaintsWhileNothingMoves()
{
    QWidget window;
    window.resize(400, 200);
    ManualTimer *timer = nullptr;
    ImageCarousel *carousel = makeCarousel(3, sidebarOptions(), &timer, &window);
    auto *other = new QWidget(&window);
    other->setGeometry(300, 0, 50, 50);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    PaintCounter carouselPaints(carousel);
    PaintCounter otherPaints(other);

    QSignalSpy settled(carousel, &ImageCarousel::settled);
    timer->fire();
    // One auto-play move runs to its end first.
    QVERIFY(settled.wait());
    // A frame painted elsewhere in the window proves the window has flushed every update made
    // before it: the first one takes the move's last frame along.
    other->update();
    QTRY_VERIFY(otherPaints.count > 0);
    QVERIFY(carouselPaints.count > 1); // the move painted frames
    const int afterMove = carouselPaints.count;
    other->update();
    QTRY_VERIFY(otherPaints.count > 1);
    // A second flush with no move in between adds no carousel paint.
    QCOMPARE(carouselPaints.count, afterMove);
}

QTEST_MAIN(TestImageCarousel)
#include "tst_image_carousel.moc"
