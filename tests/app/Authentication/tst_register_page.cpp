/*
 * Tests for the registration page on its own. Before each function, init builds a fresh
 * AccountsTestWindow with a RegisterPage made from default-constructed services, and cleanup
 * destroys it. The anonymous helpers find a TextField by object name, its QLineEdit editor and its
 * visibility toggle, and map a widget's box into another widget's coordinates so that gaps and
 * margins can be measured inside the column. Data-driven functions check the column's vertical
 * gaps, text looks, field labels and keyboard hints, the ten-digit phone filter, the two
 * independent password toggles, centring versus scrolling, and the way back to whichever page
 * opened the form.
 */
#include "accounts_test_window.h"

#include "Authentication/LoginPage.h"
#include "Authentication/LoginScreen.h"
#include "Authentication/RegisterPage.h"
#include "Authentication/account_screen_frame.h"
#include "Authentication/text_link.h"
#include "velnor/ui/text_field.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using velnor::app::LoginPage;
using velnor::app::LoginScreen;
using velnor::app::RegisterPage;
using velnor::testing::AccountsTestWindow;
using velnor::testing::child;
using velnor::testing::click;
using velnor::testing::labelWithText;
using velnor::ui::TextField;

namespace {
// Every other helper goes through this lookup, so a renamed field breaks them all at once.
TextField *field(const QWidget *page, const QString &name)
{
    return child<TextField>(page, name);
}

QLineEdit *lineEdit(const QWidget *page, const QString &name)
{
    // qobject_cast returns nullptr if the field's editor is some other widget type.
    return qobject_cast<QLineEdit *>(field(page, name)->editor());
}

QToolButton *toggleOf(const QWidget *page, const QString &name)
{
    // The search is limited to one field's children, so the two password fields' toggles are found
    // separately even though both carry the name visibilityToggle.
    return child<QToolButton>(field(page, name), u"visibilityToggle"_s);
}

// A widget's box in the coordinates of `in`.
QRect boxIn(const QWidget *widget, const QWidget *in)
{
    // mapTo only translates, so the size carries over unchanged. For example, a widget at (40,
    // 120) inside `in`, 300 by 56, gives QRect(40, 120, 300, 56).
    return QRect(widget->mapTo(in, QPoint(0, 0)), widget->size());
}
} // namespace

// The registration form on its own: layout, fields, filters and toggles, and the way back.
class TestRegisterPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every function with default-constructed services, so nothing here depends on a
    // backend.
    void init();
    void cleanup();
    void columnFollowsTheTable_data();
    void columnFollowsTheTable();
    void textsAsBuilt_data();
    void textsAsBuilt();
    void overlayAndButtonAsBuilt();
    void fieldsCarryTheirLabelsAndStyle_data();
    void fieldsCarryTheirLabelsAndStyle();
    void phoneFieldKeepsTenDigits_data();
    void phoneFieldKeepsTenDigits();
    void eachPasswordHasItsOwnToggle();
    void eyeTogglesClearTheLabels_data();
    void eyeTogglesClearTheLabels();
    void columnCentresOrScrollsWithItsMargins_data();
    void columnCentresOrScrollsWithItsMargins();
    void loginReturnsToTheOpener_data();
    void loginReturnsToTheOpener();

private:
    // Owns the page. loginReturnsToTheOpener replaces it with a window of its own, which deletes
    // the one init built.
    std::unique_ptr<AccountsTestWindow> m_window;
    // Non-owning; valid until the next cleanup or window replacement.
    QWidget *m_page = nullptr;
};

void TestRegisterPage::init()
{
    m_window = std::make_unique<AccountsTestWindow>([] { return new RegisterPage({}); });
    m_page = m_window->top();
}

void TestRegisterPage::cleanup()
{
    m_window.reset();
}

