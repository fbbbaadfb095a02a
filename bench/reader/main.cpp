// The PDF viewer on a 300-page document: the time from creating the viewer on its file address to
// its first page painted, beside pdftoppm rendering the same page at the same density, interleaved;
// and the viewer's resident memory after page 1 and after scrolling through every page.
#include "velnor/plugins/pdf_reader.h"
#include "velnor/reader/pdf_viewer.h"
#include "velnor/reader/pdf_viewer_controller.h"
#include "velnor/toolkit/pdf_reader_client.h"

#include "../../toolkit/reader/src/pdf_page_view.h"

#include "bench_figures.h"
#include "ui_engine.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using velnor::reader::PdfViewer;
using velnor::reader::PdfViewerController;

namespace {

constexpr int kPages = 300;
// kRuns is odd, so the median (quantile 0.5: index ceil(5.5) - 1 = 5) is the middle of the 11
// sorted times.
constexpr int kRuns = 11;

bool writeDocument(const QString &path)
{
    // At 72 dpi one unit is one point, so an A4 page is about 595 by 842, and the 495-wide text
    // boxes starting at x = 50 leave about 50 on each side.
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    QFont heading = painter.font();
    heading.setPixelSize(24);
    heading.setBold(true);
    QFont body = painter.font();
    body.setPixelSize(11);
    for (int page = 1; page <= kPages; ++page) {
        // A new page is started only between pages, so the file has exactly kPages pages and no
        // blank one.
        if (page > 1)
            writer.newPage();
        painter.setFont(heading);
        painter.drawText(QRect(50, 50, 495, 40), Qt::AlignLeft, u"Chapter %1"_s.arg(page));
        painter.setFont(body);
        for (int line = 0; line < 50; ++line)
            painter.drawText(
                QRect(50, 110 + line * 13, 495, 13), Qt::AlignLeft,
                u"Line %1 of page %2: the quick brown fox jumps over the lazy dog."_s.arg(line + 1).arg(
                    page));
        painter.fillRect(QRect(400, 40, 120, 60), QColor(0x80, 0x53, 0x06));
    }
    return painter.end();
}

using velnor::bench::median;

double residentMegabytes()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is the resident page count, scaled here by 4096 bytes a page:
    // 25,600 pages give 100 MB. An unreadable file gives 0.
    return fields.value(1).toDouble() * 4096 / (1024.0 * 1024.0);
}

void report(const char *measure, double value, const char *unit, double floor, double goal)
{
    std::printf("%s", qPrintable(velnor::bench::figure(u"bench-reader"_s, QString::fromUtf8(measure), value,
                                                       QString::fromUtf8(unit), floor,
                                                       QString::number(goal, 'f', 2), 1)));
    // Flushing puts each figure out at once, even when stdout is a pipe.
    std::fflush(stdout);
}

struct Viewer
{
    // The controller is declared first, so it is destroyed after the viewer, which was given a raw
    // pointer to it.
    std::unique_ptr<PdfViewerController> controller;
    std::unique_ptr<PdfViewer> viewer;
    velnor::reader::detail::PdfPageView *pages = nullptr;
};

