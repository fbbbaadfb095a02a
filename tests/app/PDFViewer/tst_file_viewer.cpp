/*
 * A Qt Test suite that drives FileViewerPage inside a Navigator. Each test pushes a page for a
 * file URL, the placeholder "#" or a route on a local HTTP server, waits for the viewer's
 * controller to reach Ready or Failed, and then checks what the page shows, what it logs to the
 * console or what it leaves behind. initTestCase builds the shared fixtures once: two generated
 * PDFs, a stalling HTTP route, an engine with the PDF reader plugin registered, and a client that
 * every page receives through m_services. init and cleanup give each test a fresh, shown Navigator
 * with a blank base page, so a pop always has a page to return to. TMPDIR points at m_tmp, so
 * leftovers() can see the plugin's temporary files, and cleanupTestCase requires that folder to be
 * empty.
 */
#include "console_capture.h"
#include "pdf_fixtures.h"
#include "screen_frame.h"
#include "test_engine.h"
#include "test_http_server.h"

#include "PDFViewer/fileViewer.h"

#include <velnor/localcloud/service.h>
#include <velnor/plugins/pdf_reader.h>
#include <velnor/reader/pdf_viewer.h>
#include <velnor/reader/pdf_viewer_controller.h>
#include <velnor/toolkit/pdf_reader_client.h>
#include <velnor/ui/app_bar.h>
#include <velnor/ui/back_button.h>
#include <velnor/ui/navigator.h>
#include <velnor/ui/route.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPdfDocument>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using velnor::app::FileViewerPage;
using velnor::reader::PdfViewer;
using velnor::reader::PdfViewerController;
using velnor::ui::Navigator;

namespace {

// One key going down or up.
struct KeyStep
{
    Qt::Key key;
    // True sends a press and false a release; keyLog replays the steps in list order, so a list
    // can hold one key down while another goes down.
    bool down;
};

} // namespace

// Lets QList<KeyStep> travel as a data column through addColumn and QFETCH; it is paired with the
// qRegisterMetaType call in initTestCase.
Q_DECLARE_METATYPE(QList<KeyStep>)