void TestRegisterPage::columnFollowsTheTable_data()
{
    // Rows list the column's items from top to bottom, so together they fix the form's order as
    // well as its spacing.
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<int>("gap");
    // Names are object names; a text in quotes is the label that shows it.
    QTest::newRow("title, subtitle") << u"\"Register"_s << u"\"Create your account"_s << 8;
    QTest::newRow("subtitle, full name") << u"\"Create your account"_s << u"fullName"_s << 32;
    QTest::newRow("full name, e-mail") << u"fullName"_s << u"email"_s << 16;
    QTest::newRow("e-mail, phone") << u"email"_s << u"phone"_s << 16;
    QTest::newRow("phone, college") << u"phone"_s << u"college"_s << 16;
    QTest::newRow("college, password") << u"college"_s << u"password"_s << 16;
    QTest::newRow("password, repeat") << u"password"_s << u"repeatPassword"_s << 16;
    QTest::newRow("repeat, button") << u"repeatPassword"_s << u"registerButton"_s << 32;
    QTest::newRow("button, login line") << u"registerButton"_s << u"loginLink"_s << 20;
}

void TestRegisterPage::columnFollowsTheTable()
{
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QFETCH(int, gap);
    // A key starting with a quote is a label's text with that quote removed; any other key is an
    // object name.
    const auto find = [this](const QString &key) -> QWidget * {
        if (key.startsWith(u'"'))
            return labelWithText(m_page, key.mid(1));
        QWidget *found = child<QWidget>(m_page, key);
        // The link shares its line with the prompt: the line is the column's item.
        return key == "loginLink"_L1 && found ? found->parentWidget() : found;
    };
    QWidget *above = find(upper);
    QWidget *below = find(lower);
    QVERIFY(above && below);
    const QWidget *column = child<QWidget>(m_page, u"registerColumn"_s);
    // QRect::bottom() is top + height - 1, hence the extra -1. For example, an item at top 0 with
    // height 40 has bottom 39; a next item at top 48 gives 48 - 39 - 1 = 8 free pixels.
    QCOMPARE(boxIn(below, column).top() - boxIn(above, column).bottom() - 1, gap);

    // Fields, button and login line span the column between its side margins.
    const int inner = column->width() - 2 * velnor::app::AccountScreenFrame::SideMargin;
    // Label rows are skipped because only fields, button and login line span the column. Each of
    // those is checked as the upper item of its own row.
    if (!upper.startsWith(u'"')) {
        // The item must start at the side margin and be the column width minus both margins. For
        // example, a 500-pixel column with a 40-pixel margin would give 420.
        QCOMPARE(boxIn(above, column).left(), velnor::app::AccountScreenFrame::SideMargin);
        QCOMPARE(above->width(), inner);
    }
}

void TestRegisterPage::textsAsBuilt_data()
{
    velnor::testing::addTextLookColumns();
    const int bold = QFont::Bold;
    // Unlike the sign-in screen, the title row here leaves the colour column at -1.
    QTest::newRow("title") << u"Register"_s << 32 << bold << -1LL;
    QTest::newRow("subtitle") << u"Create your account"_s << 16 << -1 << qint64(0x8A000000);
    QTest::newRow("button label") << u"#registerButton"_s << 16 << -1 << qint64(0xFFFFFFFF);
    QTest::newRow("login prompt") << u"Already have an account? "_s << 14 << -1 << qint64(0xFF9E9E9E);
    QTest::newRow("login link") << u"#loginLink"_s << 14 << bold << qint64(0xFF2196F3);
}

