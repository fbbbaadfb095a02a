/*
 * Checks that SearchField wraps a single QLineEdit whose placeholder and accessible name both come
 * from the hint given to its constructor, and that every keystroke is reported through
 * textChanged.
 */
#include "velnor/ui/search_field.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using velnor::ui::SearchField;

class TestSearchField final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneLineNamedByItsHint()
    {
        SearchField field(u"Search Notes..."_s);
        auto *editor = qobject_cast<QLineEdit *>(field.editor());
        QVERIFY(editor); // a single line: Enter never starts a second one
        QCOMPARE(editor->placeholderText(), u"Search Notes..."_s);
        QCOMPARE(editor->accessibleName(), u"Search Notes..."_s);
        QCOMPARE(field.accessibleName(), u"Search Notes..."_s);
    }

    void typingReportsEveryChange()
    {
        SearchField field(u"Search..."_s);
        field.show();
        // Key events need the field shown and exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QSignalSpy changes(&field, &SearchField::textChanged);
        QTest::keyClicks(field.editor(), u"PHy"_s);
        // keyClicks sends one key per character, so there are three changes, the last carrying the
        // whole text.
        QCOMPARE(changes.size(), 3);
        QCOMPARE(changes.last().first().toString(), u"PHy"_s);
        QCOMPARE(field.text(), u"PHy"_s);
    }
};

QTEST_MAIN(TestSearchField)
#include "tst_search_field.moc"
