/*
 * Tests LazyGrid, a scrolling grid that is expected to build a cell widget through its builder
 * callback only for indexes whose cellRect meets the viewport. A Fixture sets up a seven-column
 * grid, counts builder calls and can supply an item for each index. Its
 * verifyExactlyTheVisibleCells walks every index and compares each cellRect with the viewport and
 * with the built widget's index, geometry, parent and visibility. The tests scroll, resize and
 * change the count. With setKeyOf and setRebinder they check that cells follow their keyed items
 * and that leftover cells are deleted. Deletions are checked through QPointer after flushDeletes
 * delivers the posted deferred deletes.
 */
#include "velnor/ui/lazy_grid.h"

#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <memory>
#include <numeric>

using velnor::ui::LazyGrid;

namespace {

// The see-all page's grid: 7 columns, cells 0.9 as wide as high, 8 apart.
struct Fixture
{
    std::unique_ptr<LazyGrid> grid = std::make_unique<LazyGrid>();
    // Incremented on each builder call; tests reset it to 0 before an action and compare it with
    // builtCellCount or with a bound, so it counts only the cells made by that action.
    int builds = 0;
    // Empty unless a test fills it; the builder stores items.value(index, -1), so every cell of an
    // unkeyed grid carries item -1.
    QList<int> items; // the item behind each index, when the cells are keyed

    // The default 700x600 size shows at most 7 rows of 7 cells, the 49 that the build-count checks
    // allow.
    explicit Fixture(int count, QSize size = QSize(700, 600))
    {
        grid->setColumns(7);
        grid->setAspectRatio(0.9);
        grid->setSpacing(8, 8);
        // Each new cell is tagged with its index and its item, so later checks can tell which
        // index or item a widget was made or re-pointed for.
        grid->setBuilder([this](int index) {
            ++builds;
            auto *cell = new QWidget;
            cell->setProperty("index", index);
            cell->setProperty("item", items.value(index, -1));
            return cell;
        });
        grid->setCount(count);
        grid->resize(size);
        grid->show();
    }

    // cellRect is in viewport coordinates (cell 0 sits at 0,0 and the last cell's bottom lies
    // inside the viewport after scrolling), so visibility is tested against this rect, not the
    // grid's.
    QRect viewport() const { return grid->viewport()->rect(); }

    // Every cell in view is built, and nothing else is.
    void verifyExactlyTheVisibleCells() const
    {
        int visible = 0;
        for (int index = 0; index < grid->count(); ++index) {
            const bool inView = grid->cellRect(index).intersects(viewport());
            QWidget *cell = grid->cellWidget(index);
            // The index is the failure message, so a mismatch names the cell.
            QVERIFY2(inView == (cell != nullptr), qPrintable(QString::number(index)));
            if (cell) {
                ++visible;
                QCOMPARE(cell->property("index").toInt(), index);
                // Geometry must equal cellRect exactly, so a built cell must be moved whenever the
                // scroll offset changes.
                QCOMPARE(cell->geometry(), grid->cellRect(index));
                QCOMPARE(cell->parentWidget(), grid->viewport());
                QVERIFY(cell->isVisible());
            }
        }
        // The count of cells found at valid indexes must match builtCellCount, so no built cell
        // may exist outside them.
        QCOMPARE(grid->builtCellCount(), visible);
    }
};

void flushDeletes()
{
    // A widget the grid drops may still exist until its deferred delete event is delivered here,
    // so QPointer checks only follow this call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestLazyGrid final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildsOnlyTheVisibleCells()
    {
        Fixture f(10000);
        QVERIFY(QTest::qWaitForWindowExposed(f.grid.get()));
        f.verifyExactlyTheVisibleCells();
        QCOMPARE(f.builds, f.grid->builtCellCount());
        QVERIFY(f.builds > 0);
        QVERIFY(f.builds <= 7 * 7);
        // 10000 cells are far more than one screen, so the scroll bar must show.
        QVERIFY(f.grid->verticalScrollBar()->isVisible());
    }

    void cellGeometry()
    {
        Fixture f(10000);
        const int width = f.viewport().width();
        const QRect first = f.grid->cellRect(0);
        const QRect second = f.grid->cellRect(1);
        const QRect last = f.grid->cellRect(6);
        const QRect below = f.grid->cellRect(7);
        QCOMPARE(first.topLeft(), QPoint(0, 0));
        // Seven cells and six 8-pixel gaps must span the viewport width; one pixel of slack allows
        // for rounding when the width does not divide evenly.
        QVERIFY(qAbs(last.right() + 1 - width) <= 1);
        // The second cell's left edge minus the first's exclusive right edge must be the 8-pixel
        // horizontal spacing, within a pixel; the next check does the same vertically.
        QVERIFY(qAbs(second.left() - first.right() - 1 - 8) <= 1);
        QVERIFY(qAbs(below.top() - first.bottom() - 1 - 8) <= 1);
        // Width over height must be within 0.02 of 0.9, which leaves room for integer rounding of
        // the height.
        QVERIFY(qAbs(first.width() / qreal(first.height()) - 0.9) < 0.02);
    }

    void scrollingBuildsAndDropsCells()
    {
        Fixture f(10000);
        QVERIFY(QTest::qWaitForWindowExposed(f.grid.get()));
        QPointer<QWidget> firstCell = f.grid->cellWidget(0);
        QVERIFY(firstCell);
        const int before = f.builds;

        QScrollBar *bar = f.grid->verticalScrollBar();
        bar->setValue(bar->maximum());
        f.verifyExactlyTheVisibleCells();
        QVERIFY(f.grid->cellWidget(9999));
        // The last row's bottom must be inside the viewport at the maximum value, so the content
        // must end at the last row.
        QVERIFY(f.grid->cellRect(9999).bottom() < f.viewport().height());
        // Every cell in view at the far end must have been built by this scroll, because none of
        // the first screenful can be in view there.
        QCOMPARE(f.builds - before, f.grid->builtCellCount());
        flushDeletes();
        // The first cell, long out of view, must be deleted, not just hidden.
        QVERIFY(firstCell.isNull());

        // A small step builds only the row that comes into view.
        bar->setValue(bar->maximum() / 2);
        const int middle = f.builds;
        // Thirty pixels is less than one row pitch (about 100 high plus 8), so at most one new row
        // of 7 can come into view.
        bar->setValue(bar->value() + 30);
        f.verifyExactlyTheVisibleCells();
        QVERIFY(f.builds - middle <= 7);
    }

    // Each row starts from 10000 cells scrolled a third of the way down and then sets this count.
    // scrollBar is whether the new content overflows: 14 cells make two rows, which fit in 600.
    void setCountRebuildsOnlyWhatIsInView_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("scrollBar");
        QTest::addRow("a few") << 3 << false;
        QTest::addRow("none") << 0 << false;
        QTest::addRow("one screenful") << 14 << false;
        QTest::addRow("many") << 10000 << true;
    }

