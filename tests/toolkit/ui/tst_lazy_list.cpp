/*
 * Tests LazyList, a vertical list whose cell heights come from an extent callback of index and
 * width and whose cell widgets are built only while they meet the viewport. A Fixture sets heights
 * of 100 for every third index and 40 for the rest, counts builder calls, and checks each index's
 * cellRect against the viewport and the built widget. The tests cover stacking, scrolling,
 * deletion, count changes and heights that depend on width. They also cover Tab and Backtab
 * through every cell with each scrolled into view, a cell label's own palette, and the list's
 * focus policy when empty. flushDeletes delivers deferred deletes before a QPointer is checked.
 */
#include "velnor/ui/lazy_list.h"

#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using velnor::ui::LazyList;

namespace {

// Items 0, 3, 6, ... are 100 high, the others 40, so cells of both sizes meet the viewport's edges.
int mixedExtent(int index, int)
{
    // Each group of three items takes 100+40+40 = 180 pixels, so item 3k starts at 180k.
    return index % 3 == 0 ? 100 : 40;
}

struct Fixture
{
    std::unique_ptr<LazyList> list = std::make_unique<LazyList>();
    int builds = 0;

    // With a 300-high viewport and items at least 40 high, at most 300/40 + 2 = 9 cells can meet
    // it, the bound used below.
    explicit Fixture(int count, QSize size = QSize(400, 300))
    {
        list->setExtent(&mixedExtent);
        list->setBuilder([this](int index) {
            ++builds;
            auto *cell = new QWidget;
            cell->setProperty("index", index);
            return cell;
        });
        list->setCount(count);
        list->resize(size);
        list->show();
    }

    // Every cell in view is built, in its place, and nothing else is.
    void verifyExactlyTheVisibleCells() const
    {
        const QRect viewport = list->viewport()->rect();
        int visible = 0;
        for (int index = 0; index < list->count(); ++index) {
            const bool inView = list->cellRect(index).intersects(viewport);
            QWidget *cell = list->cellWidget(index);
            QVERIFY2(inView == (cell != nullptr), qPrintable(QString::number(index)));
            if (cell) {
                ++visible;
                QCOMPARE(cell->property("index").toInt(), index);
                QCOMPARE(cell->geometry(), list->cellRect(index));
                QVERIFY(cell->isVisible());
            }
        }
        QCOMPARE(list->builtCellCount(), visible);
    }
};

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The cell that has the keyboard focus, or -1.
int focusedCell(const LazyList *list)
{
    // Only built cells are asked, since an index with no widget cannot hold focus.
    for (int i = 0; i < list->count(); ++i) {
        if (list->cellWidget(i) && list->cellWidget(i)->hasFocus())
            return i;
    }
    return -1;
}

// A focused cell is seen: whole when it fits the viewport, from its top when it is taller.
bool isInView(const LazyList *list, int index)
{
    const QRect place = list->cellWidget(index)->geometry();
    const QRect viewport = list->viewport()->rect();
    // A cell taller than the viewport counts as seen when its top sits on the viewport's top.
    return place.height() <= viewport.height() ? viewport.contains(place) : place.top() == 0;
}

} // namespace