void TestRegisterPage::textsAsBuilt()
{
    const QString fault = velnor::testing::textLookFault(m_page);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestRegisterPage::overlayAndButtonAsBuilt()
{
    const QString fault = velnor::testing::busyFormFault(m_page, u"registerButton"_s);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestRegisterPage::fieldsCarryTheirLabelsAndStyle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    // The keyboard column holds only the e-mail and dialable hint bits expected for that field;
    // Qt::ImhNone means neither.
    QTest::addColumn<int>("keyboard");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("full name") << u"fullName"_s << u"Full Name"_s << int(Qt::ImhNone) << false;
    QTest::newRow("e-mail") << u"email"_s << u"Email"_s << int(Qt::ImhEmailCharactersOnly) << false;
    QTest::newRow("phone") << u"phone"_s << u"Phone Number"_s << int(Qt::ImhDialableCharactersOnly) << false;
    QTest::newRow("college") << u"college"_s << u"College/University"_s << int(Qt::ImhNone) << false;
    QTest::newRow("password") << u"password"_s << u"Password"_s << int(Qt::ImhNone) << true;
    QTest::newRow("repeat") << u"repeatPassword"_s << u"Repeat Password"_s << int(Qt::ImhNone) << true;
}

void TestRegisterPage::fieldsCarryTheirLabelsAndStyle()
{
    QFETCH(QString, name);
    QFETCH(QString, label);
    QFETCH(int, keyboard);
    QFETCH(bool, hidden);
    TextField *f = field(m_page, name);
    QVERIFY(f);
    QCOMPARE(f->label(), label);
    QCOMPARE(f->hint(), label);
    QCOMPARE(f->text(), QString());
    QCOMPARE(f->fieldStyle().labelColor, QColor::fromRgba(0x8A000000));
    QCOMPARE(f->fieldStyle().fillColor, QColor(Qt::white));
    QCOMPARE(f->fieldStyle().radius, 8.0);
    // Masking with the two keyboard bits ignores any other hints the editor carries. The phone
    // field must therefore show exactly ImhDialableCharactersOnly.
    const Qt::InputMethodHints keyboards = Qt::ImhEmailCharactersOnly | Qt::ImhDialableCharactersOnly;
    QCOMPARE(int(f->editor()->inputMethodHints() & keyboards), keyboard);
    // The accessible name matches the visible label, so screen readers announce the same words.
    QCOMPARE(f->editor()->accessibleName(), label);
    // Only the two password fields can be obscured, and they start in Password echo mode.
    QCOMPARE(f->isObscurable(), hidden);
    QCOMPARE(lineEdit(m_page, name)->echoMode(), hidden ? QLineEdit::Password : QLineEdit::Normal);
}

void TestRegisterPage::phoneFieldKeepsTenDigits_data()
{
    QTest::addColumn<QString>("typedFirst");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    // Typing drops every non-digit ("+91 98-76" keeps 919876) and stops at ten digits. A paste
    // keeps only its digits and is cut to the room left: 12345 plus 678901234 gives 1234567890.
    QTest::newRow("typed letters refused") << u"98a76b5"_s << QString() << u"98765"_s;
    QTest::newRow("typed eleventh digit refused") << u"98765432109"_s << QString() << u"9876543210"_s;
    QTest::newRow("typed blanks and signs refused") << u"+91 98-76"_s << QString() << u"919876"_s;
    QTest::newRow("paste keeps only its digits") << QString() << u"(98) 765-43210"_s << u"9876543210"_s;
    QTest::newRow("paste cut to ten") << u"12345"_s << u"678901234"_s << u"1234567890"_s;
    QTest::newRow("paste into a full field refused") << u"1234567890"_s << u"5"_s << u"1234567890"_s;
    // Digits from other scripts, pasted into an empty field, are all refused, leaving it empty.
    QTest::newRow("other scripts' digits refused") << QString() << u"\u0661\u0662\u0663\uff14"_s << QString();
}

void TestRegisterPage::phoneFieldKeepsTenDigits()
{
    QFETCH(QString, typedFirst);
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    QLineEdit *edit = lineEdit(m_page, u"phone"_s);
    edit->setFocus();
    QTest::keyClicks(edit, typedFirst);
    // An empty paste column means the row tests typing only and leaves the clipboard alone.
    if (!pasted.isEmpty()) {
        QGuiApplication::clipboard()->setText(pasted);
        // The paste goes through the standard Paste shortcut, so the filter is exercised on the
        // clipboard path as well as on key input.
        QTest::keySequence(edit, QKeySequence::Paste);
    }
    // The result is read through TextField::text, the value the form itself will submit.
    QCOMPARE(field(m_page, u"phone"_s)->text(), kept);
}

void TestRegisterPage::eachPasswordHasItsOwnToggle()
{
    QLineEdit *password = lineEdit(m_page, u"password"_s);
    QLineEdit *repeat = lineEdit(m_page, u"repeatPassword"_s);
    QToolButton *passwordToggle = toggleOf(m_page, u"password"_s);
    QToolButton *repeatToggle = toggleOf(m_page, u"repeatPassword"_s);
    QVERIFY(passwordToggle && repeatToggle && passwordToggle->isVisible());
    // At rest, the toggle's accessible name offers to show the password.
    QCOMPARE(passwordToggle->accessibleName(), u"Show password"_s);
    QCOMPARE(field(m_page, u"password"_s)->visibilityGlyph(), velnor::ui::IconGlyph::EyeSlash);

    // Clicking one toggle reveals only its own field. The repeat field stays obscured and its
    // toggle still reads Show password.
    click(passwordToggle);
    QCOMPARE(password->echoMode(), QLineEdit::Normal);
    QCOMPARE(repeat->echoMode(), QLineEdit::Password);
    QCOMPARE(passwordToggle->accessibleName(), u"Hide password"_s);
    QCOMPARE(repeatToggle->accessibleName(), u"Show password"_s);
    QCOMPARE(field(m_page, u"password"_s)->visibilityGlyph(), velnor::ui::IconGlyph::Eye);

    // Revealing the repeat field and then hiding the password again leaves the two fields in
    // opposite states, proving they share no state.
    click(repeatToggle);
    click(passwordToggle);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(repeat->echoMode(), QLineEdit::Normal);
    QCOMPARE(field(m_page, u"repeatPassword"_s)->visibilityGlyph(), velnor::ui::IconGlyph::Eye);
}

void TestRegisterPage::eyeTogglesClearTheLabels_data()
{
    QTest::addColumn<QSize>("windowSize");
    // Setting text in every field makes the labels float up onto the border, the layout where an
    // eye icon and a label are most likely to meet.
    QTest::addColumn<bool>("filled"); // the labels float on the border
    // 900 by 600 is the smallest window, where the fields are narrowest.
    QTest::newRow("smallest window, labels inside the fields") << QSize(900, 600) << false;
    QTest::newRow("smallest window, labels on the border") << QSize(900, 600) << true;
    QTest::newRow("1280 x 800, labels inside the fields") << QSize(1280, 800) << false;
}

void TestRegisterPage::eyeTogglesClearTheLabels()
{
    QFETCH(QSize, windowSize);
    QFETCH(bool, filled);
    m_window->resize(windowSize);
    if (filled) {
        for (TextField *field : m_page->findChildren<TextField *>())
            field->setText(u"x"_s);
    }
    // Lets the resize and the relayout after setText take effect before geometry is read.
    QCoreApplication::processEvents();
    TextField *repeat = field(m_page, u"repeatPassword"_s);
    QCOMPARE(repeat->isLabelFloating(), filled);
    const QString fault = velnor::testing::eyeOverLabelFault(m_page);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The label keeps its start where it is shortened.
    QVERIFY(repeat->labelRect().width() > 0);
}

void TestRegisterPage::columnCentresOrScrollsWithItsMargins_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<bool>("scrolls");
    // 1000 pixels of height fits the whole column, so it is centred. At 420 it does not fit and
    // scrolls.
    QTest::newRow("tall window: centred") << QSize(1200, 1000) << false;
    QTest::newRow("short window: scrolls") << QSize(900, 420) << true;
}

