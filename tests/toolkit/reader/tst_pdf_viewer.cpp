/*
 * Tests the PDF viewer widget and its controller on generated fixtures, opened through file
 * addresses and through routes of a local HTTP server that can drop, stall or trickle the body.
 * One engine with the PDF reader plugin and one client serve every case, and each case opens its
 * own Reader, a controller and viewer shown in a window. Cases wait on the controller's state
 * (Downloading, Ready, Failed, NeedsPassword) and then check labels, geometry, grabbed pixels and
 * rendered images of the page view. TMPDIR is pointed at a private folder before the engine
 * starts, so cleanup can check that no downloaded files remain.
 */
#include "pdf_fixtures.h"
#include "pipe_watch.h"
#include "test_engine.h"
#include "test_http_server.h"

#include "../../../toolkit/reader/src/pdf_page_view.h"

#include <velnor/plugins/pdf_reader.h>
#include <velnor/reader/pdf_viewer.h>
#include <velnor/reader/pdf_viewer_controller.h>
#include <velnor/toolkit/pdf_reader_client.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using velnor::reader::PdfViewer;
using velnor::reader::PdfViewerController;
using velnor::testing::TestHttpServer;
using State = velnor::reader::PdfViewerController::State;

namespace {

// A viewer on a document, in a window of its own.
struct Reader
{
    // The controller is declared first so it is destroyed last; the viewer holds only a raw
    // pointer to it.
    std::unique_ptr<PdfViewerController> controller;
    std::unique_ptr<PdfViewer> viewer;

    Reader(velnor::toolkit::PdfReaderClient *client, const QString &url)
        : controller(std::make_unique<PdfViewerController>(client)),
          viewer(std::make_unique<PdfViewer>(url, controller.get()))
    {
        // A fixed window size gives the page view a known viewport for fit-to-width layout and for
        // the pixel checks.
        viewer->resize(600, 800);
        viewer->show();
    }

    velnor::reader::detail::PdfPageView *pages() const { return viewer->pageView(); }
    // Looks a child up by object name; callers dereference the result, so a missing name crashes
    // the case instead of failing it.
    template <typename T>
    T *find(const QString &name) const
    {
        return viewer->findChild<T *>(name);
    }
    QString text(const QString &name) const { return find<QLabel>(name)->text(); }
    bool waitFor(State state) const
    {
        // Returns false when the state is not reached within 20 s, and the callers turn that into
        // a QVERIFY failure.
        return QTest::qWaitFor([&] { return controller->state() == state; }, 20000);
    }
    int scroll() const { return pages()->verticalScrollBar()->value(); }
};

} // namespace

class TestPdfViewer final : public QObject
{
    Q_OBJECT

private:
    // Declared before the engine, so it exists before initTestCase points TMPDIR at it.
    QTemporaryDir m_tmp; // the system's temporary folder for the plugin
    QTemporaryDir m_files;
    std::optional<velnor::testing::PipeWatch> m_pipeWatch; // a pipe waited on fails instead of hanging
    TestHttpServer m_server;
    std::unique_ptr<velnor::testing::TestEngine> m_engine;
    // One client serves every Reader, and it is released before the engine it talks through.
    std::unique_ptr<velnor::toolkit::PdfReaderClient> m_client;

