/*
 * Drives the home screen against a local cloud fixture and checks which of four named state
 * widgets the slide area shows once the carousel read ends, which image list it holds and what the
 * console printed. Each test builds its fixture, optional sign-in and navigator through open().
 * cleanup() deletes the navigator before resetting the fixture. The data-driven test covers an
 * empty collection, image fields that are present, absent, empty, null or not text, and a read
 * refused because nobody signed in. The second test adds a slide after the first read and switches
 * panes, then checks that the area still shows the first result.
 */
#include "MainScreens/DashboardAndProfileScreen.h"
#include "MainScreens/homepage.h"
#include "Reusable_Widget/app_logo.h"
#include "cloud_fixture.h"
#include "console_capture.h"
#include "home_window.h"

#include "velnor/ui/navigator.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace velnor::app;
using velnor::testing::CloudFixture;
using velnor::testing::showHomeScreen;
using velnor::ui::Navigator;

namespace {

// Stands for logoUrl() in the table, which is made before the engine runs.
const QString Placeholder = u"<placeholder>"_s;
// Object names of the slide area's four states; shownCase looks each one up among the home
// screen's children.
const QStringList SlideCases{u"slideLoading"_s, u"slideError"_s, u"slideCarousel"_s, u"slideEmpty"_s};

// The one case the slide area shows, or "" when it shows none or several.
QString shownCase(const HomeScreen *home)
{
    QStringList shown;
    for (const QString &name : SlideCases) {
        if (home->findChild<QWidget *>(name))
            shown << name;
    }
    // Exactly one match is returned, so a screen showing none or two states at once compares
    // unequal to any expected case.
    return shown.size() == 1 ? shown.constFirst() : QString();
}

} // namespace

class TestHomeSlides : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void slideAreaShowsTheReadsOutcome_data();
    void slideAreaShowsTheReadsOutcome();
    void paneSwitchDoesNotReadTheSlidesAgain();

private:
    // Builds a fresh fixture, imports the documents, starts it, optionally signs a student in and
    // shows the home screen. It returns null at the first step that fails, so the caller's QVERIFY
    // stops the test.
    HomeScreen *open(const QJsonObject &documents, bool signedIn = true);

    std::unique_ptr<CloudFixture> m_cloud;
    Navigator *m_navigator = nullptr;
};

void TestHomeSlides::cleanup()
{
    // The navigator goes before the fixture; a test that failed before open() assigned it leaves
    // null here, which delete accepts.
    delete m_navigator;
    m_navigator = nullptr;
    m_cloud.reset();
}

HomeScreen *TestHomeSlides::open(const QJsonObject &documents, bool signedIn)
{
    m_cloud = std::make_unique<CloudFixture>();
    // Documents are imported before start(), so the screen's first read already finds them.
    if (!m_cloud->importDocuments(documents) || !m_cloud->start(CloudFixture::Project::Fresh))
        return nullptr;
    if (signedIn && !m_cloud->signInStudent(u"student@example.com"_s))
        return nullptr;
    m_navigator = showHomeScreen(m_cloud->services());
    if (!m_navigator)
        return nullptr;
    // Gives null when the top page is not a HomeScreen, which the caller's QVERIFY catches.
    return qobject_cast<HomeScreen *>(m_navigator->topPage());
}

void TestHomeSlides::slideAreaShowsTheReadsOutcome_data()
{
    QTest::addColumn<QJsonObject>("documents");
    QTest::addColumn<QString>("expectedCase");
    QTest::addColumn<QStringList>("images");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("printsFailure");

    QTest::newRow("no slides") << QJsonObject{} << u"slideEmpty"_s << QStringList{}
                               << u"No images available"_s << false;
    // Keys a to d in order: a keeps its URL, b lacks the image field and d holds null, so both are
    // expected as the logo URL, while c's empty string stays empty.
    QTest::newRow("slides in order, a missing picture takes the placeholder, an empty one stays")
        << QJsonObject{{u"Carousel Ads/a"_s, QJsonObject{{u"image"_s, u"https://img.example/1.png"_s}}},
                       {u"Carousel Ads/b"_s, QJsonObject{}},
                       {u"Carousel Ads/c"_s, QJsonObject{{u"image"_s, u""_s}}},
                       {u"Carousel Ads/d"_s, QJsonObject{{u"image"_s, QJsonValue::Null}}}}
        << u"slideCarousel"_s
        << QStringList{u"https://img.example/1.png"_s, Placeholder, QString(), Placeholder} << QString()
        << false;
    // A number and an object in the image field are both expected as the logo URL.
    QTest::newRow("a picture that is not text takes the placeholder, the others stay")
        << QJsonObject{{u"Carousel Ads/a"_s, QJsonObject{{u"image"_s, u"https://img.example/1.png"_s}}},
                       {u"Carousel Ads/b"_s, QJsonObject{{u"image"_s, 5}}},
                       {u"Carousel Ads/c"_s, QJsonObject{{u"image"_s, QJsonObject{{u"a"_s, 1}}}}}}
        << u"slideCarousel"_s << QStringList{u"https://img.example/1.png"_s, Placeholder, Placeholder}
        << QString() << false;
    // Nobody is signed in, so the read is refused.
    QTest::newRow("a failed read") << QJsonObject{{u"Carousel Ads/a"_s,
                                                   QJsonObject{{u"image"_s, u"https://img.example/1.png"_s}}}}
                                   << u"slideError"_s << QStringList{} << u"Error loading images"_s << true;
}

