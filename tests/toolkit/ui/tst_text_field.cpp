/*
 * Checks TextField, a labelled input that wraps a QLineEdit, or a QPlainTextEdit after
 * setLines(5), with a floating label, a hint, an optional visibility toggle and input filters.
 * Each test builds a Fixture whose window holds the field and a plain QLineEdit to move the focus
 * to. Most tests wait for the window to become active so that setFocus takes effect. The checks
 * cover where the label sits, the toggle and Tab order, when the field repaints, how filters cut
 * typed and pasted text, and how Enter and the line count behave.
 */
#include "velnor/ui/text_field.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using velnor::ui::IconGlyph;
using velnor::ui::TextField;

namespace {

// A window with the field under test and a second field to move the focus to.
struct Fixture
{
    // Activation is asynchronous, so tests still wait with qWaitForWindowActive before relying on
    // focus.
    Fixture()
    {
        auto *layout = new QVBoxLayout(&window);
        field = new TextField(&window);
        field->setLabel(u"Email"_s);
        field->setHint(u"you@example.com"_s);
        other = new QLineEdit(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // Null once the field has switched to a multi-line editor.
    QLineEdit *lineEdit() const { return qobject_cast<QLineEdit *>(field->editor()); }

    QWidget window;
    TextField *field = nullptr;
    QLineEdit *other = nullptr;
};

} // namespace

class TestTextField final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void labelFloatsWhenFocusedOrFilled_data();
    void labelFloatsWhenFocusedOrFilled();
    void visibilityToggleFlipsHiddenText();
    void keyboardReachesTheToggleAfterTheText();
    void tabFromTheToggleShowsTheNextControl();
    void borderRepaintsWhenTheFocusLeaves();
    void phoneFiltersRefuseInput_data();
    void phoneFiltersRefuseInput();
    void enterSubmitsSingleLineButBreaksMultiLine();
    void unfocusedNarrowFieldShowsItsStart();
};

void TestTextField::labelFloatsWhenFocusedOrFilled_data()
{
    // The label is expected to float when the editor has focus or the text is non-empty.
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("floating");
    QTest::newRow("empty, not focused: label inside") << false << QString() << false;
    QTest::newRow("empty, focused") << true << QString() << true;
    QTest::newRow("filled, not focused") << false << u"a@b.c"_s << true;
    QTest::newRow("blank text counts as filled") << false << u" "_s << true;
}

void TestTextField::labelFloatsWhenFocusedOrFilled()
{
    QFETCH(bool, focused);
    QFETCH(QString, text);
    QFETCH(bool, floating);
    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.field->setText(text);
    if (focused)
        f.field->setFocus();
    else
        f.other->setFocus();
    // Focus changes arrive through the event loop, so QTRY waits for the editor's state.
    QTRY_COMPARE(f.field->editor()->hasFocus(), focused);
    QCOMPARE(f.field->isLabelFloating(), floating);
    // The hint appears only where the label has made room for it.
    QCOMPARE(f.lineEdit()->placeholderText(), floating ? u"you@example.com"_s : QString());
}

void TestTextField::visibilityToggleFlipsHiddenText()
{
    Fixture f;
    // An obscurable field starts hidden: password echo and the slashed eye.
    f.field->setObscurable(true);
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QSignalSpy toggled(f.field, &TextField::obscuredChanged);
    auto *toggle = f.field->findChild<QToolButton *>(u"visibilityToggle"_s);
    QVERIFY(toggle && toggle->isVisible());
    QCOMPARE(f.lineEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(f.field->visibilityGlyph(), IconGlyph::EyeSlash);

    // One click reveals the text and emits obscuredChanged(false).
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(f.lineEdit()->echoMode(), QLineEdit::Normal);
    QCOMPARE(f.field->visibilityGlyph(), IconGlyph::Eye);
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.at(0).at(0).toBool(), false);

    f.field->setText(u"secret"_s);
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(f.lineEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(f.field->text(), u"secret"_s); // toggling never touches the text

    // Turning the option off hides the toggle and shows the text, even though it was in password
    // echo just before.
    f.field->setObscurable(false);
    QVERIFY(!toggle->isVisible());
    QCOMPARE(f.lineEdit()->echoMode(), QLineEdit::Normal);
}

void TestTextField::keyboardReachesTheToggleAfterTheText()
{
    Fixture f;
    f.field->setObscurable(true);
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    auto *toggle = f.field->findChild<QToolButton *>(u"visibilityToggle"_s);
    f.field->setFocus();
    QTRY_VERIFY(f.lineEdit()->hasFocus());

    // Tab order runs editor, toggle, other field; Backtab runs it in reverse.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(toggle->hasFocus());
    // Space activates the focused toggle like a click.
    QTest::keyClick(toggle, Qt::Key_Space);
    QCOMPARE(f.lineEdit()->echoMode(), QLineEdit::Normal);
    QTest::keyClick(toggle, Qt::Key_Tab);
    QVERIFY(f.other->hasFocus());
    QTest::keyClick(f.other, Qt::Key_Backtab);
    QVERIFY(toggle->hasFocus());
    QTest::keyClick(toggle, Qt::Key_Backtab);
    QVERIFY(f.lineEdit()->hasFocus());
}

// In a scrolling form, Tab from the eye on to a control below the view scrolls it into view, as Tab
// between any two controls there does.
void TestTextField::tabFromTheToggleShowsTheNextControl()
{
    QScrollArea scroll;
    // The viewport is 160 px tall and 400 px of spacing separate the field from the button, so the
    // button starts out of view.
    scroll.resize(300, 160);
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    auto *field = new TextField;
    field->setLabel(u"Password"_s);
    field->setObscurable(true);
    auto *below = new QPushButton(u"Register"_s);
    layout->addWidget(field);
    layout->addSpacing(400);
    layout->addWidget(below);
    scroll.setWidget(column);
    // The column is sized to the viewport but stays taller than it, which makes the area scroll.
    scroll.setWidgetResizable(true);
    scroll.show();
    QApplication::setActiveWindow(&scroll);
    QVERIFY(QTest::qWaitForWindowActive(&scroll));
    field->setFocus();
    QTRY_VERIFY(field->editor()->hasFocus());

    // Two Tabs: editor to toggle, then toggle to button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(below->hasFocus());
    // The button's rect in viewport coordinates must lie wholly inside the viewport; on failure
    // its top is printed.
    const QRect shown(below->mapTo(scroll.viewport(), QPoint(0, 0)), below->size());
    QVERIFY2(scroll.viewport()->rect().contains(shown), qPrintable(QString::number(shown.top())));
}

// The focus border goes when the focus does, so two fields never both look focused; a filled field's
// label stays on the border then, so nothing else makes it repaint.
void TestTextField::borderRepaintsWhenTheFocusLeaves()
{
    Fixture f;
    f.field->setText(u"a@b.c"_s);
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.field->setFocus();
    QTRY_VERIFY(f.lineEdit()->hasFocus());
    // Flushes the paints caused by gaining focus, so that only paints after the focus leaves are
    // counted.
    QCoreApplication::processEvents();

    // The editor's own repaint shows through to the field, but only where the editor is: the
    // border at the field's left edge is repainted only when the field repaints itself.
    struct BorderPaints final : QObject
    {
        QPoint border;
        int paints = 0;
        // Counts each paint of the field whose region covers the border point; returning false
        // lets the paint go through.
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                paints += static_cast<QPaintEvent *>(event)->region().contains(border);
            return false;
        }
    } counter;
    // At mid-height on the left edge, the point lies on the border, outside the editor.
    counter.border = QPoint(0, f.field->height() / 2);
    f.field->installEventFilter(&counter);
    f.other->setFocus();
    QTRY_VERIFY(counter.paints > 0);
}

void TestTextField::phoneFiltersRefuseInput_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");
    // start is the text beforehand, typed goes in by key presses, pasted by the clipboard and
    // Ctrl+V, and expected is what remains. For example, 12 followed by a paste of 345678901234
    // makes 14 digits, and the limit keeps 1234567890.
    QTest::newRow("letters are dropped as typed") << QString() << u"12a3b"_s << QString() << u"123"_s;
    QTest::newRow("an eleventh digit is refused")
        << u"0123456789"_s << u"5"_s << QString() << u"0123456789"_s;
    QTest::newRow("a pasted mix keeps its digits") << QString() << QString() << u"98-76 54"_s << u"987654"_s;
    QTest::newRow("a long paste is cut to ten")
        << u"12"_s << QString() << u"345678901234"_s << u"1234567890"_s;
}