class TestFileViewer final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp; // the system's temporary folder for the plugin
    // Holds notes.pdf and long.pdf, written once in initTestCase and opened through file URLs.
    QTemporaryDir m_files;
    // Serves /stalled.pdf for the mid-download pop test; its openConnections() must drop back to
    // zero after the pop.
    velnor::testing::TestHttpServer m_server;
    std::unique_ptr<velnor::testing::TestEngine> m_engine;
    // Built on the engine's messenger, so cleanupTestCase resets it before the engine.
    std::unique_ptr<velnor::toolkit::PdfReaderClient> m_client;
    // Handed to every FileViewerPage; its pdfReader points at m_client.
    velnor::app::AppServices m_services;
    // Recreated in init and destroyed in cleanup, so no page outlives its test.
    std::unique_ptr<Navigator> m_navigator;

    // Every entry in m_tmp except . and ..; an empty list means the plugin removed all of its
    // temporary files.
    QStringList leftovers() const
    {
        return QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    // Waits for the push transition with QTest's default timeout, and returns nullptr if the
    // transition does not end or if the top page is not a FileViewerPage.
    FileViewerPage *push(const QString &url)
    {
        m_navigator->push(
            velnor::ui::Route::page([this, url] { return new FileViewerPage(url, m_services); }));
        if (!QTest::qWaitFor([this] { return !m_navigator->isTransitioning(); }))
            return nullptr;
        return qobject_cast<FileViewerPage *>(m_navigator->topPage());
    }

    void popAndWait(FileViewerPage *page)
    {
        // The QPointer turns null only when the page is deleted, so the wait below covers the
        // page's destruction and not just the end of the pop.
        const QPointer<FileViewerPage> guard(page);
        QTest::mouseClick(page->findChild<velnor::ui::BackButton *>(), Qt::LeftButton);
        QTRY_VERIFY(guard.isNull());
    }

    static PdfViewerController *controllerOf(const FileViewerPage *page)
    {
        // Assumes the page holds a PdfViewer, and uses the first one findChild returns.
        return page->findChild<PdfViewer *>()->controller();
    }

    // The viewer's column of pages.
    static QAbstractScrollArea *pagesOf(const FileViewerPage *page)
    {
        return page->findChild<PdfViewer *>()->findChild<QAbstractScrollArea *>();
    }

    static bool waitFor(const FileViewerPage *page, PdfViewerController::State state)
    {
        // Polls the controller's state for up to 20 seconds, which leaves room for slow document
        // loads.
        return QTest::qWaitFor([&] { return controllerOf(page)->state() == state; }, 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<QList<KeyStep>>();
        // Set before the engine is created, so the plugin's temporary files land in m_tmp, where
        // leftovers() can see them.
        qputenv("TMPDIR", m_tmp.path().toUtf8());
        QVERIFY(velnor::testing::writePdf(m_files.filePath(u"notes.pdf"_s), 2));
        QVERIFY(velnor::testing::writePdf(m_files.filePath(u"long.pdf"_s), 12, u"Long"_s));
        QFile pdf(m_files.filePath(u"notes.pdf"_s));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // The 100000 trailing spaces lengthen the body, so a stall at half still leaves the
        // download unfinished after some bytes have arrived.
        m_server.setRoute(u"/stalled.pdf"_s, {200, pdf.readAll() + QByteArray(100000, ' '),
                                              velnor::testing::TestHttpServer::Mode::StallHalf});
        m_engine = std::make_unique<velnor::testing::TestEngine>(
            std::initializer_list<velnor::testing::TestEngine::Registration>{
                {"PdfReaderPlugin", &PdfReaderPluginRegisterWithRegistrar}});
        m_client = std::make_unique<velnor::toolkit::PdfReaderClient>(m_engine->appMessenger());
        m_services.pdfReader = m_client.get();
    }

    void init()
    {
        m_navigator = std::make_unique<Navigator>();
        // A plain base page, so that popping a FileViewerPage returns to something instead of
        // emptying the navigator.
        m_navigator->push(velnor::ui::Route::page([] { return new QWidget; }));
        m_navigator->resize(900, 600);
        m_navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get()));
    }

    // Destroys the navigator with every pushed page and controller before the next test starts.
    void cleanup() { m_navigator.reset(); }

    void cleanupTestCase()
    {
        // Tearing down the client and then the engine must delete every temporary file the plugin
        // made; the check below proves it.
        m_client.reset();
        m_engine.reset();
        QCOMPARE(leftovers(), QStringList());
    }

    // Seeds demo content into a fresh folder and opens each demo PDF in name order. For each, it
    // checks that the first page's text contains the document's Title metadata,
    // whitespace-normalised by simplified(), and that the indicator reads "Page 1 of N". Each page
    // is popped before the next one opens.
    void opensEachDemoDocument()
    {
        QTemporaryDir data;
        velnor::localcloud::Service service(data.path());
        QVERIFY(service.seedDemoContentIfEmpty().has_value());
        const QFileInfoList documents =
            QDir(data.filePath(u"demo"_s)).entryInfoList({u"*.pdf"_s}, QDir::Files, QDir::Name);
        QVERIFY(!documents.isEmpty());
        for (const QFileInfo &document : documents) {
            FileViewerPage *page = push(velnor::testing::fileUrl(document.absoluteFilePath()));
            QVERIFY(waitFor(page, PdfViewerController::State::Ready));
            QPdfDocument *pdf = controllerOf(page)->document();
            const QString title = pdf->metaData(QPdfDocument::MetaDataField::Title).toString();
            QVERIFY2(pdf->getAllText(0).text().simplified().contains(title.simplified()),
                     qPrintable(document.fileName()));
            QCOMPARE(page->findChild<QLabel *>(u"pageIndicator"_s)->text(),
                     u"Page 1 of %1"_s.arg(pdf->pageCount()));
            popAndWait(page);
        }
    }

    // "#" is kept as the page's documentUrl but cannot load, so the controller must reach Failed,
    // show the status title, and leave the app bar on its fallback title.
    void placeholderAddressShowsTheFailure()
    {
        FileViewerPage *page = push(u"#"_s);
        QCOMPARE(page->documentUrl(), u"#"_s);
        QVERIFY(waitFor(page, PdfViewerController::State::Failed));
        auto *title = page->findChild<QLabel *>(u"statusTitle"_s);
        QVERIFY(title->isVisible());
        QCOMPARE(title->text(), u"This document can't be opened"_s);
        QCOMPARE(page->findChild<velnor::ui::AppBar *>()->title(), u"View File"_s);
    }

    void drawsTheTitleBarWithoutTheBorder()
    {
        FileViewerPage *page = push(u"#"_s);
        QVERIFY(page);
        // frameFault returns a description of what it finds wrong with the page's frame, and an
        // empty string when it finds nothing.
        const QString fault = velnor::testing::frameFault(page, false);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // The app bar stands right under the title bar.
        auto *bar = page->findChild<velnor::app::WindowTitleBar *>();
        auto *appBar = page->findChild<velnor::ui::AppBar *>();
        // Both points are mapped into page coordinates: the app bar's top edge must equal the
        // title bar's bottom edge.
        QCOMPARE(appBar->mapTo(page, QPoint(0, 0)).y(), bar->mapTo(page, QPoint(0, bar->height())).y());
    }

    void keyLog_data()
    {
        // When true, the keys go to the focused page column; when false, focus is cleared and the
        // keys go to the navigator.
        QTest::addColumn<bool>("focusInside");
        QTest::addColumn<QList<KeyStep>>("steps");
        QTest::addColumn<QStringList>("lines");
        const QList<KeyStep> holdAThenB{
            {Qt::Key_A, true}, {Qt::Key_B, true}, {Qt::Key_B, false}, {Qt::Key_A, false}};
        const QStringList aThenMany{u"Key pressed: A"_s, u"Multiple keys pressed, ignoring input."_s};
        QTest::newRow("outside: A held, then B") << false << holdAThenB << aThenMany;
        // With focus inside the screen, the key log sees each key through both of its
        // registrations. Holding A and then B therefore gives each of the two lines twice.
        QTest::newRow("inside: each line twice")
            << true << holdAThenB << QStringList{aThenMany[0], aThenMany[0], aThenMany[1], aThenMany[1]};
        // A release alone produces no line.
        QTest::newRow("releases log nothing") << false << QList<KeyStep>{{Qt::Key_A, false}} << QStringList();
        QTest::newRow("space") << false << QList<KeyStep>{{Qt::Key_Space, true}, {Qt::Key_Space, false}}
                               << QStringList{u"Key pressed: Space"_s};
        QTest::newRow("ctrl") << false << QList<KeyStep>{{Qt::Key_Control, true}, {Qt::Key_Control, false}}
                              << QStringList{u"Key pressed: Ctrl"_s};
        QTest::newRow("one after another")
            << false
            << QList<KeyStep>{{Qt::Key_A, true}, {Qt::Key_A, false}, {Qt::Key_B, true}, {Qt::Key_B, false}}
            << QStringList{u"Key pressed: A"_s, u"Key pressed: B"_s};
    }

    void keyLog()
    {
        QFETCH(bool, focusInside);
        QFETCH(QList<KeyStep>, steps);
        QFETCH(QStringList, lines);
        // The console is captured only after the document is Ready, so no log lines from loading
        // reach the comparison.
        FileViewerPage *page = push(velnor::testing::fileUrl(m_files.filePath(u"notes.pdf"_s)));
        QVERIFY(waitFor(page, PdfViewerController::State::Ready));
        QWidget *target = m_navigator.get();
        if (focusInside) {
            QAbstractScrollArea *pages = pagesOf(page);
            pages->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), pages);
            target = pages;
        } else {
            // Clears whatever focus init or the push left behind, so the events really arrive with
            // nothing focused.
            if (QWidget *focus = QApplication::focusWidget())
                focus->clearFocus();
        }
        ConsoleCapture console;
        for (const KeyStep &step : steps) {
            if (step.down)
                QTest::keyPress(target, step.key);
            else
                QTest::keyRelease(target, step.key);
        }
        QCOMPARE(console.lines(), lines);
    }

    // When the reader opens, the document takes the keyboard focus, whether a control of the page
    // below held it or nothing did: the reading keys work without a click first, and the key log,
    // with the focus now inside the screen, sees each key through both its registrations.
    void readingKeysWorkAtOnce_data()
    {
        // True focuses a button on the page below the reader before the reader opens; false clears
        // the focus instead.
        QTest::addColumn<bool>("focusBelow");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("scrolled"); // to the top, the end, down a screen, or unchecked
        // The sign of the zoom change against the fitted zoom: 1 means larger, -1 smaller and 0
        // unchanged.
        QTest::addColumn<int>("zoomed");
        // The key name in the first log line. For End, Home only the first line is checked, so it
        // is End; for Ctrl+plus it is Ctrl, which goes down first.
        QTest::addColumn<QString>("logged");
        for (const bool below : {true, false}) {
            const char *from = below ? "from a control below" : "from nowhere";
            QTest::addRow("%s: Page Down", from)
                << below << QKeySequence(Qt::Key_PageDown) << u"down"_s << 0 << u"PgDown"_s;
            QTest::addRow("%s: End", from) << below << QKeySequence(Qt::Key_End) << u"end"_s << 0 << u"End"_s;
            QTest::addRow("%s: End, Home", from)
                << below << QKeySequence(Qt::Key_End, Qt::Key_Home) << u"top"_s << 0 << u"End"_s;
            QTest::addRow("%s: Ctrl+plus", from)
                << below << QKeySequence(Qt::CTRL | Qt::Key_Plus) << QString() << 1 << u"Ctrl"_s;
            QTest::addRow("%s: Ctrl+minus", from)
                << below << QKeySequence(Qt::CTRL | Qt::Key_Minus) << QString() << -1 << u"Ctrl"_s;
        }
    }

    void readingKeysWorkAtOnce()
    {
        QFETCH(bool, focusBelow);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, scrolled);
        QFETCH(int, zoomed);
        QFETCH(QString, logged);
        auto *below = new QWidget;
        auto *card = new QPushButton(u"Notes"_s, below);
        // The lambda hands over the already built widget, so the test keeps its card button to
        // focus below.
        m_navigator->push(velnor::ui::Route::page([below] { return below; }));
        QTRY_VERIFY(!m_navigator->isTransitioning());
        if (focusBelow) {
            card->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), card);
        } else if (QWidget *focus = QApplication::focusWidget()) {
            focus->clearFocus();
        }

        FileViewerPage *page = push(velnor::testing::fileUrl(m_files.filePath(u"long.pdf"_s)));
        QVERIFY(waitFor(page, PdfViewerController::State::Ready));
        QAbstractScrollArea *pages = pagesOf(page);
        // The document must take the focus from the button below, or from nothing, with no click.
        QTRY_COMPARE(QApplication::focusWidget(), pages);
        // The scroll bar must have room to move, so the long document has to be taller than the
        // viewport before any scroll check means anything.
        QTRY_VERIFY(pages->verticalScrollBar()->maximum() > 0);
        // The zoom right after opening is the baseline for the zoomed column.
        const qreal fitted = controllerOf(page)->zoom();

        ConsoleCapture console;
        // With a null widget, QTest delivers the keys to whatever has the focus, so this checks
        // that the keys reach the pages by focus alone.
        QTest::keySequence(static_cast<QWidget *>(nullptr), keys);
        const int scroll = pages->verticalScrollBar()->value();
        if (scrolled == u"top"_s)
            QCOMPARE(scroll, 0);
        else if (scrolled == u"end"_s)
            QCOMPARE(scroll, pages->verticalScrollBar()->maximum());
        else if (scrolled == u"down"_s)
            QVERIFY(scroll >= pages->viewport()->height() / 2);
        const qreal zoom = controllerOf(page)->zoom();
        // Maps the comparison to -1, 0 or 1: for example, Ctrl+minus from the fitted zoom must
        // give -1.
        QCOMPARE(zoom > fitted ? 1 : zoom < fitted ? -1 : 0, zoomed);
        const QStringList lines = console.lines();
        QVERIFY2(lines.size() >= 2, qPrintable(lines.join(u" | "_s)));
        QCOMPARE(lines[0], u"Key pressed: "_s + logged);
        // The first key is logged twice, once for each registration, because the focus now sits
        // inside the screen.
        QCOMPARE(lines[1], lines[0]);
    }

    // The controller must be destroyed with the popped page, and no key log may survive it: a key
    // sent to the navigator afterwards must print nothing.
    void poppedScreenLogsNothingAndReleasesTheController()
    {
        FileViewerPage *page = push(u"#"_s);
        const QPointer<PdfViewerController> controller = controllerOf(page);
        QVERIFY(controller);
        popAndWait(page);
        QVERIFY(controller.isNull());
        ConsoleCapture console;
        QTest::keyClick(m_navigator.get(), Qt::Key_A);
        QCOMPARE(console.lines(), QStringList());
    }

    void poppingDuringTheDownloadLeavesNothing()
    {
        FileViewerPage *page = push(m_server.url(u"/stalled.pdf"_s));
        // Waits until the download has really started, then expects exactly one temporary entry,
        // which is the partial file.
        QTRY_VERIFY(controllerOf(page)->bytesReceived() > 0);
        QCOMPARE(leftovers().size(), 1);
        popAndWait(page);
        // Popping must delete the partial file and close the server connection.
        QTRY_COMPARE(leftovers(), QStringList());
        QTRY_COMPARE(m_server.openConnections(), 0);
    }

    // A tap that no control takes clears the focus; the pages themselves keep it.
    void tapOutsideControlsClearsTheFocus()
    {
        FileViewerPage *page = push(velnor::testing::fileUrl(m_files.filePath(u"notes.pdf"_s)));
        QVERIFY(waitFor(page, PdfViewerController::State::Ready));
        QAbstractScrollArea *pages = pagesOf(page);
        QTest::mouseClick(pages->viewport(), Qt::LeftButton);
        // A click on the viewport gives the pages the focus.
        QTRY_COMPARE(QApplication::focusWidget(), pages);
        auto *bar = page->findChild<velnor::ui::AppBar *>();
        // The title label is not a control, so clicking it must leave the focus outside the page,
        // or nowhere.
        QTest::mouseClick(bar->titleLabel(), Qt::LeftButton);
        QVERIFY(!QApplication::focusWidget() || !page->isAncestorOf(QApplication::focusWidget()));
    }

    void everyControlHasAnAccessibleName()
    {
        FileViewerPage *page = push(velnor::testing::fileUrl(m_files.filePath(u"notes.pdf"_s)));
        QVERIFY(waitFor(page, PdfViewerController::State::Ready));
        const QList<QWidget *> widgets = page->findChildren<QWidget *>();
        for (QWidget *widget : widgets) {
            // Only visible, focusable widgets are checked; the AppBar is skipped as a whole.
            if (!widget->isVisibleTo(page) || widget->focusPolicy() == Qt::NoFocus ||
                qobject_cast<velnor::ui::AppBar *>(widget))
                continue;
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(accessible);
            // On failure, the message gives the widget's class and object name, so the unnamed
            // control can be found.
            QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(),
                     qPrintable(QString::fromLatin1(widget->metaObject()->className()) + u' ' +
                                widget->objectName()));
        }
    }
};

// QTEST_MAIN creates the QApplication that the widget tests need.
QTEST_MAIN(TestFileViewer)
#include "tst_file_viewer.moc"
