/*
 * Checks NetworkImage, a widget that loads an image from a URL through an ImageLoader, draws it
 * scaled by a Fit mode and reports Empty, Loading, Ready or Failed. The tests load two PNG files
 * written once into a temporary directory. Painting is checked by rendering the widget alone into
 * a transparent image and turning its pixels into a row string that is compared with wildcards.
 * fittedRect is checked as plain geometry for a 4x2 image. One loader can serve several widgets,
 * and what it has cached is handed out at once.
 */
#include "fixture_images.h"

#include "velnor/ui/image_loader.h"
#include "velnor/ui/network_image.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using velnor::testing::twoColourImage;
using velnor::ui::ImageLoader;
using velnor::ui::NetworkImage;
using Fit = NetworkImage::Fit;

namespace {

// Only DrawChildren is passed, not DrawWindowBackground, so no background is painted and every
// pixel the widget leaves untouched keeps alpha 0.
QImage paintedAlone(QWidget *w)
{
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w->render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// True when no pixel has any coverage; an image of zero size counts as blank.
bool isBlank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() != 0)
                return false;
    return true;
}

// R red, B blue, . nothing drawn, ? a blend at a colour edge (not checked).
QString describe(const QImage &image)
{
    QString rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Any other colour gives 'x', which a pattern accepts only where it holds '?'. A 4x2
            // image red on its left half and blue on its right gives "RRBB/RRBB/".
            rows += c.alpha() == 0 ? u'.' : c == QColor(Qt::red) ? u'R' : c == QColor(Qt::blue) ? u'B' : u'x';
        }
        rows += u'/';
    }
    return rows;
}

// Compares character by character, with '?' in expected matching anything. A length difference, as
// from an image of the wrong size, fails at once.
bool matches(const QString &actual, const QString &expected)
{
    if (actual.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < actual.size(); ++i)
        if (expected.at(i) != u'?' && expected.at(i) != actual.at(i))
            return false;
    return true;
}

} // namespace

