/*
 * Checks the image carousel in the home screen's sidebar. open() writes one Carousel Ads document
 * per picture address, shows the home screen, finds the carousel, replaces its auto-play timer
 * with a ManualTimer kept in m_timer, and waits until every slide whose file exists has its
 * picture. picture() writes flat-colour files into a temporary directory, so centreOf() can read a
 * slide's colour back from a grab. The cases then fire the timer by hand and wait for the settled
 * signal before checking the index and colour.
 */
#include "MainScreens/carousel_ad_slide.h"
#include "MainScreens/homepage.h"
#include "cloud_fixture.h"
#include "home_window.h"
#include "manual_timer.h"

#include "velnor/ui/image_carousel.h"
#include "velnor/ui/navigator.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace velnor::app;
using velnor::testing::CloudFixture;
using velnor::testing::showHomeScreen;
using velnor::ui::ImageCarousel;
using velnor::ui::Navigator;
using velnor::ui::Route;

namespace {

// The default point 120, 75 is the middle of the 240 by 150 carousel.
QColor centreOf(ImageCarousel *carousel, int x = 120, int y = 75)
{
    return carousel->grab().toImage().pixelColor(x, y);
}

} // namespace

// The sidebar's carousel on the home screen, with slides read from the local service and pictures
// from files; its clock is replaced so that each move happens when the test says.
class TestHomeCarousel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void carouselRunsWithTheSidebarsOptions();
    void slidesShowTheirPicturesAndMoveOnePagePerTick();
    void aSingleSlideLoops();
    void aCoveringPageStopsTheMoves();

private:
    ImageCarousel *open(const QStringList &images);
    QString picture(const QString &name, QColor colour);

    QTemporaryDir m_pictures;
    std::unique_ptr<CloudFixture> m_cloud;
    Navigator *m_navigator = nullptr;
    // The carousel owns the timer once it is handed over; this pointer stays valid only while the
    // carousel lives.
    ManualTimer *m_timer = nullptr;
};

void TestHomeCarousel::initTestCase()
{
    QVERIFY(m_pictures.isValid());
}

void TestHomeCarousel::cleanup()
{
    // Deletes the navigator, and the carousel with its timer, before resetting the service.
    delete m_navigator;
    m_navigator = nullptr;
    m_cloud.reset();
}