void TestTextField::phoneFiltersRefuseInput()
{
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    Fixture f;
    f.field->setInputFilters({TextField::digitsOnly(), TextField::lengthLimit(10)});
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.field->setText(start);
    f.field->setFocus();
    // Puts the cursor after start without selecting, so input is appended.
    f.lineEdit()->end(false);
    QSignalSpy changes(f.field, &TextField::textChanged);
    if (!typed.isEmpty())
        QTest::keyClicks(f.lineEdit(), typed);
    if (!pasted.isEmpty()) {
        // Pasting reads the application clipboard, so the row's text is placed there first.
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(f.lineEdit(), Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(f.field->text(), expected);
    // The cursor ends after the accepted text, even when part of the input was cut.
    QCOMPARE(f.lineEdit()->cursorPosition(), int(expected.size()));
    for (const QList<QVariant> &change : std::as_const(changes))
        QVERIFY(change.at(0).toString().size() <= 10); // a refused text is never reported
}

void TestTextField::enterSubmitsSingleLineButBreaksMultiLine()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    QSignalSpy submitted(f.field, &TextField::submitted);
    f.field->setFocus();
    QTest::keyClicks(f.field->editor(), u"a@b.c"_s);
    // Return in the single-line editor emits submitted with the text.
    QTest::keyClick(f.field->editor(), Qt::Key_Return);
    QCOMPARE(submitted.count(), 1);
    QCOMPARE(submitted.at(0).at(0).toString(), u"a@b.c"_s);

    // Five lines switch the editor to a QPlainTextEdit.
    f.field->setLines(5);
    auto *multi = qobject_cast<QPlainTextEdit *>(f.field->editor());
    QVERIFY(multi);
    QCOMPARE(f.field->text(), u"a@b.c"_s); // the text survives the change of editor
    // Lets the layout settle before the height is read.
    QCoreApplication::processEvents();
    const int height = f.field->height();
    QVERIFY(height >= 5 * QFontMetrics(multi->font()).lineSpacing());
    multi->setFocus();
    multi->moveCursor(QTextCursor::End);
    // Each of the eight Return presses adds a line, and none submits.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(multi, Qt::Key_Return);
        QTest::keyClicks(multi, u"line"_s);
    }
    QCOMPARE(submitted.count(), 1);
    QCOMPARE(f.field->text().count(u'\n'), 8);
    QCoreApplication::processEvents();
    QCOMPARE(f.field->height(), height); // fixed at five lines; more text scrolls inside
}