    QString file(const QString &name) const { return velnor::testing::fileUrl(m_files.filePath(name)); }
    std::unique_ptr<Reader> open(const QString &url) const
    {
        return std::make_unique<Reader>(m_client.get(), url);
    }
    QStringList leftovers() const
    {
        return QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the engine is made, so files the plugin writes go to m_tmp, where
        // cleanupTestCase checks them.
        qputenv("TMPDIR", m_tmp.path().toUtf8());
        QVERIFY(velnor::testing::writePdf(m_files.filePath(u"three.pdf"_s), 3));
        QVERIFY(velnor::testing::writePdf(m_files.filePath(u"long.pdf"_s), 60, u"Long"_s));
        // Turned pages beyond the first few and beyond the first batch measured after them.
        QVERIFY(velnor::testing::writePdf(m_files.filePath(u"turned.pdf"_s), 150, u"Turned"_s, 101));
        QVERIFY(velnor::testing::writePdf(m_files.filePath(u"secret-plain.pdf"_s), 2, u"Secret"_s));
        QVERIFY2(velnor::testing::encryptPdf(m_files.filePath(u"secret-plain.pdf"_s),
                                             m_files.filePath(u"secret.pdf"_s), u"open sesame"_s),
                 "qpdf could not encrypt the fixture");
        // Not a PDF: the "not a PDF" row opens it.
        QFile slides(m_files.filePath(u"slides.ppt"_s));
        QVERIFY(slides.open(QIODevice::WriteOnly));
        slides.write(QByteArray(4096, '\xD0'));
        slides.close();

        QFile three(m_files.filePath(u"three.pdf"_s));
        QVERIFY(three.open(QIODevice::ReadOnly));
        const QByteArray pdf = three.readAll();
        // The padding keeps the total size even. For example, a 1,501-byte PDF gets 204,801 blanks
        // and reaches 206,302 bytes, and half of that is whole.
        QByteArray big = pdf;
        // Trailing blanks: large enough to watch it arrive, of an even size so half is 50 %.
        big.append(QByteArray(200 * 1024 + pdf.size() % 2, ' '));
        m_server.setRoute(u"/three.pdf"_s, {200, pdf});
        m_server.setRoute(u"/gone.pdf"_s, {404, "not here"});
        // Routes share the padded body and differ in how it is sent. Of the two stalled routes,
        // only the first is expected to show a percentage, so the flag after the mode controls
        // that.
        m_server.setRoute(u"/dropped.pdf"_s, {200, big, TestHttpServer::Mode::DropHalf});
        m_server.setRoute(u"/stalled.pdf"_s, {200, big, TestHttpServer::Mode::StallHalf, true});
        m_server.setRoute(u"/stalled-unsized.pdf"_s, {200, big, TestHttpServer::Mode::StallHalf, false});
        m_server.setRoute(u"/trickle.pdf"_s, {200, big, TestHttpServer::Mode::Trickle, true, -1, 200});

        m_engine = std::make_unique<velnor::testing::TestEngine>(
            std::initializer_list<velnor::testing::TestEngine::Registration>{
                {"PdfReaderPlugin", &PdfReaderPluginRegisterWithRegistrar}});
        m_client = std::make_unique<velnor::toolkit::PdfReaderClient>(m_engine->appMessenger());
    }

    void cleanupTestCase()
    {
        m_client.reset();
        m_engine.reset();
        // The engine is gone by now, so any file left in m_tmp was never removed.
        QCOMPARE(leftovers(), QStringList());
    }