void TestRegisterPage::columnCentresOrScrollsWithItsMargins()
{
    QFETCH(QSize, windowSize);
    QFETCH(bool, scrolls);
    m_window->resize(windowSize);
    auto *scroll = child<QScrollArea>(m_page, u"registerScroll"_s);
    const QWidget *panel = child<velnor::app::AccountScreenFrame>(m_page)->contentPanel();
    // The scroll area follows the frame's content panel only after the resize settles, hence the
    // retrying compare.
    QTRY_COMPARE(scroll->width(), panel->width());
    QCOMPARE(scroll->height(), panel->height());
    QCOMPARE(scroll->verticalScrollBar()->maximum() > 0, scrolls);

    const QWidget *column = scroll->widget();
    const QWidget *title = labelWithText(m_page, u"Register"_s);
    const QWidget *loginLine = child<QWidget>(m_page, u"loginLink"_s)->parentWidget();
    // above and below are the free space over the title and under the login line, measured inside
    // the scrolled column widget.
    const int above = boxIn(title, column).top();
    const int below = column->height() - boxIn(loginLine, column).bottom() - 1;
    if (!scrolls) {
        // When the column fits, the free space is split evenly, within one pixel.
        QVERIFY2(qAbs(above - below) <= 1, qPrintable(u"%1 above, %2 below"_s.arg(above).arg(below)));
        return;
    }
    // When it scrolls, the title and the login line touch the column's ends, so no padding is
    // added.
    QCOMPARE(above, 0);
    QCOMPARE(below, 0);
    // The margins scroll with the column; a wheel turn over the left margin scrolls it too.
    const QPoint inMargin(velnor::app::AccountScreenFrame::SideMargin / 2, scroll->viewport()->height() / 2);
    QVERIFY(!child<TextField>(m_page, u"fullName"_s)
                 ->geometry()
                 .contains(column->mapFrom(scroll->viewport(), inMargin)));
    // An angle delta of -480 is four standard wheel notches of 120 downward, enough to move the
    // scroll bar off 0.
    QWheelEvent wheel(inMargin, scroll->viewport()->mapToGlobal(inMargin), {}, QPoint(0, -480), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll->viewport(), &wheel);
    QVERIFY(scroll->verticalScrollBar()->value() > 0);
}

