/*
 * Drives a HorizontalRow on a page widget. The row is a sideways-scrolling strip of 156-wide
 * items, which a builder callback creates by index. The cases check that items take the row
 * height, and that only indexes overlapping the viewport are built, each placed at itemRect.
 * Vertical and sideways wheel turns scroll the row and are handed back once it cannot move. An
 * empty row drops its items and is no Tab stop. Tab walks the items in index order between the
 * surrounding buttons.
 */
#include "velnor/ui/horizontal_row.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using velnor::ui::HorizontalRow;

namespace {

// True when the row took the turn; a turn it leaves is passed on to the page by the application.
bool turnWheel(HorizontalRow *row, QPoint angle)
{
    // The event goes to the viewport at its centre; the result is whether the row's handling left
    // the event accepted.
    QWidget *target = row->viewport();
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

// A shown row of `count` items 156 wide; records which indexes were built.
struct Fixture
{
    // The row is 200 tall inside a 260-tall page; the builder appends each index it is asked for
    // to built, so cases can count builds.
    explicit Fixture(int count, int width = 320)
    {
        page.resize(width, 260);
        row = new HorizontalRow(&page);
        row->setGeometry(0, 0, width, 200);
        row->setItemWidth(156);
        row->setBuilder([this](int index) {
            built.append(index);
            // Returned without a parent; emptyRowDropsItsItems checks that the row later deletes
            // it.
            return new QWidget;
        });
        row->setCount(count);
        page.show();
    }

    // Declared before row, which is its child, so the page deletes the row.
    QWidget page;
    HorizontalRow *row = nullptr;
    QList<int> built;
};

} // namespace

class TestHorizontalRow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemsTakeTheRowHeight()
    {
        Fixture f(3);
        QVERIFY(QTest::qWaitForWindowExposed(&f.page));
        QCOMPARE(f.row->height(), 200);
        QCOMPARE(f.row->item(0)->height(), 200);
        f.row->setRowHeight(120);
        QCOMPARE(f.row->height(), 120);
        // QTRY because item 1 may be resized only after the row lays it out again.
        QTRY_COMPARE(f.row->item(1)->height(), 120);
    }

    void onlyItemsInViewExist_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("scrollTo");
        QTest::addColumn<QList<int>>("inView");
        // With a 320-wide view and 156-wide items, offset 0 spans x 0–320: items 0 (0–156), 1
        // (156–312) and 2 (312–468).
        QTest::addRow("start") << 100000 << 0 << QList<int>{0, 1, 2};
        // At 78 the view spans 78–398; item 3 starts at 468, so items 0 to 2 remain.
        QTest::addRow("half an item in") << 100000 << 78 << QList<int>{0, 1, 2};
        // At 156 item 0 ends exactly at the left edge and is gone, while item 3 (468–624) enters
        // the span 156–476.
        QTest::addRow("first item just gone") << 100000 << 156 << QList<int>{1, 2, 3};
        // The value clamps at the maximum 100000 × 156 − 320, leaving the last three items in
        // view.
        QTest::addRow("the end") << 100000 << 100000 * 156 << QList<int>{99997, 99998, 99999};
        QTest::addRow("fewer than fit") << 1 << 0 << QList<int>{0};
    }

    void onlyItemsInViewExist()
    {
        QFETCH(int, count);
        QFETCH(int, scrollTo);
        QFETCH(QList<int>, inView);
        Fixture f(count);
        QVERIFY(QTest::qWaitForWindowExposed(&f.page));
        f.row->horizontalScrollBar()->setValue(scrollTo);
        QList<int> built;
        for (int i = 0; i < count; ++i) {
            if (QWidget *item = f.row->item(i)) {
                built.append(i);
                // Each built item sits exactly where itemRect reports.
                QCOMPARE(item->geometry(), f.row->itemRect(i));
            }
        }
        QCOMPARE(built, inView);
        QCOMPARE(f.row->builtItemCount(), inView.size());
        // A new count builds the items in view anew.
        f.built.clear();
        // Setting the same count again rebuilds the items in view, so the builder runs once per
        // visible index.
        f.row->setCount(count);
        QCOMPARE(f.built.size(), inView.size());
    }

    void wheelScrollsSideways_data()
    {
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<int>("expectedValue");
        QTest::addColumn<bool>("taken");
        // One notch down (−120) moves 60 px right; a sideways notch of −120 does the same.
        QTest::addRow("wheel down moves right") << QPoint(0, -120) << 60 << true;
        QTest::addRow("sideways wheel moves right") << QPoint(-120, 0) << 60 << true;
        // At value 0 the row cannot move left, so it leaves the turn unaccepted for the page.
        QTest::addRow("wheel up at the start goes to the page") << QPoint(0, 120) << 0 << false;
    }

    void wheelScrollsSideways()
    {
        QFETCH(QPoint, angle);
        QFETCH(int, expectedValue);
        QFETCH(bool, taken);
        Fixture f(10);
        QVERIFY(QTest::qWaitForWindowExposed(&f.page));
        // Ten items of 156 in a 320 view: maximum 1560 − 320 = 1240.
        QCOMPARE(f.row->horizontalScrollBar()->maximum(), 10 * 156 - 320);

        QCOMPARE(turnWheel(f.row, angle), taken);
        QCOMPARE(f.row->horizontalScrollBar()->value(), expectedValue);
    }

    void wheelAtTheEndGoesToThePage()
    {
        Fixture f(3);
        QVERIFY(QTest::qWaitForWindowExposed(&f.page));
        // Five notches would move 300 px but clamp at 3 × 156 − 320 = 148; at the end a further
        // turn down is refused, while a turn up is still taken.
        QVERIFY(turnWheel(f.row, QPoint(0, -120 * 5)));
        QCOMPARE(f.row->horizontalScrollBar()->value(), 3 * 156 - 320);
        QVERIFY(!turnWheel(f.row, QPoint(0, -120)));
        QVERIFY(turnWheel(f.row, QPoint(0, 120)));
    }

    void emptyRowDropsItsItems()
    {
        Fixture f(5);
        QVERIFY(QTest::qWaitForWindowExposed(&f.page));
        QPointer<QWidget> first = f.row->item(0);
        QVERIFY(first);
        f.row->setCount(0);
        QCOMPARE(f.row->builtItemCount(), 0);
        // QTRY because the item may be deleted later rather than inside setCount.
        QTRY_VERIFY(first.isNull());
        QCOMPARE(f.row->horizontalScrollBar()->maximum(), 0);
    }