class TestLazyList final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cellsStackInOrderWithTheirOwnHeights()
    {
        Fixture f(6);
        QVERIFY(QTest::qWaitForWindowExposed(f.list.get()));
        const int width = f.list->viewport()->width();
        // Heights 100, 40, 40 give tops 0, 100 and 140, so the fourth cell starts at 180.
        QCOMPARE(f.list->cellRect(0), QRect(0, 0, width, 100));
        QCOMPARE(f.list->cellRect(1), QRect(0, 100, width, 40));
        QCOMPARE(f.list->cellRect(3), QRect(0, 180, width, 100));
        // Six items are two groups of 180 pixels.
        QCOMPARE(f.list->contentHeight(), 360);
        f.verifyExactlyTheVisibleCells();
    }

    void buildsOnlyTheCellsInView_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("scrollFraction");
        QTest::newRow("short list, no scrolling") << 3 << 0.0;
        QTest::newRow("long list at its top") << 10000 << 0.0;
        QTest::newRow("long list in its middle") << 10000 << 0.5;
        QTest::newRow("long list at its end") << 10000 << 1.0;
        // 3333 groups of 180 plus the last item's 100 make 600040 pixels; minus a 300-high
        // viewport that is the maximum, so this fraction scrolls to 180, putting item 3's top on
        // the viewport's top.
        QTest::newRow("cell edge on the viewport's top") << 10000 << 180.0 / (10000 / 3 * 180 + 100 - 300);
    }

    void buildsOnlyTheCellsInView()
    {
        QFETCH(int, count);
        QFETCH(double, scrollFraction);
        Fixture f(count);
        QVERIFY(QTest::qWaitForWindowExposed(f.list.get()));
        QScrollBar *bar = f.list->verticalScrollBar();
        // The bar shows only when the content overflows, which 3 items (180 pixels) do not.
        QCOMPARE(bar->isVisible(), f.list->contentHeight() > f.list->viewport()->height());
        bar->setValue(qRound(bar->maximum() * scrollFraction));
        flushDeletes();
        f.verifyExactlyTheVisibleCells();
        // However long the list, only a screenful of cells is ever alive.
        QVERIFY(f.list->builtCellCount() <= 300 / 40 + 2);
        if (scrollFraction == 1.0)
            QVERIFY(f.list->cellWidget(count - 1));
    }

    void cellsLeavingTheViewAreDeleted()
    {
        Fixture f(1000);
        QVERIFY(QTest::qWaitForWindowExposed(f.list.get()));
        QPointer<QWidget> first = f.list->cellWidget(0);
        QVERIFY(first);
        // Value 1000 is far past item 0's 100 pixels, so it leaves the view.
        f.list->verticalScrollBar()->setValue(1000);
        flushDeletes();
        QVERIFY(!first);
        f.verifyExactlyTheVisibleCells();
    }

    void newCountBuildsEveryCellAnew()
    {
        Fixture f(10);
        QVERIFY(QTest::qWaitForWindowExposed(f.list.get()));
        QPointer<QWidget> before = f.list->cellWidget(0);
        // Shrinking to 2 items (140 pixels, no scrolling) must delete the old widget at index 0
        // even though that index remains, and build both cells anew.
        f.list->setCount(2);
        flushDeletes();
        QVERIFY(!before);
        QCOMPARE(f.list->builtCellCount(), 2);
        QVERIFY(!f.list->verticalScrollBar()->isVisible());
        f.list->setCount(0);
        QCOMPARE(f.list->builtCellCount(), 0);
        QCOMPARE(f.list->contentHeight(), 0);
    }

    void heightsFollowTheWidth()
    {
        // An item as high as a text that wraps in the width: narrower means taller.
        LazyList list;
        // Heights shrink as the width grows: about 50 at 400 wide, about 100 at 200 wide, so a
        // resize moves cell 1.
        list.setExtent([](int, int width) { return 20000 / qMax(1, width); });
        list.setBuilder([](int) { return new QWidget; });
        list.setCount(5);
        list.resize(400, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.cellRect(1).top(), 20000 / list.viewport()->width());
        list.resize(200, 300);
        // QTRY_COMPARE retries until the relayout after the resize has taken place.
        QTRY_COMPARE(list.cellRect(1).top(), 20000 / list.viewport()->width());
        // The built cell must be moved to its new rect, not left at the old one.
        QCOMPARE(list.cellWidget(1)->geometry(), list.cellRect(1));
    }

    // Tab goes through every cell in index order between the controls around the list, each built
    // and scrolled into view as it comes; Backtab comes back the same way. The list is no stop.
    void tabVisitsEveryCellInOrder_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("tallEvery"); // every n-th cell is 400 high, taller than the view
        QTest::newRow("long list, mixed heights") << 500 << 0;
        // With tallEvery 4, indexes 3, 7 and 11 are 400 high, taller than the 300-high view.
        QTest::newRow("cells taller than the view among short ones") << 12 << 4;
        QTest::newRow("one cell") << 1 << 0;
    }

    void tabVisitsEveryCellInOrder()
    {
        QFETCH(int, count);
        QFETCH(int, tallEvery);
        QWidget page;
        page.resize(400, 400);
        auto *before = new QPushButton(QStringLiteral("before"), &page);
        auto *list = new LazyList(&page);
        auto *after = new QPushButton(QStringLiteral("after"), &page);
        // Tab order follows creation order by default: before, then the list's cells, then after.
        list->setGeometry(0, 40, 400, 300);
        after->move(0, 350);
        list->setExtent([tallEvery](int index, int width) {
            return tallEvery > 0 && index % tallEvery == tallEvery - 1 ? 400 : mixedExtent(index, width);
        });
        // Push buttons take tab focus, so each cell is a tab stop.
        list->setBuilder([](int index) { return new QPushButton(QString::number(index)); });
        list->setCount(count);
        page.show();
        // Key clicks go to the focus widget, which needs an active window.
        QApplication::setActiveWindow(&page);
        QVERIFY(QTest::qWaitForWindowActive(&page));

        before->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < count; ++i) {
            // Each Tab starts from the current focus widget; the next cell may only be built in
            // response to this key.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(focusedCell(list), i);
            QVERIFY2(isInView(list, i), qPrintable(QString::number(i)));
        }
        // After the last cell, Tab leaves the list for the after button; the list is no stop of
        // its own.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(after->hasFocus());
        for (int i = count - 1; i >= 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QCOMPARE(focusedCell(list), i);
            QVERIFY2(isInView(list, i), qPrintable(QString::number(i)));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(before->hasFocus());
        flushDeletes();
        // After visiting every cell, only a screenful must remain built.
        QVERIFY(list->builtCellCount() <= 300 / 40 + 2);
    }

    // A cell's label paints in its own text colour, not in the scroll area's.
    void cellTextsKeepTheirColour()
    {
        LazyList list;
        list.setItemHeight(40);
        list.setBuilder([](int) {
            // The label sets its own WindowText colour, which the check looks for in the grabbed
            // image.
            auto *label = new QLabel(u"\u2588\u2588\u2588\u2588"_s);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, QColor::fromRgb(0x9E9E9E));
            label->setPalette(palette);
            return label;
        });
        list.setCount(1);
        list.resize(200, 100);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QImage image = list.cellWidget(0)->grab().toImage();
        QMap<QRgb, int> painted;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                ++painted[image.pixel(x, y)];
        }
        // More than 50 pixels must be in the label's own colour.
        QVERIFY2(painted.value(0xFF9E9E9E) > 50, qPrintable(QString::number(painted.value(0xFF000000))));
    }

    void emptyListIsNoTabStop()
    {
        Fixture f(0);
        // While empty the list takes no focus, so Tab skips it; once it has cells, it takes
        // TabFocus.
        QCOMPARE(f.list->focusPolicy(), Qt::NoFocus);
        f.list->setCount(2);
        QCOMPARE(f.list->focusPolicy(), Qt::TabFocus);
    }
};

QTEST_MAIN(TestLazyList)
#include "tst_lazy_list.moc"