    void showsTheDocument_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("file address") << file(u"three.pdf"_s);
        QTest::newRow("http address") << m_server.url(u"/three.pdf"_s);
    }

    void showsTheDocument()
    {
        QFETCH(QString, url);
        auto reader = open(url);
        QSignalSpy painted(reader->pages(), &velnor::reader::detail::PdfPageView::pagePainted);
        QVERIFY(reader->waitFor(State::Ready));
        QCOMPARE(reader->controller->pageCount(), 3);
        QVERIFY(reader->controller->document()->getAllText(0).text().contains(u"Fixture page 1"_s));
        // pagePainted carries the page index, so this waits until page 0 has been painted.
        QTRY_VERIFY(painted.contains(QList<QVariant>{0}));
        QVERIFY(reader->find<QLabel>(u"pageIndicator"_s)->isVisible());
        QCOMPARE(reader->text(u"pageIndicator"_s), u"Page 1 of 3"_s);

        // Fitted to the width, and the page's own picture is on screen (its blue square).
        const QRect page = reader->pages()->pageRect(0);
        // Fitted means the page spans the viewport less one margin on each side.
        QCOMPARE(page.width(),
                 reader->pages()->viewport()->width() - 2 * velnor::reader::detail::PdfPageView::kMargin);
        const QImage shot = reader->pages()->viewport()->grab().toImage();
        // The square's position in page units is scaled by the page's width over 595. For example,
        // a 560-wide page gives a scale of about 0.941 and an offset of (132, 207).
        const qreal scale = page.width() / 595.0;
        const QPoint inSquare = page.topLeft() + QPoint(qRound(140 * scale), qRound(220 * scale));
        // The grab is in device pixels, so logical points are multiplied by its ratio.
        QCOMPARE(shot.pixelColor(inSquare * shot.devicePixelRatio()).rgb(), QColor(0x20, 0x60, 0xC0).rgb());
    }

    // Zoomed out, the pages lie apart on a grey canvas, each with an edge, so a student sees where
    // one page ends and the next begins; the paper itself stays white.
    void pagesStandApartOnTheCanvas()
    {
        auto reader = open(file(u"three.pdf"_s));
        QVERIFY(reader->waitFor(State::Ready));
        auto *pages = reader->pages();
        // Two steps out make the page narrower than the viewport, leaving canvas on each side.
        QTest::keyClick(pages, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(pages, Qt::Key_Minus, Qt::ControlModifier);
        QTRY_VERIFY(!pages->renderedImage(0).isNull() && !pages->renderedImage(1).isNull());
        const QImage shot = pages->viewport()->grab().toImage();
        // pageRect is in content coordinates and the grab covers only the viewport, so the scroll
        // offset is taken off before sampling.
        const QPoint scroll(pages->horizontalScrollBar()->value(), pages->verticalScrollBar()->value());
        const auto at = [&](QPoint content) {
            return shot.pixelColor((content - scroll) * shot.devicePixelRatio());
        };
        const QRect first = pages->pageRect(0);
        const QRect second = pages->pageRect(1);
        QVERIFY(first.left() > 8);
        QVERIFY(second.top() - first.bottom() > 8);

        // The canvas colour is sampled in the gap between the first and second pages.
        const QColor canvas = at(QPoint(first.center().x(), (first.bottom() + second.top()) / 2));
        QCOMPARE(at(QPoint(first.left() / 2, first.center().y())), canvas);
        QVERIFY2(canvas.lightness() < 240, qPrintable(canvas.name()));
        QCOMPARE(at(first.topLeft() + QPoint(4, 4)), QColor(Qt::white));
        // A pixel just outside each side of the first page must be darker than the canvas; that
        // darker pixel is the page edge.
        for (const QPoint edge :
             {QPoint(first.left() - 1, first.center().y()), QPoint(first.right() + 1, first.center().y()),
              QPoint(first.center().x(), first.top() - 1), QPoint(first.center().x(), first.bottom() + 1)})
            QVERIFY2(at(edge).lightness() < canvas.lightness(),
                     qPrintable(u"%1,%2 is %3"_s.arg(edge.x()).arg(edge.y()).arg(at(edge).name())));
    }

    // Pages are rendered for the screen's density: one image pixel per device pixel.
    void pagesAreSharp()
    {
        auto reader = open(file(u"three.pdf"_s));
        QVERIFY(reader->waitFor(State::Ready));
        QTRY_VERIFY(!reader->pages()->renderedImage(0).isNull());
        const QImage image = reader->pages()->renderedImage(0);
        const qreal dpr = reader->pages()->viewport()->devicePixelRatioF();
        QCOMPARE(image.devicePixelRatio(), dpr);
        const QSize logical = reader->pages()->pageRect(0).size();
        // For example, a ratio of 2 and a 560×792 page rect need a 1120×1584 image.
        QCOMPARE(image.size(), QSize(qRound(logical.width() * dpr), qRound(logical.height() * dpr)));
    }

    void showsWhyItCannotOpen_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("reason");
        // "#" names no document at all, and the reason must mention the address.
        QTest::newRow("no address") << u"#"_s << u"This document can't be opened"_s << u"address"_s;
        QTest::newRow("not a PDF") << file(u"slides.ppt"_s) << u"This file is not a PDF document"_s
                                   << u"Only PDF documents"_s;
        QTest::newRow("missing file")
            << file(u"none.pdf"_s) << u"The document could not be downloaded"_s << u"no file"_s;
        QTest::newRow("404") << m_server.url(u"/gone.pdf"_s) << u"The document could not be downloaded"_s
                             << u"error 404"_s;
        QTest::newRow("dropped connection")
            << m_server.url(u"/dropped.pdf"_s) << u"The document could not be downloaded"_s
            << u"connection was lost"_s;
        // Read, neither would ever end: refused at once, as no file.
        if (!m_pipeWatch) {
            QVERIFY(velnor::testing::PipeWatch::make(m_files.filePath(u"pipe.pdf"_s)));
            m_pipeWatch.emplace(m_files.filePath(u"pipe.pdf"_s));
        }
        QTest::newRow("a pipe") << file(u"pipe.pdf"_s) << u"The document could not be downloaded"_s
                                << u"no file"_s;
        QTest::newRow("a device") << u"file:///dev/zero"_s << u"The document could not be downloaded"_s
                                  << u"no file"_s;
    }

    void showsWhyItCannotOpen()
    {
        QFETCH(QString, url);
        QFETCH(QString, title);
        QFETCH(QString, reason);
        auto reader = open(url);
        QVERIFY(reader->waitFor(State::Failed));
        // For the pipe row only, checks that the viewer refused the pipe without opening it.
        if (url == file(u"pipe.pdf"_s))
            QVERIFY2(!m_pipeWatch->readerSeen(), "the pipe was opened and waited on");
        QCOMPARE(reader->text(u"statusTitle"_s), title);
        QVERIFY2(reader->text(u"statusReason"_s).contains(reason),
                 qPrintable(reader->text(u"statusReason"_s)));
        QVERIFY(reader->find<QLabel>(u"statusTitle"_s)->isVisible());
        // A failed document shows neither progress nor a page indicator.
        QVERIFY(!reader->find<QProgressBar>(u"downloadProgress"_s)->isVisible());
        QVERIFY(!reader->find<QLabel>(u"pageIndicator"_s)->isVisible());
    }

    // A server that sends a byte now and then is given up on in the end, and the reason says why.
    void namesTheRateItWasGivenUpBelow()
    {
        auto reader = open(m_server.url(u"/trickle.pdf"_s));
        // Waits past the 30-second window named in the reason, with room to spare.
        QVERIFY(QTest::qWaitFor([&] { return reader->controller->state() != State::Downloading; }, 45000));
        QCOMPARE(reader->controller->state(), State::Failed);
        QCOMPARE(reader->text(u"statusTitle"_s), u"The document could not be downloaded"_s);
        QVERIFY2(reader->text(u"statusReason"_s).contains(u"less than 1 KB a second over 30 seconds"_s),
                 qPrintable(reader->text(u"statusReason"_s)));
    }

    // A PDF cut short or damaged past repair is told apart, in plain words, from data that is no
    // PDF at all; a damaged cross-reference table the library can rebuild still opens.
    void tellsDamageFromOtherData_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("reason");
        QFile file(m_files.filePath(u"long.pdf"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray good = file.readAll();
        // The file must be longer than 30 KB for the "first 30 KB" row to be truly cut short.
        QVERIFY2(good.size() > 31 * 1024, qPrintable(QString::number(good.size())));
        // Every offset in the table made wrong, which a reader rebuilds by scanning the file.
        QByteArray badTable = good;
        // lastIndexOf finds the final table. Starting six characters on skips "\nxref\n", and
        // digits up to "trailer" become 7, so the offsets are wrong while the table keeps its
        // layout.
        const qsizetype table = badTable.lastIndexOf("\nxref\n");
        const qsizetype trailer = badTable.indexOf("trailer", table);
        QVERIFY(table > 0 && trailer > table);
        for (qsizetype i = table + 6; i < trailer; ++i) {
            if (badTable[i] >= '0' && badTable[i] <= '9')
                badTable[i] = '7';
        }
        QByteArray noCatalogue = badTable;
        // Latin-1 maps one byte to one character, so the match offsets are valid byte offsets into
        // the array.
        const QRegularExpressionMatch root =
            QRegularExpression(u"/Root \\d+ 0 R"_s).match(QString::fromLatin1(badTable));
        QVERIFY(root.hasMatch());
        // Points the catalogue reference at a different object number, so even a rebuilt table has
        // no catalogue.
        noCatalogue.replace(root.capturedStart(), root.capturedLength(), "/Root 999 0 R");
        // Guards against a replacement that left the bytes as they were.
        QVERIFY(noCatalogue != badTable);

        QTest::newRow("a good PDF") << good << QString() << QString();
        QTest::newRow("damaged table, rebuilt") << badTable << QString() << QString();
        QTest::newRow("a web page, not a PDF")
            << QByteArray("<!DOCTYPE html><html><body>Sign in to continue</body></html>\n%%EOF\n")
            << u"This file is not a PDF document"_s << u"Only PDF documents"_s;
        QTest::newRow("empty") << QByteArray() << u"This file is not a PDF document"_s
                               << u"Only PDF documents"_s;
        QTest::newRow("first 30 KB of a PDF")
            << good.left(30 * 1024) << u"This document is incomplete"_s << u"cut short"_s;
        // Keeps the bytes up to and including the first newline.
        QTest::newRow("header only") << good.left(good.indexOf('\n') + 1) << u"This document is incomplete"_s
                                     << u"cut short"_s;
        QTest::newRow("damaged table, no catalogue")
            << noCatalogue << u"This document is damaged"_s << u"cannot be read"_s;
    }

    void tellsDamageFromOtherData()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, title);
        QFETCH(QString, reason);
        // The data tag names the file with spaces turned into dashes; for example, "first 30 KB of
        // a PDF" gives "damage-first-30-KB-of-a-PDF.pdf".
        const QString name =
            u"damage-%1.pdf"_s.arg(QLatin1StringView(QTest::currentDataTag())).replace(u' ', u'-');
        QFile fixture(m_files.filePath(name));
        QVERIFY(fixture.open(QIODevice::WriteOnly));
        fixture.write(bytes);
        fixture.close();
        auto reader = open(file(name));
        // An empty title marks rows expected to open; both such rows come from long.pdf and have
        // 60 pages.
        if (title.isEmpty()) {
            QVERIFY(reader->waitFor(State::Ready));
            QCOMPARE(reader->controller->pageCount(), 60);
            return;
        }
        QVERIFY(reader->waitFor(State::Failed));
        QCOMPARE(reader->text(u"statusTitle"_s), title);
        QVERIFY2(reader->text(u"statusReason"_s).contains(reason),
                 qPrintable(reader->text(u"statusReason"_s)));
    }

    void showsDownloadProgress_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        // The stalled route stops at half the body, so the bar settles at 50 of 100.
        QTest::newRow("size known") << u"/stalled.pdf"_s << 100 << 50;
        QTest::newRow("size unknown: busy bar") << u"/stalled-unsized.pdf"_s << 0 << 0;
    }

    void showsDownloadProgress()
    {
        QFETCH(QString, path);
        QFETCH(int, maximum);
        QFETCH(int, value);
        auto reader = open(m_server.url(path));
        // An HTTP address is already Downloading as soon as the Reader is built.
        QCOMPARE(reader->controller->state(), State::Downloading);
        auto *bar = reader->find<QProgressBar>(u"downloadProgress"_s);
        QTRY_VERIFY(bar->isVisible());
        QTRY_VERIFY(reader->controller->bytesReceived() > 0);
        QCOMPARE(bar->maximum(), maximum);
        // A maximum of 0 is the busy bar, which has no value or text to check.
        if (maximum) {
            QTRY_COMPARE(bar->value(), value);
            QCOMPARE(bar->text(), u"%1%"_s.arg(value));
        }
    }

    // The owner lets the controller go mid-download (the page was popped): the transfer stops and
    // its file goes, and the viewer left behind does not crash.
    void releasingTheControllerStopsTheDownload()
    {
        auto reader = open(m_server.url(u"/stalled.pdf"_s));
        QTRY_VERIFY(reader->controller->bytesReceived() > 0);
        // A download in progress keeps exactly one file in the private TMPDIR.
        QCOMPARE(leftovers().size(), 1);
        reader->controller.reset();
        QTRY_COMPARE(leftovers(), QStringList());
        QTRY_COMPARE(m_server.openConnections(), 0);
        // The viewer is resized and repainted after its controller is gone, to show it still
        // handles paint and layout.
        reader->viewer->resize(500, 500);
        reader->viewer->repaint();
    }

    void asksForThePassword()
    {
        auto reader = open(file(u"secret.pdf"_s));
        QVERIFY(reader->waitFor(State::NeedsPassword));
        auto *field = reader->find<QLineEdit>(u"passwordField"_s);
        auto *rejected = reader->find<QLabel>(u"passwordRejected"_s);
        QVERIFY(field->isVisible());
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QVERIFY(!rejected->isVisible());

        QTest::keyClicks(field, u"wrong"_s);
        QTest::mouseClick(reader->find<QPushButton>(u"passwordOpen"_s), Qt::LeftButton);
        // A wrong password is handled without waiting: the state stays NeedsPassword, the
        // rejection shows and the field is cleared.
        QCOMPARE(reader->controller->state(), State::NeedsPassword);
        QVERIFY(rejected->isVisible());
        QVERIFY(field->text().isEmpty());

        QTest::keyClicks(field, u"open sesame"_s);
        // Return submits just as the button does.
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(reader->waitFor(State::Ready));
        QCOMPARE(reader->controller->pageCount(), 2);
        QVERIFY(reader->controller->document()->getAllText(1).text().contains(u"Secret page 2"_s));
    }

    void zoomsWithinLimits()
    {
        auto reader = open(file(u"three.pdf"_s));
        QVERIFY(reader->waitFor(State::Ready));
        auto *pages = reader->pages();
        const qreal fitted = reader->controller->zoom();
        const int width = pages->pageRect(0).width();

        QTest::keyClick(pages, Qt::Key_Plus, Qt::ControlModifier);
        // One step multiplies the fitted zoom by kZoomStep.
        QCOMPARE(reader->controller->zoom(), fitted * PdfViewerController::kZoomStep);
        QVERIFY(pages->pageRect(0).width() > width);
        QTest::keyClick(pages, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(pages, Qt::Key_Minus, Qt::ControlModifier);
        QVERIFY(pages->pageRect(0).width() < width);
        // Thirty steps are enough to reach the lower limit, where zoom stops at exactly kMinZoom.
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(pages, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(reader->controller->zoom(), PdfViewerController::kMinZoom);
        // Ctrl with the "=" key zooms in just as "+" does, up to kMaxZoom.
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(pages, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(reader->controller->zoom(), PdfViewerController::kMaxZoom);

        // Ctrl+wheel zooms; the wheel alone scrolls.
        const QPoint middle = pages->viewport()->rect().center();
        const qreal before = reader->controller->zoom();
        // An angle delta of -240 is two wheel notches downward, with Ctrl held.
        QWheelEvent zoomOut(middle, pages->viewport()->mapToGlobal(middle), {}, {0, -240}, Qt::NoButton,
                            Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pages->viewport(), &zoomOut);
        QVERIFY(reader->controller->zoom() < before);
        const qreal zoom = reader->controller->zoom();
        const int scroll = reader->scroll();
        QWheelEvent down(middle, pages->viewport()->mapToGlobal(middle), {}, {0, -120}, Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pages->viewport(), &down);
        QVERIFY(reader->scroll() > scroll);
        QCOMPARE(reader->controller->zoom(), zoom);
    }

    void scrollsWithKeys()
    {
        auto reader = open(file(u"long.pdf"_s));
        QVERIFY(reader->waitFor(State::Ready));
        auto *pages = reader->pages();
        QTest::keyClick(pages, Qt::Key_Down);
        QVERIFY(reader->scroll() > 0);
        int scroll = reader->scroll();
        QTest::keyClick(pages, Qt::Key_PageDown);
        // PageDown must move more than half the viewport height.
        QVERIFY(reader->scroll() > scroll + pages->viewport()->height() / 2);
        scroll = reader->scroll();
        QTest::keyClick(pages, Qt::Key_PageUp);
        QVERIFY(reader->scroll() < scroll);

        QTest::keyClick(pages, Qt::Key_End);
        QCOMPARE(reader->scroll(), pages->verticalScrollBar()->maximum());
        QCOMPARE(reader->text(u"pageIndicator"_s), u"Page 60 of 60"_s);
        QTest::keyClick(pages, Qt::Key_Home);
        QCOMPARE(reader->scroll(), 0);
        QCOMPARE(reader->text(u"pageIndicator"_s), u"Page 1 of 60"_s);
    }

    // Scrolling through the whole document keeps only the pages near the view rendered.
    void keepsOnlyPagesNearTheView()
    {
        auto reader = open(file(u"long.pdf"_s));
        QVERIFY(reader->waitFor(State::Ready));
        auto *pages = reader->pages();
        auto *bar = pages->verticalScrollBar();
        int largest = 0;
        // Steps through the document one scrollbar page at a time and finds the first and last
        // pages whose rects meet the visible area in content coordinates.
        for (int top = 0; top <= bar->maximum(); top += bar->pageStep()) {
            bar->setValue(top);
            const QRect view(0, top, pages->viewport()->width(), pages->viewport()->height());
            int first = -1;
            int last = -1;
            for (int page = 0; page < 60; ++page) {
                if (pages->pageRect(page).intersects(view)) {
                    first = first < 0 ? page : first;
                    last = page;
                }
            }
            QTRY_VERIFY(!pages->renderedImage(first).isNull() && !pages->renderedImage(last).isNull());
            const QList<int> held = pages->renderedPages();
            for (int page : held)
                QVERIFY2(page >= first - 1 && page <= last + 2, qPrintable(u"page %1 held"_s.arg(page)));
            largest = std::max(largest, int(held.size()));
        }
        // No more than six pages were held rendered at any point while scrolling.
        QVERIFY(largest <= 6);
        bar->setValue(bar->maximum());
        QCOMPARE(reader->text(u"pageIndicator"_s), u"Page 60 of 60"_s);
    }

    // Pages past the first few are measured after the document shows; each then takes its own shape,
    // and the reader stays on the page it was reading.
    void laterPagesTakeTheirOwnShape()
    {
        auto reader = open(file(u"turned.pdf"_s));
        QVERIFY(reader->waitFor(State::Ready));
        auto *pages = reader->pages();
        const auto isTurned = [pages](int page) {
            const QRect rect = pages->pageRect(page);
            return rect.width() > rect.height();
        };
        // The last page is measured only after the document shows, so this waits for that page to
        // turn.
        QTRY_VERIFY(isTurned(149));
        for (const int page : {0, 7, 8, 72, 99})
            QVERIFY2(!isTurned(page), qPrintable(u"page %1"_s.arg(page + 1)));
        for (const int page : {100, 120})
            QVERIFY2(isTurned(page), qPrintable(u"page %1"_s.arg(page + 1)));
        // Remeasuring later pages must not move the reader off page 1.
        QCOMPARE(reader->text(u"pageIndicator"_s), u"Page 1 of 150"_s);
        QTRY_VERIFY(!pages->renderedImage(0).isNull());
    }
};

// A custom main lets the scale factor be set before QApplication reads it, which changes the
// device pixel ratio in the sharpness and pixel checks.
int main(int argc, char **argv)
{
#ifdef VELNOR_TEST_SCALE_FACTOR
    qputenv("QT_SCALE_FACTOR", VELNOR_TEST_SCALE_FACTOR);
#endif
    QApplication app(argc, argv);
    TestPdfViewer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pdf_viewer.moc"