private:
    // The item that has the keyboard focus, or -1.
    static int focusedItem(const HorizontalRow *row)
    {
        for (int i = 0; i < row->count(); ++i) {
            // item(i) is null for indexes not built, so it is checked before hasFocus.
            if (row->item(i) && row->item(i)->hasFocus())
                return i;
        }
        return -1;
    }

private Q_SLOTS:
    // Tab goes through every item in index order, built as it comes into view, between the controls
    // around the row; the row itself is no stop.
    void tabVisitsEveryItemInOrder()
    {
        QWidget page;
        page.resize(320, 300);
        auto *before = new QPushButton(QStringLiteral("before"), &page);
        auto *row = new HorizontalRow(&page);
        auto *after = new QPushButton(QStringLiteral("after"), &page);
        row->setGeometry(0, 40, 320, 200);
        after->move(0, 250);
        row->setItemWidth(156);
        row->setBuilder([](int index) { return new QPushButton(QString::number(index)); });
        row->setCount(6);
        page.show();
        QApplication::setActiveWindow(&page);
        QVERIFY(QTest::qWaitForWindowActive(&page));
        // Out of view first, so the items are built out of order.
        row->horizontalScrollBar()->setValue(row->horizontalScrollBar()->maximum());
        row->horizontalScrollBar()->setValue(0);

        before->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(focusedItem(row), i);
            // Focusing an item by Tab brings it fully into the viewport.
            QVERIFY(row->viewport()->rect().contains(row->item(i)->geometry()));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(after->hasFocus());
        for (int i = 5; i >= 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QCOMPARE(focusedItem(row), i);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(before->hasFocus());

        // The focused item scrolled away: the row keeps the focus, no other control takes it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusedItem(row), 0);
        // Scrolling the focused item out of view leaves the focus on the row.
        row->horizontalScrollBar()->setValue(row->horizontalScrollBar()->maximum());
        QVERIFY(row->hasFocus());
    }

    void emptyRowIsNoTabStop()
    {
        Fixture f(0);
        // An empty row takes no focus; giving it items makes it a Tab stop.
        QCOMPARE(f.row->focusPolicy(), Qt::NoFocus);
        f.row->setCount(2);
        QCOMPARE(f.row->focusPolicy(), Qt::TabFocus);
    }
};

QTEST_MAIN(TestHorizontalRow)
#include "tst_horizontal_row.moc"