    void setCountRebuildsOnlyWhatIsInView()
    {
        QFETCH(int, count);
        QFETCH(bool, scrollBar);
        Fixture f(10000);
        QVERIFY(QTest::qWaitForWindowExposed(f.grid.get()));
        QScrollBar *bar = f.grid->verticalScrollBar();
        bar->setValue(bar->maximum() / 3);
        QPointer<QWidget> oldCell = f.grid->cellWidget(f.grid->cellWidget(0) ? 0 : bar->value() / 100 * 7);

        // A filter changed what every index stands for: the cells are made anew.
        f.builds = 0;
        // Even a count of 10000 again must rebuild: afterwards builds equals builtCellCount, so no
        // old widget is reused.
        f.grid->setCount(count);
        QCOMPARE(f.grid->count(), count);
        f.verifyExactlyTheVisibleCells();
        QCOMPARE(f.builds, f.grid->builtCellCount());
        QCOMPARE(f.grid->verticalScrollBar()->isVisible(), scrollBar);
        // The old value, a third of the old maximum, must be clamped to the shorter content.
        QVERIFY(bar->value() <= bar->maximum());
        if (count <= 14)
            QCOMPARE(f.grid->builtCellCount(), count);
        flushDeletes();
        QVERIFY(oldCell.isNull());
    }

    void resizeAddsCellsThatComeIntoView()
    {
        // 300 high shows few rows; growing to 900 must build the rows that come into view without
        // any scrolling.
        Fixture f(10000, QSize(700, 300));
        QVERIFY(QTest::qWaitForWindowExposed(f.grid.get()));
        const int small = f.grid->builtCellCount();
        f.grid->resize(700, 900);
        f.verifyExactlyTheVisibleCells();
        QVERIFY(f.grid->builtCellCount() > small);
    }

    // Each filter runs twice, without a rebinder so that every missing cell is built, and with one
    // so that freed cells can be re-pointed.
    void keyedCellsFollowTheirItems_data()
    {
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<bool>("rebinding");
        QList<int> all(10000), evens;
        std::iota(all.begin(), all.end(), 0);
        for (int item : all) {
            if (item % 2 == 0)
                evens << item;
        }
        // The first 60 items are reversed, so items that stay in view move to other indexes.
        QList<int> reversed = all.mid(0, 60);
        std::reverse(reversed.begin(), reversed.end());
        const QList<std::pair<const char *, QList<int>>> filters{
            {"the same items", all},
            {"every other item stays", evens},
            {"the first item leaves", all.mid(1)},
            {"the same items in view, reversed", reversed},
            {"nothing stays", {20000, 20001, 20002}},
            {"none at all", {}}};
        for (const auto &[name, after] : filters) {
            QTest::addRow("%s", name) << after << false;
            QTest::addRow("%s, cells re-pointed", name) << after << true;
        }
    }