void TestTextField::unfocusedNarrowFieldShowsItsStart()
{
    const QString address = u"nobody@a-rather-long-domain.example.com"_s;
    // Typed into until the view scrolled to the end, then left.
    Fixture typed;
    // At 190 px the address is wider than the editor, so typing scrolls the view to its end.
    typed.window.setFixedWidth(190);
    QVERIFY(QTest::qWaitForWindowExposed(&typed.window));
    typed.lineEdit()->setFocus();
    QTest::keyClicks(typed.lineEdit(), address);
    // Paints now, with the cursor at the end, so the line edit's view has scrolled before the
    // focus leaves.
    typed.lineEdit()->repaint();
    typed.other->setFocus();
    QTRY_VERIFY(!typed.lineEdit()->hasFocus());

    // The same text in a field that never had the focus.
    Fixture fresh;
    fresh.window.setFixedWidth(190);
    QVERIFY(QTest::qWaitForWindowExposed(&fresh.window));
    fresh.other->setFocus();
    QTRY_VERIFY(fresh.other->hasFocus());
    fresh.field->setText(address);
    // Equal sizes make the pixel comparison meaningful: both unfocused editors must show the same
    // thing, the start of the address.
    QCOMPARE(typed.lineEdit()->size(), fresh.lineEdit()->size());
    QCOMPARE(typed.lineEdit()->grab().toImage(), fresh.lineEdit()->grab().toImage());
    QCOMPARE(typed.field->text(), address);
}

QTEST_MAIN(TestTextField)
#include "tst_text_field.moc"