QString TestHomeCarousel::picture(const QString &name, QColor colour)
{
    // Filled with a single colour, so any point of the slide shows that colour.
    QImage image(350, 150, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = m_pictures.filePath(name);
    image.save(path);
    // Returned as a file URL, the same form the slide's address is read back in.
    return QUrl::fromLocalFile(path).toString();
}

// Opens a home screen over slides with these addresses and waits until the pictures that exist have
// arrived.
ImageCarousel *TestHomeCarousel::open(const QStringList &images)
{
    QJsonObject documents;
    for (int i = 0; i < images.size(); ++i)
        documents.insert(u"Carousel Ads/slide%1"_s.arg(i), QJsonObject{{u"image"_s, images.at(i)}});
    m_cloud = std::make_unique<CloudFixture>();
    if (!m_cloud->importDocuments(documents) || !m_cloud->start() ||
        !m_cloud->signInStudent(u"student@example.com"_s))
        return nullptr;
    m_navigator = showHomeScreen(m_cloud->services());
    if (!m_navigator)
        return nullptr;
    auto *home = qobject_cast<HomeScreen *>(m_navigator->topPage());
    // The carousel is created after the home screen, so the case polls for it.
    if (!QTest::qWaitFor([home] { return home->findChild<ImageCarousel *>() != nullptr; }))
        return nullptr;
    auto *carousel = home->findChild<ImageCarousel *>();
    auto timer = std::make_unique<ManualTimer>();
    m_timer = timer.get();
    // Swapping the timer before any tick puts every move under the case's control.
    carousel->setAutoPlayTimer(std::move(timer));
    for (int i = 0; i < carousel->slideCount(); ++i) {
        auto *slide = qobject_cast<CarouselAdSlide *>(carousel->slide(i));
        if (!slide)
            return nullptr;
        // A slide whose file is absent is not waited on, because it would never get a picture.
        if (QFile::exists(QUrl(slide->address()).toLocalFile()) &&
            !QTest::qWaitFor([slide] { return slide->hasPicture(); }))
            return nullptr;
    }
    return carousel;
}

void TestHomeCarousel::carouselRunsWithTheSidebarsOptions()
{
    ImageCarousel *carousel = open({picture(u"red.png"_s, Qt::red)});
    QVERIFY(carousel);
    const ImageCarousel::Options &options = carousel->options();
    QCOMPARE(carousel->size(), QSize(240, 150));
    QCOMPARE(options.viewportFraction, 0.8);
    QCOMPARE(options.initialPage, 0);
    QVERIFY(options.enableInfiniteScroll);
    QVERIFY(!options.reverse);
    QCOMPARE(options.scrollDirection, Qt::Horizontal);
    QVERIFY(options.pageSnapping);
    QVERIFY(options.autoPlay);
    QCOMPARE(options.autoPlayInterval, 3000ms);
    QCOMPARE(options.autoPlayAnimationDuration, 800ms);
    QCOMPARE(options.autoPlayCurve, ImageCarousel::fastOutSlowIn());
    QVERIFY(options.pauseAutoPlayOnTouch);
    QVERIFY(options.enlargeCenterPage);
    QCOMPARE(options.enlargeFactor, 0.3);
    QVERIFY(options.centerSlides);
    QVERIFY(options.padEnds);
    // The ManualTimer records the 3000 ms period it was started with.
    QCOMPARE(m_timer->periods, QList<qint64>{3000});
    QVERIFY(!carousel->accessibleName().isEmpty());
}

void TestHomeCarousel::slidesShowTheirPicturesAndMoveOnePagePerTick()
{
    // The middle picture cannot be had: that slide shows none, and the others go on.
    ImageCarousel *carousel = open(
        {picture(u"red.png"_s, Qt::red), u"file:///nowhere/missing.png"_s, picture(u"blue.png"_s, Qt::blue)});
    QVERIFY(carousel);

    // The page runs from 24 to 216; the slide sits 10 in from each side, its corners rounded.
    QCOMPARE(centreOf(carousel), QColor(Qt::red));
    QCOMPARE(centreOf(carousel, 36, 75), QColor(Qt::red));
    // x 30 lies on the page but inside the 10 inset (24 plus 10 is 34), and 35, 1 falls in a
    // rounded corner; 36, 75 and 40, 6 lie on the slide.
    QVERIFY(centreOf(carousel, 30, 75) != QColor(Qt::red));
    QVERIFY(centreOf(carousel, 35, 1) != QColor(Qt::red));
    QCOMPARE(centreOf(carousel, 40, 6), QColor(Qt::red));

    QSignalSpy settled(carousel, &ImageCarousel::settled);
    // Three ticks: to the missing picture, which shows neither colour; then to blue; then back
    // round to red at index 0.
    const QList<std::pair<int, QColor>> steps{{1, QColor()}, {2, QColor(Qt::blue)}, {0, QColor(Qt::red)}};
    for (const auto &[index, colour] : steps) {
        m_timer->fire();
        QVERIFY(settled.wait());
        QCOMPARE(carousel->currentIndex(), index);
        const QColor shown = centreOf(carousel);
        if (colour.isValid())
            QCOMPARE(shown, colour);
        else
            QVERIFY(shown != QColor(Qt::red) && shown != QColor(Qt::blue));
    }
}

void TestHomeCarousel::aSingleSlideLoops()
{
    ImageCarousel *carousel = open({picture(u"red.png"_s, Qt::red)});
    QVERIFY(carousel);
    QSignalSpy settled(carousel, &ImageCarousel::settled);
    for (int i = 0; i < 2; ++i) {
        const qreal before = carousel->position();
        m_timer->fire();
        QVERIFY(carousel->isMoving());
        // With one slide the move still runs and the position does not go back, so the carousel
        // wraps forward onto the same slide.
        QVERIFY(carousel->position() >= before);
        QVERIFY(settled.wait());
        QCOMPARE(carousel->currentIndex(), 0);
        QCOMPARE(centreOf(carousel), QColor(Qt::red));
    }
    // One settle per tick, two in all.
    QCOMPARE(settled.count(), 2);
}

void TestHomeCarousel::aCoveringPageStopsTheMoves()
{
    ImageCarousel *carousel = open({picture(u"red.png"_s, Qt::red), picture(u"blue.png"_s, Qt::blue)});
    QVERIFY(carousel);
    // A plain page pushed over the home screen hides the carousel.
    m_navigator->push(Route::page([] { return new QWidget; }));
    QTRY_VERIFY(!m_navigator->isTransitioning());
    m_timer->fire();
    // While covered, a tick starts no move.
    QVERIFY(!carousel->isMoving());
    QCOMPARE(carousel->currentIndex(), 0);

    m_navigator->pop();
    QTRY_VERIFY(!m_navigator->isTransitioning());
    QSignalSpy settled(carousel, &ImageCarousel::settled);
    // Once uncovered, the next tick moves to index 1, the blue slide.
    m_timer->fire();
    QVERIFY(settled.wait());
    QCOMPARE(carousel->currentIndex(), 1);
    QCOMPARE(centreOf(carousel), QColor(Qt::blue));
}

QTEST_MAIN(TestHomeCarousel)
#include "tst_home_carousel.moc"