void TestHomeSlides::slideAreaShowsTheReadsOutcome()
{
    QFETCH(QJsonObject, documents);
    QFETCH(QString, expectedCase);
    QFETCH(QStringList, images);
    QFETCH(QString, text);
    QFETCH(bool, printsFailure);

    ConsoleCapture console;
    // Only the error row opens signed out, and that is what makes the read fail.
    HomeScreen *home = open(documents, expectedCase != u"slideError"_s);
    QVERIFY(home);
    // Each Placeholder entry in the expected list becomes the current logoUrl() value before the
    // comparison.
    images.replaceInStrings(Placeholder, logoUrl());
    // Ends once loading is no longer the single shown state; an empty result, meaning none or
    // several states, also ends the wait, and the next compare then fails.
    QTRY_VERIFY(shownCase(home) != u"slideLoading"_s);
    QCOMPARE(shownCase(home), expectedCase);
    QCOMPARE(home->carouselImages(), images);
    if (!text.isEmpty()) {
        // The state widget's object name is also the label's; the empty and error rows expect a
        // QLabel with this text, size and colour.
        auto *label = home->findChild<QLabel *>(expectedCase);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->font().pixelSize(), 14);
        const QColor colour = label->palette().color(QPalette::WindowText);
        // printsFailure also picks the colour: the error row expects the fixed ARGB value and the
        // empty row expects white.
        QCOMPARE(colour, printsFailure ? QColor::fromRgba(0xFFF44336) : QColor(Qt::white));
    }
    auto *dashboard = qobject_cast<DashboardScreen *>(home->currentPane());
    // Waits for the dashboard pane as well, so that its console output has been captured before
    // the lines are read.
    QTRY_VERIFY(!dashboard->isLoading());
    const QStringList lines = console.lines();
    // Signed out, the dashboard's reads fail too and say so on lines of their own.
    QStringList carouselLines;
    for (const QString &line : lines) {
        if (line.startsWith(u"Error fetching carousel ads: "_s))
            carouselLines << line;
    }
    // Exactly one carousel error line for the refused read. The successful rows must print nothing
    // at all, dashboard included.
    QCOMPARE(carouselLines.size(), printsFailure ? 1 : 0);
    if (!printsFailure)
        QCOMPARE(lines, QStringList());
}

void TestHomeSlides::paneSwitchDoesNotReadTheSlidesAgain()
{
    HomeScreen *home = open(QJsonObject{});
    QVERIFY(home);
    // QTRY because the first read finishes asynchronously.
    QTRY_COMPARE(shownCase(home), u"slideEmpty"_s);

    // A slide added now would show if the read ran again.
    QVERIFY(m_cloud->importDocuments(
        QJsonObject{{u"Carousel Ads/new"_s, QJsonObject{{u"image"_s, u"https://img.example/n.png"_s}}}}));
    // Goes to the support pane and back with clicks at 5,5 inside each menu entry. The area must
    // still show the empty state straight after each switch.
    for (const QString &entry : {u"menuSupport"_s, u"menuDashboard"_s}) {
        QTest::mouseClick(home->findChild<QWidget *>(entry), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(shownCase(home), u"slideEmpty"_s);
    }
    // A home screen made now reads the slides after any read the switches started: once it shows the
    // new slide, such a read would have ended too.
    HomeScreen witness(m_cloud->services());
    QTRY_COMPARE(shownCase(&witness), u"slideCarousel"_s);
    // Both the shown state and the image list must still reflect the empty first read.
    QCOMPARE(shownCase(home), u"slideEmpty"_s);
    QVERIFY(home->carouselImages().isEmpty());
}

QTEST_MAIN(TestHomeSlides)
#include "tst_home_slides.moc"