    // A filter changes what the indexes stand for: an item still in view keeps its very cell, moved to
    // its new place; the others get a cell no longer needed, re-pointed, or a new one; what is left
    // over is deleted.
    void keyedCellsFollowTheirItems()
    {
        QFETCH(QList<int>, after);
        QFETCH(bool, rebinding);
        // Starts with no cells, so setKeyOf and setRebinder are in place before the first setCount
        // builds anything.
        Fixture f(0);
        f.items.resize(10000);
        std::iota(f.items.begin(), f.items.end(), 0);
        // The key of an index is its item number, or -1 past the end of items.
        f.grid->setKeyOf([&f](int index) { return qint64(f.items.value(index, -1)); });
        int rebinds = 0;
        if (rebinding) {
            // Always returns true, so each cell offered is taken and saves one builder call, as
            // the final build count expects.
            f.grid->setRebinder([&f, &rebinds](QWidget *cell, int index) {
                ++rebinds;
                cell->setProperty("item", f.items.value(index, -1));
                return true;
            });
        }
        f.grid->setCount(int(f.items.size()));
        QVERIFY(QTest::qWaitForWindowExposed(f.grid.get()));
        // Maps each item in view to its widget; the QPointer turns null once that widget is
        // deleted.
        QHash<int, QPointer<QWidget>> before;
        for (int index = 0; index < f.grid->count(); ++index) {
            if (QWidget *cell = f.grid->cellWidget(index))
                before.insert(f.items.at(index), cell);
        }

        f.builds = 0;
        rebinds = 0;
        f.items = after;
        f.grid->setCount(int(after.size()));
        int kept = 0;
        QSet<QWidget *> cells;
        for (int index = 0; index < f.grid->count(); ++index) {
            QWidget *cell = f.grid->cellWidget(index);
            QCOMPARE(cell != nullptr, f.grid->cellRect(index).intersects(f.viewport()));
            if (!cell)
                continue;
            cells.insert(cell);
            QCOMPARE(cell->property("item").toInt(), after.at(index));
            QCOMPARE(cell->geometry(), f.grid->cellRect(index));
            QVERIFY(cell->isVisible());
            // An item that was in view before and is in view now must keep the very same widget.
            if (before.contains(after.at(index))) {
                QCOMPARE(cell, before.value(after.at(index)).data());
                ++kept;
            }
        }
        QCOMPARE(cells.size(), f.grid->builtCellCount()); // no cell in two places
        const int needed = f.grid->builtCellCount() - kept;
        // needed is the number of cells in view that were not kept. With a rebinder, the cells
        // from before that were not kept get re-pointed, up to that need. For example, 42 cells
        // before, 21 kept and 21 needed give 21 rebinds and 0 builds.
        QCOMPARE(rebinds, rebinding ? std::min(needed, int(before.size()) - kept) : 0);
        QCOMPARE(f.builds, needed - rebinds);
        flushDeletes();
        // A cell from before survives exactly when it is still placed somewhere in the grid.
        for (const QPointer<QWidget> &cell : std::as_const(before))
            QCOMPARE(cell.isNull(), !cells.contains(cell.data()));
    }

    void scrollingRepointsTheCellsThatLeave()
    {
        Fixture f(0);
        f.items.resize(10000);
        std::iota(f.items.begin(), f.items.end(), 0);
        f.grid->setKeyOf([&f](int index) { return qint64(f.items.value(index, -1)); });
        f.grid->setRebinder([&f](QWidget *cell, int index) {
            cell->setProperty("item", f.items.value(index, -1));
            return true;
        });
        f.grid->setCount(int(f.items.size()));
        QVERIFY(QTest::qWaitForWindowExposed(f.grid.get()));
        QScrollBar *bar = f.grid->verticalScrollBar();
        // Small steps, a jump to the middle, one to the end and one back to the top.
        for (const int value : {30, 250, bar->maximum() / 2, bar->maximum(), 0}) {
            f.builds = 0;
            bar->setValue(value);
            QVERIFY(f.builds <= 7); // at most the row a partly shown row more can need
            for (int index = 0; index < f.grid->count(); ++index) {
                QWidget *cell = f.grid->cellWidget(index);
                QCOMPARE(cell != nullptr, f.grid->cellRect(index).intersects(f.viewport()));
                if (cell) {
                    // Item equals index here, so a re-pointed cell must carry the item of its new
                    // index.
                    QCOMPARE(cell->property("item").toInt(), index);
                    QCOMPARE(cell->geometry(), f.grid->cellRect(index));
                }
            }
        }
    }

    // Nothing may be built while the grid is unshown, even after resize and setCount; building
    // starts with show.
    void hiddenGridBuildsNothing()
    {
        LazyGrid grid;
        int builds = 0;
        grid.setColumns(7);
        grid.setBuilder([&builds](int) {
            ++builds;
            return new QWidget;
        });
        grid.resize(700, 600);
        grid.setCount(10000);
        QCOMPARE(builds, 0);
        grid.show();
        QVERIFY(builds > 0 && builds <= 7 * 7);
    }
};

QTEST_MAIN(TestLazyGrid)
#include "tst_lazy_grid.moc"
