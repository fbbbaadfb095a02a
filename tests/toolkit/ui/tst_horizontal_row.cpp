#include "velnor/ui/horizontal_row.h"

#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using velnor::ui::HorizontalRow;

namespace {

QWidget *card(int width)
{
    auto *w = new QWidget;
    w->setFixedWidth(width);
    return w;
}

// True when the row took the turn; a turn it leaves is passed on to the page by the application.
bool turnWheel(HorizontalRow *row, QPoint angle)
{
    QWidget *target = row->viewport();
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

} // namespace

class TestHorizontalRow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemsTakeTheRowHeight()
    {
        HorizontalRow row;
        QCOMPARE(row.height(), 200);
        row.addItem(card(156));
        row.setRowHeight(120);
        row.addItem(card(156));
        QCOMPARE(row.height(), 120);
        QCOMPARE(row.item(0)->height(), 120);
        QCOMPARE(row.item(1)->height(), 120);
    }

    void wheelScrollsSideways_data()
    {
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<int>("expectedValue");
        QTest::addColumn<bool>("taken");
        QTest::addRow("wheel down moves right") << QPoint(0, -120) << 60 << true;
        QTest::addRow("sideways wheel moves right") << QPoint(-120, 0) << 60 << true;
        QTest::addRow("wheel up at the start goes to the page") << QPoint(0, 120) << 0 << false;
    }

    void wheelScrollsSideways()
    {
        QFETCH(QPoint, angle);
        QFETCH(int, expectedValue);
        QFETCH(bool, taken);
        QWidget page;
        page.resize(320, 260);
        auto *row = new HorizontalRow(&page);
        row->setGeometry(0, 0, 320, 200);
        for (int i = 0; i < 10; ++i)
            row->addItem(card(156));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(row->horizontalScrollBar()->maximum(), 10 * 156 - 320);

        QCOMPARE(turnWheel(row, angle), taken);
        QCOMPARE(row->horizontalScrollBar()->value(), expectedValue);
    }

    void wheelAtTheEndGoesToThePage()
    {
        HorizontalRow row;
        row.resize(320, 200);
        for (int i = 0; i < 3; ++i)
            row.addItem(card(156));
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QVERIFY(turnWheel(&row, QPoint(0, -120 * 5)));
        QCOMPARE(row.horizontalScrollBar()->value(), 3 * 156 - 320);
        QVERIFY(!turnWheel(&row, QPoint(0, -120)));
        QVERIFY(turnWheel(&row, QPoint(0, 120)));
    }

    void clearAndOutsideDeletion()
    {
        HorizontalRow row;
        QPointer<QWidget> first = card(140);
        QWidget *second = card(140);
        row.setItems({first, second});
        QCOMPARE(row.count(), 2);
        delete second;
        QCOMPARE(row.count(), 1);
        QCOMPARE(row.item(0), first.data());
        row.clear();
        QCOMPARE(row.count(), 0);
        QVERIFY(first.isNull());
    }
};

QTEST_MAIN(TestHorizontalRow)
#include "tst_horizontal_row.moc"