// Creates the viewer and waits for its first page on screen; the time in ms, or -1.
double openViewer(velnor::toolkit::PdfReaderClient *client, const QString &url, Viewer &out)
{
    QElapsedTimer clock;
    // The clock starts before the controller and viewer are built, so their construction counts
    // toward the time.
    clock.start();
    out.controller = std::make_unique<PdfViewerController>(client);
    out.viewer = std::make_unique<PdfViewer>(url, out.controller.get());
    out.pages = out.viewer->pageView();
    bool painted = false;
    // Connected before show() so the first paint cannot be missed; the flag latches once page
    // index 0 has painted.
    const QMetaObject::Connection watch =
        QObject::connect(out.pages, &velnor::reader::detail::PdfPageView::pagePainted, out.pages,
                         [&painted](int page) { painted = painted || page == 0; });
    out.viewer->resize(820, 1000);
    out.viewer->show();
    const bool shown = QTest::qWaitFor([&] { return painted; }, 30000);
    const double elapsed = double(clock.nsecsElapsed()) / 1e6;
    // Disconnected because the lambda holds a reference to the local flag, while the page view
    // lives on in out.
    QObject::disconnect(watch);
    return shown ? elapsed : -1;
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double runPdftoppm(const QString &pdf, const QString &outPrefix)
{
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    // Only page 1 (-f 1 -l 1) is rendered, at 96 dpi, the density named in the printed heading;
    // the time includes starting the process.
    process.start(u"pdftoppm"_s, {u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-r"_s, u"96"_s, pdf, outPrefix});
    // A timeout after 30 s or a nonzero exit gives -1, which main treats as a failed run.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return -1;
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"book.pdf"_s);
    if (!writeDocument(pdf)) {
        std::fprintf(stderr, "bench-reader: could not write the document\n");
        return 1;
    }
    const QString url = QUrl::fromLocalFile(pdf).toString();

    UiEngineRef engine = UiEngineCreate(nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    UiEngineRunHeadless(engine);
    PdfReaderPluginRegisterWithRegistrar(UiEngineRegistrarFor(engine, "PdfReaderPlugin"));
    velnor::toolkit::PdfReaderClient client(UiEngineAppMessenger(engine));

    // One run of each first, unmeasured: caches and fonts warm for both.
    {
        Viewer warm;
        openViewer(&client, url, warm);
    }
    runPdftoppm(pdf, dir.filePath(u"warm"_s));

    std::vector<double> viewer;
    std::vector<double> poppler;
    // Each run opens a viewer and then runs pdftoppm, so any drift in machine load falls on both
    // series alike.
    for (int run = 0; run < kRuns; ++run) {
        Viewer one;
        const double shown = openViewer(&client, url, one);
        const double rendered = runPdftoppm(pdf, dir.filePath(u"page"_s));
        // A single failed run ends the benchmark with status 1 rather than skewing the medians.
        if (shown < 0 || rendered < 0) {
            std::fprintf(stderr, "bench-reader: a run failed (viewer %.1f ms, pdftoppm %.1f ms)\n", shown,
                         rendered);
            return 1;
        }
        viewer.push_back(shown);
        poppler.push_back(rendered);
    }
    std::printf("bench-reader: %d pages, %d runs, first page at 96 dpi\n", kPages, kRuns);
    // The ratio is the viewer's median over pdftoppm's; the goal allows 1.5 times.
    report("first page painted, median", median(viewer), "ms", median(poppler), 1.5);

    // Memory: page 1 on screen, then every page scrolled past.
    Viewer reader;
    openViewer(&client, url, reader);
    settle(200);
    const double afterFirst = residentMegabytes();
    QScrollBar *bar = reader.pages->verticalScrollBar();
    double afterTenth = 0;
    // Stepping by half a page keeps every page passing through the viewport at least once.
    for (int top = 0; top <= bar->maximum(); top += bar->pageStep() / 2) {
        bar->setValue(top);
        const QRect view(0, top, reader.pages->viewport()->width(), reader.pages->viewport()->height());
        int page = 0;
        // Finds the first page whose rectangle meets the visible band, capped at the last index.
        while (page + 1 < kPages && !reader.pages->pageRect(page).intersects(view))
            ++page;
        if (!QTest::qWaitFor([&] { return !reader.pages->renderedImage(page).isNull(); }, 10000))
            std::fprintf(stderr, "bench-reader: page %d was not rendered\n", page + 1);
        // Taken once, on the first step whose page index reaches 30 (kPages / 10).
        if (afterTenth == 0 && page >= kPages / 10) {
            settle(200);
            afterTenth = residentMegabytes();
        }
    }
    bar->setValue(bar->maximum());
    settle(200);
    const double afterAll = residentMegabytes();
    // The cache fills up to its bound over the first few pages; after that nothing may grow.
    report("resident memory after all 300 pages", afterAll, "MB", afterFirst, 1.5);
    report("resident memory after all 300 pages, against after the first 30", afterAll, "MB", afterTenth,
           1.1);

    // Resetting destroys the viewer and its controller before the engine is destroyed.
    reader = Viewer{};
    UiEngineDestroy(engine);
    return 0;
}