class TestNetworkImage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests. banner.png gets the image unchanged and mirrored.png its
    // horizontal mirror, so the two differ in which side is red.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(twoColourImage().save(m_dir.filePath(u"banner.png"_s)));
        QVERIFY(twoColourImage().mirrored(true, false).save(m_dir.filePath(u"mirrored.png"_s)));
    }

    // Fits a 4x2 image (ratio 2:1) into a square box at the origin. Cover scales by the larger
    // ratio: in 2x2, max(2/4, 2/2) = 1 gives 4x2 centred at x = (2 - 4) / 2 = -1. Contain scales
    // by the smaller ratio: min(0.5, 1) = 0.5 gives 2x1 at y = 0.5.
    void fittedRect_data()
    {
        QTest::addColumn<Fit>("fit");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<QRectF>("expected");
        const QSizeF small(2, 2), large(8, 8);
        QTest::addRow("cover 2x2") << Fit::Cover << small << QRectF(-1, 0, 4, 2);
        QTest::addRow("contain 2x2") << Fit::Contain << small << QRectF(0, 0.5, 2, 1);
        QTest::addRow("fill 2x2") << Fit::Fill << small << QRectF(0, 0, 2, 2);
        QTest::addRow("scale down 2x2") << Fit::ScaleDown << small << QRectF(0, 0.5, 2, 1);
        QTest::addRow("cover 8x8") << Fit::Cover << large << QRectF(-4, 0, 16, 8);
        QTest::addRow("contain 8x8") << Fit::Contain << large << QRectF(0, 2, 8, 4);
        QTest::addRow("fill 8x8") << Fit::Fill << large << QRectF(0, 0, 8, 8);
        // ScaleDown acts like Contain unless that would enlarge. In 8x8, Contain's factor is
        // min(2, 4) = 2, so the image stays 4x2, centred at ((8 - 4) / 2, (8 - 2) / 2) = (2, 3).
        QTest::addRow("scale down 8x8 never enlarges") << Fit::ScaleDown << large << QRectF(2, 3, 4, 2);
    }

    void fittedRect()
    {
        QFETCH(Fit, fit);
        QFETCH(QSizeF, box);
        QFETCH(QRectF, expected);
        QCOMPARE(NetworkImage::fittedRect(QSizeF(4, 2), QRectF(QPointF(), box), fit), expected);
    }

    // Each pattern is describe() of the whole box, one row per '/'. The patterns expect the
    // fixture image red on its left half and blue on its right; scale down 8x8, for example, puts
    // the unscaled 4x2 image on rows 3 and 4 from column 2.
    void paintsWithFit_data()
    {
        QTest::addColumn<Fit>("fit");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QString>("expected");
        QTest::addRow("scale down 8x8")
            << Fit::ScaleDown << QSize(8, 8)
            << u"......../......../......../..RRBB../..RRBB../......../......../......../"_s;
        QTest::addRow("contain 8x8")
            << Fit::Contain << QSize(8, 8)
            << u"......../......../RRR??BBB/RRR??BBB/RRR??BBB/RRR??BBB/......../......../"_s;
        QTest::addRow("cover 2x2") << Fit::Cover << QSize(2, 2) << u"RB/RB/"_s;
        // Cover 8x8 scales to 16x8 at x = -4, so only the middle of the image shows, still red
        // then blue.
        QTest::addRow("cover 8x8")
            << Fit::Cover << QSize(8, 8)
            << u"RR????BB/RR????BB/RR????BB/RR????BB/RR????BB/RR????BB/RR????BB/RR????BB/"_s;
        QTest::addRow("fill 4x4") << Fit::Fill << QSize(4, 4) << u"RRBB/RRBB/RRBB/RRBB/"_s;
    }

    void paintsWithFit()
    {
        QFETCH(Fit, fit);
        QFETCH(QSize, box);
        QFETCH(QString, expected);
        ImageLoader loader;
        NetworkImage image(&loader);
        image.setFit(fit);
        image.resize(box);
        image.setUrl(QUrl::fromLocalFile(m_dir.filePath(u"banner.png"_s)));
        // Loading finishes asynchronously, so QTRY waits for Ready before painting.
        QTRY_COMPARE(image.state(), NetworkImage::State::Ready);
        const QString actual = describe(paintedAlone(&image));
        // On a mismatch the actual pattern is printed.
        QVERIFY2(matches(actual, expected), qPrintable(actual));
    }

    void roundsOnlyTheTopCorners()
    {
        ImageLoader loader;
        NetworkImage image(&loader);
        image.setFit(Fit::Fill);
        // With radius 4 on the top corners only, pixels (0,0) and (15,0) fall outside the
        // rounding, while the bottom corners keep the image's colours.
        image.setCornerRadius(4, NetworkImage::TopCorners);
        image.resize(16, 16);
        image.setUrl(QUrl::fromLocalFile(m_dir.filePath(u"banner.png"_s)));
        QTRY_COMPARE(image.state(), NetworkImage::State::Ready);
        const QImage painted = paintedAlone(&image);
        QCOMPARE(painted.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(painted.pixelColor(15, 0).alpha(), 0);
        QCOMPARE(painted.pixelColor(0, 15), QColor(Qt::red));
        QCOMPARE(painted.pixelColor(15, 15), QColor(Qt::blue));
        QCOMPARE(painted.pixelColor(4, 4), QColor(Qt::red));
    }

    void drawsNothingUntilLoadedOrAfterFailure_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<NetworkImage::State>("finalState");
        QTest::addRow("missing file") << u"missing.png"_s << NetworkImage::State::Failed;
        QTest::addRow("present file") << u"banner.png"_s << NetworkImage::State::Ready;
    }

    void drawsNothingUntilLoadedOrAfterFailure()
    {
        QFETCH(QString, file);
        QFETCH(NetworkImage::State, finalState);
        ImageLoader loader;
        NetworkImage image(&loader);
        image.resize(8, 8);
        QSignalSpy states(&image, &NetworkImage::stateChanged);
        image.setUrl(QUrl::fromLocalFile(m_dir.filePath(file)));
        // setUrl enters Loading at once even for a missing file, so a failure is reported only
        // later.
        QCOMPARE(image.state(), NetworkImage::State::Loading);
        QVERIFY(isBlank(paintedAlone(&image)));
        QTRY_COMPARE(image.state(), finalState);
        // Exactly two changes: into Loading, then into the final state.
        QCOMPARE(states.size(), 2);
        QCOMPARE(states.last().at(0).value<NetworkImage::State>(), finalState);
        QCOMPARE(isBlank(paintedAlone(&image)), finalState == NetworkImage::State::Failed);
        // errorString is empty exactly when the load succeeded.
        QCOMPARE(image.errorString().isEmpty(), finalState == NetworkImage::State::Ready);
    }

    void emptyAddressDrawsNothing()
    {
        ImageLoader loader;
        NetworkImage image(&loader);
        image.resize(8, 8);
        // An empty address goes to Empty at once.
        image.setUrl(u""_s);
        QCOMPARE(image.state(), NetworkImage::State::Empty);
        QVERIFY(isBlank(paintedAlone(&image)));
    }

    void lateAnswerForAnEarlierAddressIsDropped()
    {
        ImageLoader loader;
        const QUrl current = QUrl::fromLocalFile(m_dir.filePath(u"mirrored.png"_s));
        bool warmed = false;
        // Puts mirrored.png into the loader's cache. No context object is passed, and the callback
        // only records completion.
        loader.request(current, nullptr, [&](const velnor::ui::ImageResult &) { warmed = true; });
        QTRY_VERIFY(warmed);

        NetworkImage image(&loader);
        image.setFit(Fit::Fill);
        image.resize(4, 2);
        const QUrl earlier = QUrl::fromLocalFile(m_dir.filePath(u"banner.png"_s));
        // Starts a load from disk that is still pending when the next line switches to the cached
        // address.
        image.setUrl(earlier);
        image.setUrl(current); // from the cache, at once
        QCOMPARE(image.state(), NetworkImage::State::Ready);
        // Waits until the earlier load has finished and been cached, so its answer has had its
        // chance to reach the widget.
        QTRY_VERIFY(!loader.cached(earlier).isNull()); // the first request completes meanwhile
        QCOMPARE(image.url(), current);
        // mirrored.png is blue on the left, so the widget still shows the current address.
        QCOMPARE(image.image().pixelColor(0, 0), QColor(Qt::blue));
        // Fill at 4x2 draws the mirrored pixels one to one.
        QCOMPARE(describe(paintedAlone(&image)), u"BBRR/BBRR/"_s);
    }

    void sharedLoaderServesManyWidgets()
    {
        ImageLoader loader;
        const QUrl url = QUrl::fromLocalFile(m_dir.filePath(u"banner.png"_s));
        NetworkImage first(&loader);
        NetworkImage second(&loader);
        first.setUrl(url);
        second.setUrl(url);
        QTRY_COMPARE(first.state(), NetworkImage::State::Ready);
        QTRY_COMPARE(second.state(), NetworkImage::State::Ready);

        // Without a loader the widget cannot load and fails at once.
        NetworkImage noLoader(nullptr);
        noLoader.setUrl(url);
        QCOMPARE(noLoader.state(), NetworkImage::State::Failed);
        noLoader.setLoader(&loader);
        // Attaching the loader retries the stored URL. The two loads above left it cached, so
        // Ready comes without waiting.
        QCOMPARE(noLoader.state(), NetworkImage::State::Ready);
    }

private:
    // Holds the PNGs for the whole run; QTemporaryDir removes the directory on destruction by
    // default.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestNetworkImage)
#include "tst_network_image.moc"
