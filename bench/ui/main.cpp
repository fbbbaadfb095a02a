// Keystroke-to-frame time of the see-all grid's search field with many department cards, and the
// memory of the page with few and with many cards, each beside its floor measured in the same run.
#include "RedirectedPages/SeeAllPage.h"
#include "carousel_bench.h"
#include "department_card.h"

#include "velnor/ui/image_loader.h"
#include "velnor/ui/navigator.h"
#include "velnor/ui/search_field.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTextStream>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;
using namespace velnor::app;

namespace {

constexpr int ManyCards = 10000;
constexpr int FewCards = 100;
constexpr int Keystrokes = 61;

qint64 residentBytes()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

qint64 heapInUse()
{
    return qint64(mallinfo2().uordblks);
}

SharedCardList departmentCards(int count)
{
    static const QStringList words{u"Computer"_s, u"Mechanical"_s, u"Civil"_s,      u"Electrical"_s,
                                   u"Chemical"_s, u"Aerospace"_s,  u"Biomedical"_s, u"Marine"_s};
    auto cards = std::make_shared<CardList>();
    cards->reserve(count);
    for (int i = 0; i < count; ++i) {
        cards->append(std::make_shared<DepartmentCard>(
            QString(),
            u"%1 Engineering %2"_s.arg(words.at(i % words.size())).arg(i, 5, 10, QLatin1Char('0'))));
    }
    return cards;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double toMs(qint64 ns)
{
    return ns / 1e6;
}

// One frame of the page that fills the window, painted now.
qint64 paintFrame(QWidget *page)
{
    QElapsedTimer timer;
    timer.start();
    page->repaint();
    return timer.nsecsElapsed();
}

struct PageMemory
{
    qint64 cardsHeap = 0; // the card objects themselves
    qint64 pageHeap = 0;  // the page on top of them
    qint64 pageResident = 0;
};

PageMemory measurePage(velnor::ui::Navigator *navigator, const AppServices &services, int count)
{
    PageMemory memory;
    malloc_trim(0);
    const qint64 heapBefore = heapInUse();
    SharedCardList cards = departmentCards(count);
    memory.cardsHeap = heapInUse() - heapBefore;

    const qint64 heapBeforePage = heapInUse();
    const qint64 residentBeforePage = residentBytes();
    navigator->push(velnor::ui::Route::page([services, cards] { return new SeeAllPage(services, cards); }));
    (void)QTest::qWaitFor([navigator] { return !navigator->isTransitioning(); });
    paintFrame(navigator->topPage());
    memory.pageHeap = heapInUse() - heapBeforePage;
    memory.pageResident = residentBytes() - residentBeforePage;

    navigator->pop();
    (void)QTest::qWaitFor([navigator] { return navigator->depth() == 1 && !navigator->isTransitioning(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return memory;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    velnor::ui::ImageLoader images;
    AppServices services;
    services.images = &images;

    velnor::ui::Navigator navigator;
    navigator.resize(1280, 720);
    navigator.push(velnor::ui::Route::page([] { return new QWidget; }));
    navigator.show();
    if (!QTest::qWaitForWindowExposed(&navigator)) {
        out << "the window was never exposed\n";
        return 1;
    }

    // Memory first, while the heap is quiet, after one page has warmed up fonts, styles and caches.
    measurePage(&navigator, services, FewCards);
    const PageMemory few = measurePage(&navigator, services, FewCards);
    const PageMemory many = measurePage(&navigator, services, ManyCards);

    SharedCardList cards = departmentCards(ManyCards);
    navigator.push(velnor::ui::Route::page([services, cards] { return new SeeAllPage(services, cards); }));
    (void)QTest::qWaitFor([&navigator] { return !navigator.isTransitioning(); });
    auto *page = qobject_cast<SeeAllPage *>(navigator.topPage());
    QWidget *editor = page->searchField()->editor();
    editor->setFocus();
    for (int i = 0; i < 5; ++i)
        paintFrame(page);

    std::vector<double> floor;
    std::vector<double> keystroke;
    // Type a query that narrows the grid step by step, then erase it, and again.
    const QString query = u"mech 01"_s;
    int position = 0;
    bool typing = true;
    for (int i = 0; i < Keystrokes; ++i) {
        floor.push_back(toMs(paintFrame(page)));
        QElapsedTimer timer;
        timer.start();
        if (typing)
            QTest::keyClick(editor, query.at(position).toLatin1());
        else
            QTest::keyClick(editor, Qt::Key_Backspace);
        page->repaint();
        keystroke.push_back(toMs(timer.nsecsElapsed()));
        position += typing ? 1 : -1;
        if (position == query.size())
            typing = false;
        else if (position == 0)
            typing = true;
    }

    out << "see-all grid, " << ManyCards << " department cards, window 1280x720, offscreen\n";
    out << u"  keystroke to painted frame: median %1 ms, worst %2 ms (%3 keystrokes)\n"_s
               .arg(median(keystroke), 0, 'f', 2)
               .arg(*std::max_element(keystroke.begin(), keystroke.end()), 0, 'f', 2)
               .arg(Keystrokes);
    out << u"  floor, one unchanged frame:  median %1 ms\n"_s.arg(median(floor), 0, 'f', 2);
    out << u"  goal: within one 60 Hz frame (16.7 ms): %1\n"_s.arg(median(keystroke) <= 16.7 ? u"met"_s
                                                                                             : u"missed"_s);
    const auto kib = [](qint64 bytes) { return QString::number(bytes / 1024.0, 'f', 0) + u" KiB"_s; };
    out << "memory of the see-all page (heap in use / resident growth), beside its cards' own data\n";
    out << u"  %1 cards:   page %2 / %3, cards %4\n"_s.arg(FewCards, 5)
               .arg(kib(few.pageHeap), kib(few.pageResident), kib(few.cardsHeap));
    out << u"  %1 cards: page %2 / %3, cards %4\n"_s.arg(ManyCards, 5)
               .arg(kib(many.pageHeap), kib(many.pageResident), kib(many.cardsHeap));
    out << u"  page growth from %1 to %2 cards: %3 (%4 bytes a card)\n"_s.arg(FewCards)
               .arg(ManyCards)
               .arg(kib(many.pageHeap - few.pageHeap))
               .arg(double(many.pageHeap - few.pageHeap) / (ManyCards - FewCards), 0, 'f', 1);
    out.flush();

    navigator.hide();
    benchCarousel(out);
    return 0;
}