void TestRegisterPage::loginReturnsToTheOpener_data()
{
    QTest::addColumn<bool>("fromLanding");
    QTest::newRow("opened from the landing page") << true;
    QTest::newRow("opened from the sign-in screen") << false;
}

// Replaces the window built by init with one whose first page is either the landing page or the
// sign-in screen, then opens the form from it.
void TestRegisterPage::loginReturnsToTheOpener()
{
    QFETCH(bool, fromLanding);
    m_window = std::make_unique<AccountsTestWindow>([fromLanding]() -> QWidget * {
        if (fromLanding)
            return new LoginPage({});
        return new LoginScreen({});
    });
    // QPointer turns null if the opener is deleted, so the later compare also proves the opener
    // survived.
    QPointer<QWidget> opener = m_window->top();
    if (!fromLanding)
        QTest::keyClicks(field(opener, u"email"_s)->editor(), u"kept@example.com"_s);
    click(child<velnor::app::TextLink>(opener, u"registerLink"_s));
    QVERIFY(m_window->settle());
    QPointer<QWidget> page = qobject_cast<RegisterPage *>(m_window->top());
    QVERIFY(page);
    QTest::keyClicks(field(page, u"fullName"_s)->editor(), u"Asha"_s);

    auto *login = child<velnor::app::TextLink>(page, u"loginLink"_s);
    // Unlike the opener's registerLink, this link keeps the plain arrow cursor.
    QCOMPARE(login->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(labelWithText(page, u"Already have an account? "_s));
    // Only the word reacts.
    click(labelWithText(page, u"Already have an account? "_s));
    QCOMPARE(m_window->top(), page.data());

    click(login);
    QVERIFY(m_window->settle());
    // The register page is destroyed after going back, not just hidden, which is why reopening it
    // shows an empty form.
    QTRY_VERIFY(!page);
    QCOMPARE(m_window->top(), opener.data());
    QCOMPARE(m_window->navigator()->depth(), 1);
    if (!fromLanding)
        QCOMPARE(field(opener, u"email"_s)->text(), u"kept@example.com"_s);

    // Opened again, the form starts empty.
    click(child<velnor::app::TextLink>(opener, u"registerLink"_s));
    QVERIFY(m_window->settle());
    QCOMPARE(field(m_window->top(), u"fullName"_s)->text(), QString());
}

QTEST_MAIN(TestRegisterPage)
#include "tst_register_page.moc"
