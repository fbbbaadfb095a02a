// The notes page over 10,000 `content` documents on the embedded local service: keystroke to painted
// grid beside the page's two reads on their own, the longest stall of the UI thread while the reads
// run (beside the bare reads', and beside an idle wait as long), and the page's memory and widgets with 100
// and with 10,000 documents. Every figure ends in one line "bench-catalogue: <measure> <value> <unit>; floor
// <value>; ratio <r> (goal <g>)".
#include "RedirectedPages/NotesPage.h"
#include "RedirectedPages/result_area.h"
#include "await_sync.h"
#include "bench_figures.h"
#include "cloud_fixture.h"

#include "velnor/toolkit/document_db.h"
#include "velnor/ui/navigator.h"
#include "velnor/ui/search_field.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;
using namespace velnor::app;
using velnor::testing::CloudFixture;

namespace {

constexpr int ManyNotes = 10000;
constexpr int FewNotes = 100;
constexpr int Keystrokes = 21;
constexpr double FrameMs = 16.7;
const QString Dept = u"Bench Department"_s;

// Subject "many" with 10,000 notes and subject "few" with 100.
QJsonObject catalogue()
{
    QJsonObject documents{{u"notes/d1"_s, QJsonObject{{u"department"_s, Dept}}}};
    const QStringList kinds{u"pdf"_s, u"ppt"_s, u"doc"_s};
    for (const auto &[subject, count] : {std::pair{u"many"_s, ManyNotes}, std::pair{u"few"_s, FewNotes}}) {
        documents.insert(u"notes/d1/subjects/"_s + subject, QJsonObject{{u"subject"_s, subject}});
        for (int i = 0; i < count; ++i) {
            documents.insert(
                u"notes/d1/subjects/%1/content/n%2"_s.arg(subject).arg(i, 5, 10, QLatin1Char('0')),
                QJsonObject{{u"content"_s, u"Lecture %1 notes"_s.arg(i)},
                            {u"type"_s, kinds.at(i % kinds.size())},
                            {u"fileURL"_s, u"https://example.org/notes/%1.pdf"_s.arg(i)},
                            {u"uploadedDate"_s, QJsonObject{{u"$timestamp"_s, u"2024-07-09T08:05:00Z"_s}}}});
        }
    }
    return documents;
}

using velnor::bench::heapInUse;
using velnor::bench::median;

QString figure(const QString &measure, double value, double floor, const QString &unit, double goal)
{
    return velnor::bench::figure(u"bench-catalogue"_s, measure, value, unit, floor, QString::number(goal));
}

// The longest time the UI thread went without turning its event loop between start() and stopMs():
// what the spinner would freeze for.
class StallMeter final
{
public:
    explicit StallMeter(int intervalMs = 1)
    {
        m_tick.setInterval(intervalMs);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_tick.start();
    }
    double stopMs()
    {
        m_tick.stop();
        m_longest = std::max(m_longest, m_clock.nsecsElapsed() - m_last);
        return m_longest / 1e6;
    }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// The two reads the page makes, on their own.
velnor::toolkit::QuerySnapshot bareReads(velnor::toolkit::DocumentDb *db, const QString &subject)
{
    const auto notes = db->collection(u"notes"_s);
    const auto departments = awaitSync(notes.where(u"department"_s, Dept).get());
    return awaitSync(notes.doc(departments.docs.first().id)
                         .collection(u"subjects"_s)
                         .doc(subject)
                         .collection(u"content"_s)
                         .get());
}

// Runs the event loop until the page shows the outcome of its latest reads.
void waitForResult(NotesPage *page)
{
    ResultArea *area = page->resultArea();
    if (area->showing() != ResultArea::Showing::Spinner)
        return;
    QEventLoop loop;
    QObject::connect(area, &ResultArea::showingChanged, &loop, [&] {
        if (area->showing() != ResultArea::Showing::Spinner)
            loop.quit();
    });
    loop.exec();
}

NotesPage *openPage(velnor::ui::Navigator *navigator, const AppServices &services, const QString &subject)
{
    navigator->push(velnor::ui::Route::page(
        [services, subject] { return new NotesPage(services, subject, Dept, subject); }));
    auto *page = qobject_cast<NotesPage *>(navigator->topPage());
    waitForResult(page);
    (void)QTest::qWaitFor([navigator] { return !navigator->isTransitioning(); });
    page->repaint();
    return page;
}

// Turns the event loop with nothing else to do for as long as a read took.
void idleFor(double ms)
{
    QEventLoop loop;
    QTimer::singleShot(int(std::lround(ms)), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void closePage(velnor::ui::Navigator *navigator)
{
    navigator->pop();
    (void)QTest::qWaitFor([navigator] { return navigator->depth() == 1 && !navigator->isTransitioning(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct PageMemory
{
    qint64 documentsHeap = 0; // the documents as read
    qint64 pageHeap = 0;      // the open page, its documents included
    int widgets = 0;
};

PageMemory measurePage(velnor::ui::Navigator *navigator, const AppServices &services, const QString &subject)
{
    PageMemory memory;
    malloc_trim(0);
    qint64 before = heapInUse();
    {
        const velnor::toolkit::QuerySnapshot documents = bareReads(services.db, subject);
        memory.documentsHeap = heapInUse() - before;
    }
    malloc_trim(0);
    before = heapInUse();
    NotesPage *page = openPage(navigator, services, subject);
    memory.pageHeap = heapInUse() - before;
    memory.widgets = int(page->findChildren<QWidget *>().size());
    closePage(navigator);
    return memory;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    CloudFixture cloud;
    if (!cloud.importDocuments(catalogue()) || !cloud.start(CloudFixture::Project::Fresh) ||
        !cloud.signInStudent(u"bench@example.org"_s)) {
        out << "bench-catalogue: the local service could not be set up\n";
        return 1;
    }
    const AppServices services = cloud.services();

    velnor::ui::Navigator navigator;
    navigator.resize(1280, 720);
    navigator.push(velnor::ui::Route::page([] { return new QWidget; }));
    navigator.show();
    if (!QTest::qWaitForWindowExposed(&navigator)) {
        out << "bench-catalogue: the window was never exposed\n";
        return 1;
    }

    // Memory first, after one page has warmed up fonts, styles and caches.
    measurePage(&navigator, services, u"few"_s);
    const PageMemory few = measurePage(&navigator, services, u"few"_s);
    const PageMemory many = measurePage(&navigator, services, u"many"_s);

    NotesPage *page = openPage(&navigator, services, u"many"_s);
    QWidget *editor = page->searchField()->editor();
    editor->setFocus();
    StallMeter stall;
    std::vector<double> reads;
    std::vector<double> keystrokes;
    std::vector<double> readStalls;
    std::vector<double> pageStalls;
    // A spinner frame's worth of ticks: the longest gap between them while a read runs, beside the same
    // during an idle wait as long as that read.
    StallMeter frameStall(4);
    std::vector<double> readFrameStalls;
    std::vector<double> idleFrameStalls;
    // Alternately: the two reads on their own, and a keystroke (type "1", erase it) to the painted grid.
    for (int i = 0; i < Keystrokes; ++i) {
        QElapsedTimer timer;
        stall.start();
        timer.start();
        bareReads(services.db, u"many"_s);
        reads.push_back(timer.nsecsElapsed() / 1e6);
        readStalls.push_back(stall.stopMs());

        stall.start();
        timer.start();
        QTest::keyClick(editor, i % 2 == 0 ? Qt::Key_1 : Qt::Key_Backspace);
        waitForResult(page);
        page->repaint();
        keystrokes.push_back(timer.nsecsElapsed() / 1e6);
        pageStalls.push_back(stall.stopMs());

        frameStall.start();
        timer.start();
        velnor::toolkit::QuerySnapshot read = bareReads(services.db, u"many"_s);
        const double readMs = timer.nsecsElapsed() / 1e6;
        readFrameStalls.push_back(frameStall.stopMs());
        read = {}; // the read is over: dropping its documents is the caller's work
        frameStall.start();
        idleFor(readMs);
        idleFrameStalls.push_back(frameStall.stopMs());
    }

    out << u"notes page, %1 documents on the embedded local service, window 1280x720, offscreen\n"_s.arg(
        ManyNotes);
    // The page may add at most twice the reads' own time: three times the reads in all.
    out << figure(u"keystroke to painted grid (both reads), median"_s, median(keystrokes), median(reads),
                  u"ms"_s, 3);
    // The spinner turns while the reads run: the UI thread stalls no longer than for the bare reads.
    out << figure(u"longest UI-thread stall during a keystroke's reads, median"_s, median(pageStalls),
                  median(readStalls), u"ms"_s, 2);
    out << u"  (one 60 Hz frame is 16.7 ms)\n"_s;
    // The goal: a read stalls the UI thread no more than one frame beyond what an idle loop shows.
    const double idleStall = median(idleFrameStalls);
    out << figure(u"ui stall"_s, median(readFrameStalls), idleStall, u"ms"_s,
                  std::round((idleStall + FrameMs) / idleStall * 100) / 100);
    out << u"  (longest gap between 4 ms ticks during a read of %1 documents, median of %2; floor: an idle wait as long; goal: the floor plus one frame)\n"_s
               .arg(ManyNotes)
               .arg(Keystrokes);
    const auto kib = [](qint64 bytes) { return bytes / 1024.0; };
    // The page grows with its documents by no more than their own data: its widgets are those in view.
    out << figure(u"page memory growth from %1 to %2 documents"_s.arg(FewNotes).arg(ManyNotes),
                  kib(many.pageHeap - few.pageHeap), kib(many.documentsHeap - few.documentsHeap), u"KiB"_s,
                  1.2);
    out << figure(u"page widgets, %1 documents"_s.arg(ManyNotes), many.widgets, few.widgets, u"widgets"_s, 1);
    out.flush();
    return 0;
}
