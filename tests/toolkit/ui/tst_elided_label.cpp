/*
 * Checks that an ElidedLabel shows its text cut with an ellipsis only when the text does not fit,
 * and that the cut text fits its contents rect. The whole text stays in fullText and the
 * accessible name. The shown text is restored when the label is widened and cut again when a
 * longer text is set.
 */
#include "velnor/ui/elided_label.h"

#include <QTest>

using namespace Qt::StringLiterals;
using velnor::ui::ElidedLabel;

class TestElidedLabel final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cutToItsWidthAndWholeAgainWhenWider_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("cut");
        QTest::newRow("room for all") << 2000 << false;
        QTest::newRow("too narrow") << 80 << true;
    }

    void cutToItsWidthAndWholeAgainWhenWider()
    {
        QFETCH(int, width);
        QFETCH(bool, cut);
        const QString text = u"Uploaded: Thursday, 9 July 2024 at a quarter past eight"_s;
        ElidedLabel label(text);
        label.resize(width, 20);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        // text() is what is displayed; it differs from the input exactly when the row expects a
        // cut: 80 px is too narrow, 2000 px holds the whole sentence.
        QCOMPARE(label.text() != text, cut);
        if (cut) {
            // The cut text ends with U+2026, the horizontal ellipsis.
            QVERIFY(label.text().endsWith(QChar(0x2026)));
            QVERIFY(label.fontMetrics().horizontalAdvance(label.text()) <= label.contentsRect().width());
        }
        // The whole text is kept, and screen readers hear all of it.
        QCOMPARE(label.fullText(), text);
        QCOMPARE(label.accessibleName(), text);
        label.resize(2000, 20);
        // QTRY because re-eliding may happen only once the resize event is processed.
        QTRY_COMPARE(label.text(), text);
    }

    void aNewTextIsCutToo()
    {
        ElidedLabel label(u"short"_s);
        label.resize(60, 20);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        // A longer text set on a label already shown 60 wide is cut at once, with no resize.
        label.setFullText(u"a much longer text than the label can hold"_s);
        QVERIFY(label.text().endsWith(QChar(0x2026)));
    }
};

QTEST_MAIN(TestElidedLabel)
#include "tst_elided_label.moc"
