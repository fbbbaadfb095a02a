// The see-all page with 100,000 department cards: median and 95th percentile time from a keystroke in
// its search field to the painted frame, beside the same keystroke and frame on the same page with no
// cards (the field's edit and the page's paint, nothing to filter or build), interleaved; and the
// page's heap growth from 100 to 10,000 cards beside that of the cards themselves.
#include "see_all_bench.h"

#include "bench_figures.h"

#include "RedirectedPages/SeeAllPage.h"
#include "department_card.h"

#include "velnor/ui/image_loader.h"
#include "velnor/ui/search_field.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace velnor::app;
using velnor::bench::figure;
using velnor::bench::heapFigures;
using velnor::bench::heapInUse;
using velnor::bench::quantile;

namespace {

constexpr int SearchedCards = 100000;
constexpr int ManyCards = 10000;
constexpr int FewCards = 100;
constexpr int Keystrokes = 241;

SharedCardList departmentCards(int count)
{
    static const QStringList words{u"Computer"_s, u"Mechanical"_s, u"Civil"_s,      u"Electrical"_s,
                                   u"Chemical"_s, u"Aerospace"_s,  u"Biomedical"_s, u"Marine"_s};
    auto cards = std::make_shared<CardList>();
    cards->reserve(count);
    for (int i = 0; i < count; ++i) {
        cards->append(std::make_shared<DepartmentCard>(
            QString(),
            u"%1 Engineering %2"_s.arg(words.at(i % words.size())).arg(i, 6, 10, QLatin1Char('0'))));
    }
    return cards;
}

std::unique_ptr<SeeAllPage> openPage(const AppServices &services, SharedCardList cards)
{
    auto page = std::make_unique<SeeAllPage>(services, std::move(cards));
    page->resize(1280, 720);
    page->show();
    if (!QTest::qWaitForWindowExposed(page.get()))
        qFatal("the page was never exposed");
    page->repaint();
    return page;
}

// What the event loop does after a key until the next frame is on screen: the posted layouts and
// update requests (which paint and flush what changed), and the deletion of the cells that left.
void settleAndPaint()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
}

// Heap the open page holds on top of its cards.
qint64 pageHeap(const AppServices &services, const SharedCardList &cards)
{
    malloc_trim(0);
    const qint64 before = heapInUse();
    std::unique_ptr<SeeAllPage> page = openPage(services, cards);
    const qint64 held = heapInUse() - before;
    page.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return held;
}

qint64 cardsHeap(int count)
{
    malloc_trim(0);
    const qint64 before = heapInUse();
    const SharedCardList cards = departmentCards(count);
    return heapInUse() - before;
}

} // namespace

void benchSeeAll(QTextStream &out)
{
    velnor::ui::ImageLoader images;
    AppServices services;
    services.images = &images;

    // Memory first, while the heap is quiet, after one page has warmed up fonts, styles and caches.
    pageHeap(services, departmentCards(FewCards));
    const qint64 fewPage = pageHeap(services, departmentCards(FewCards));
    const qint64 manyPage = pageHeap(services, departmentCards(ManyCards));
    const qint64 fewCards = cardsHeap(FewCards);
    const qint64 manyCards = cardsHeap(ManyCards);

    std::unique_ptr<SeeAllPage> page = openPage(services, departmentCards(SearchedCards));
    std::unique_ptr<SeeAllPage> empty = openPage(services, std::make_shared<const CardList>());
    page->searchField()->editor()->setFocus();
    empty->searchField()->editor()->setFocus();
    const auto keystrokeMs = [](SeeAllPage *on, const QChar key) {
        QWidget *editor = on->searchField()->editor();
        QElapsedTimer timer;
        timer.start();
        if (key.isNull())
            QTest::keyClick(editor, Qt::Key_Backspace);
        else
            QTest::keyClick(editor, key.toLatin1());
        settleAndPaint();
        return timer.nsecsElapsed() / 1e6;
    };

    std::vector<double> floor, keystroke;
    // Type a query that narrows the grid step by step, then erase it, then the next query, and round
    // again; each keystroke on the full page follows the same keystroke on the empty one.
    const QStringList queries{u"civil engineering 01"_s, u"mech 01"_s, u"ing 0001"_s};
    int current = 0;
    int position = 0;
    bool typing = true;
    for (int i = 0; i < Keystrokes; ++i) {
        const QString &query = queries.at(current);
        const QChar key = typing ? query.at(position) : QChar();
        floor.push_back(keystrokeMs(empty.get(), key));
        keystroke.push_back(keystrokeMs(page.get(), key));
        position += typing ? 1 : -1;
        if (position == query.size())
            typing = false;
        else if (position == 0) {
            typing = true;
            current = (current + 1) % queries.size();
        }
    }

    out << u"see-all grid, %1 department cards, window 1280x720, offscreen; %2 keystrokes typing and erasing "
           "\"%3\" in turn\n"_s.arg(SearchedCards)
               .arg(Keystrokes)
               .arg(queries.join(u"\", \""_s));
    out << u"  (floor: the same keystroke and frame on the same page with no cards)\n"_s;
    out << figure(u"bench-ui"_s, u"see-all keystroke to painted frame, median"_s, quantile(keystroke, 0.5),
                  u"ms"_s, quantile(floor, 0.5), u"<= 16 ms"_s);
    out << figure(u"bench-ui"_s, u"see-all keystroke to painted frame, p95"_s, quantile(keystroke, 0.95),
                  u"ms"_s, quantile(floor, 0.95), u"<= 16 ms"_s);
    // The page keeps one lower-cased copy of each name and its index: less than the cards themselves.
    out << heapFigures(u"bench-ui"_s,
                       {u"see-all"_s, FewCards, ManyCards, fewPage, manyPage, fewCards, manyCards},
                       u"<= 1"_s);
    out.flush();
}
