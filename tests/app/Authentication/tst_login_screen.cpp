/*
 * Tests for the sign-in screen on its own, built with default-constructed AppServices. Before each
 * test function, init builds a fresh AccountsTestWindow with a LoginScreen on top, and cleanup
 * destroys it afterwards, so typed text and window sizes never carry from one function to the
 * next. m_screen points into that window and is valid only between the two calls. The functions
 * check texts, fonts, colours and gaps, the password eye toggle, scrolling in short windows, and
 * that the registration page opens over the form and returns to it.
 */
#include "accounts_test_window.h"
#include "screen_looks.h"

#include "Authentication/LoginScreen.h"
#include "Authentication/RegisterPage.h"
#include "Authentication/text_link.h"
#include "velnor/ui/icon_glyph.h"
#include "velnor/ui/text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using velnor::app::AppServices;
using velnor::app::LoginScreen;
using velnor::app::RegisterPage;
using velnor::app::TextLink;
using velnor::testing::AccountsTestWindow;
using velnor::testing::child;
using velnor::testing::click;
using velnor::testing::labelWithText;
using velnor::ui::IconGlyph;
using velnor::ui::TextField;

// The sign-in form itself: what it shows and what works without asking the service.
class TestLoginScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function. The qobject_cast check makes a wrong top page fail here
    // rather than in each test.
    void init();
    void cleanup();
    void showsItsItems();
    void textsAsBuilt_data();
    void textsAsBuilt();
    void gapsAsBuilt_data();
    void gapsAsBuilt();
    void overlayAndButtonAsBuilt();
    void passwordVisibilityToggles();
    void formScrollsOnlyWhenTooShort_data();
    void formScrollsOnlyWhenTooShort();
    void registerOpensOverTheFormAndKeepsIt();

private:
    // Owns the whole widget tree. Resetting it also deletes the screen that m_screen points at.
    std::unique_ptr<AccountsTestWindow> m_window;
    // Non-owning pointer to the window's top page. It dangles after cleanup until the next init
    // sets it again.
    QWidget *m_screen = nullptr;
};

void TestLoginScreen::init()
{
    const AppServices services;
    // The factory captures the services by value, so the window can build the screen after this
    // local goes out of scope.
    m_window = std::make_unique<AccountsTestWindow>([services] { return new LoginScreen(services); });
    m_screen = m_window->top();
    QVERIFY(qobject_cast<LoginScreen *>(m_screen));
}

void TestLoginScreen::cleanup()
{
    // Deleting the window here means each test starts from a newly built, unresized screen.
    m_window.reset();
}

void TestLoginScreen::showsItsItems()
{
    auto *title = labelWithText(m_screen, u"Login"_s);
    QVERIFY(title);
    QCOMPARE(title->font().pixelSize(), 32);
    QCOMPARE(title->font().weight(), QFont::Bold);
    auto *subtitle = labelWithText(m_screen, u"Welcome back"_s);
    QVERIFY(subtitle);
    // rgba() includes the alpha byte, so a change to the subtitle's transparency fails this check
    // even if its RGB stays the same.
    QCOMPARE(subtitle->palette().color(QPalette::WindowText).rgba(), 0x8A000000u);
    // A plain apostrophe here, unlike the landing page.
    QVERIFY(labelWithText(m_screen, u"Don't have an account? "_s));
    // Looked up by the object name registerLink; the pointing-hand cursor is what marks it as
    // clickable.
    auto *link = child<TextLink>(m_screen, u"registerLink"_s);
    QCOMPARE(link->text(), u"Register"_s);
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);

    auto *email = child<TextField>(m_screen, u"email"_s);
    auto *password = child<TextField>(m_screen, u"password"_s);
    QCOMPARE(email->label(), u"Email"_s);
    QCOMPARE(email->hint(), u"Email"_s);
    QCOMPARE(password->label(), u"Password"_s);
    QCOMPARE(password->hint(), u"Password"_s);
    // Only the e-mail field's style is checked here; the register page tests cover every field.
    QCOMPARE(email->fieldStyle().radius, 8.0);
    QCOMPARE(email->fieldStyle().fillColor.rgba(), 0xFFFFFFFFu);

    auto *button = child<QPushButton>(m_screen, u"loginButton"_s);
    QCOMPARE(button->text(), u"Login"_s);
    QVERIFY(button->isEnabled());
    // The fields and the button take the column's width.
    QCOMPARE(email->width(), button->width());
    // Both fields are compared to the button, so a field that shrinks or overflows the column
    // fails here.
    QCOMPARE(password->width(), button->width());
    // At rest the busy overlay must stay hidden and the button enabled.
    QCOMPARE(child<QWidget>(m_screen, u"busyOverlay"_s)->isVisible(), false);
}

// A row's target is either a label's text or, with a leading #, a widget's object name such as
// loginButton.
void TestLoginScreen::textsAsBuilt_data()
{
    velnor::testing::addTextLookColumns();
    const int bold = QFont::Bold;
    QTest::newRow("title") << u"Login"_s << 32 << bold << qint64(0xFF000000);
    QTest::newRow("subtitle") << u"Welcome back"_s << 16 << -1 << qint64(0x8A000000);
    QTest::newRow("button label") << u"#loginButton"_s << 16 << -1 << qint64(0xFFFFFFFF);
    QTest::newRow("register prompt") << u"Don't have an account? "_s << 14 << -1 << qint64(0xFF9E9E9E);
    QTest::newRow("register link") << u"#registerLink"_s << 14 << bold << qint64(0xFF2196F3);
}

void TestLoginScreen::textsAsBuilt()
{
    // The helper reads the current data row and returns a readable description on mismatch. An
    // empty string means the row passed.
    const QString fault = velnor::testing::textLookFault(m_screen);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestLoginScreen::gapsAsBuilt_data()
{
    velnor::testing::addGapColumns();
    // Each row names an upper and a lower item and the pixel gap expected between them, e.g. 8
    // between the title and the subtitle.
    QTest::newRow("title to subtitle") << u"Login"_s << u"Welcome back"_s << 8;
    QTest::newRow("subtitle to e-mail") << u"Welcome back"_s << u"#email"_s << 32;
    QTest::newRow("e-mail to password") << u"#email"_s << u"#password"_s << 16;
    QTest::newRow("password to button") << u"#password"_s << u"#loginButton"_s << 32;
    QTest::newRow("button to register line") << u"#loginButton"_s << u"^#registerLink"_s << 24;
}

void TestLoginScreen::gapsAsBuilt()
{
    const QString fault = velnor::testing::gapFault(m_screen);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestLoginScreen::overlayAndButtonAsBuilt()
{
    // Checks the busy overlay against the login button, given by object name.
    const QString fault = velnor::testing::busyFormFault(m_screen, u"loginButton"_s);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestLoginScreen::passwordVisibilityToggles()
{
    auto *password = child<TextField>(m_screen, u"password"_s);
    auto *editor = qobject_cast<QLineEdit *>(password->editor());
    QVERIFY(editor);
    // Text is typed first so the test can show that toggling visibility keeps it.
    QTest::keyClicks(editor, u"s3cret"_s);

    // The field starts obscured, with the slashed-eye glyph.
    QCOMPARE(editor->echoMode(), QLineEdit::Password);
    QCOMPARE(password->visibilityGlyph(), IconGlyph::EyeSlash);
    auto *toggle = child<QToolButton>(password);
    QVERIFY(toggle && toggle->isVisible());
    const QString overlap = velnor::testing::eyeOverLabelFault(m_screen); // in the smallest window
    QVERIFY2(overlap.isEmpty(), qPrintable(overlap));

    // The first click reveals the text and switches to the open-eye glyph, without changing what
    // was typed.
    click(toggle);
    QCOMPARE(editor->echoMode(), QLineEdit::Normal);
    QCOMPARE(password->visibilityGlyph(), IconGlyph::Eye);
    QCOMPARE(password->text(), u"s3cret"_s);

    // A second click restores the obscured state, so the toggle flips both ways.
    click(toggle);
    QCOMPARE(editor->echoMode(), QLineEdit::Password);
    QCOMPARE(password->visibilityGlyph(), IconGlyph::EyeSlash);
    // The e-mail field has no such toggle.
    QVERIFY(!child<QToolButton>(child<TextField>(m_screen, u"email"_s)) ||
            !child<QToolButton>(child<TextField>(m_screen, u"email"_s))->isVisible());
}

void TestLoginScreen::formScrollsOnlyWhenTooShort_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("scrolls");
    // 700 pixels leaves room for the whole form. At 260 it no longer fits, so the scroll area gets
    // a range.
    QTest::newRow("tall window") << 700 << false;
    QTest::newRow("short window") << 260 << true;
}

void TestLoginScreen::formScrollsOnlyWhenTooShort()
{
    QFETCH(int, height);
    QFETCH(bool, scrolls);
    // The resize is asynchronous: QTRY_COMPARE waits for it, then pending LayoutRequest events are
    // flushed so the scroll range is current before it is read.
    m_window->resize(QSize(1100, height));
    QTRY_COMPARE(m_window->window()->size(), QSize(1100, height));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto *scroll = child<QScrollArea>(m_screen);
    QVERIFY(scroll);
    // A scroll bar maximum above 0 means the content is taller than the viewport.
    QCOMPARE(scroll->verticalScrollBar()->maximum() > 0, scrolls);

    auto *title = labelWithText(m_screen, u"Login"_s);
    auto *link = child<TextLink>(m_screen, u"registerLink"_s);
    const QWidget *viewport = scroll->viewport();
    // above is the title's top in viewport coordinates; below is the space under the register
    // line, measured from the link's parent row.
    const int above = title->mapTo(viewport, QPoint(0, 0)).y();
    const int below = viewport->height() - link->parentWidget()->mapTo(viewport, QPoint(0, 0)).y() -
                      link->parentWidget()->height();
    if (!scrolls) {
        // When nothing scrolls, the form is centred vertically. The 2-pixel tolerance absorbs an
        // odd leftover split unevenly.
        QVERIFY2(qAbs(above - below) <= 2, qPrintable(u"above %1, below %2"_s.arg(above).arg(below)));
        return;
    }
    // Scrolled to the end, the register line comes into view.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    // After scrolling to the end, the link's bottom edge must lie inside the viewport, neither
    // below it nor above its top.
    const int linkBottom = link->mapTo(viewport, QPoint(0, link->height())).y();
    QVERIFY(linkBottom <= viewport->height());
    QVERIFY(linkBottom > 0);
}

// Typed e-mail text is set first so the test can prove the same screen instance survives the round
// trip.
void TestLoginScreen::registerOpensOverTheFormAndKeepsIt()
{
    child<TextField>(m_screen, u"email"_s)->setText(u"kept@example.com"_s);
    click(labelWithText(m_screen, u"Don't have an account? "_s));
    // Clicking the prompt label must not navigate; only the link does, so the stack depth stays 1.
    QCOMPARE(m_window->navigator()->depth(), 1);

    click(child<TextLink>(m_screen, u"registerLink"_s));
    // settle waits for the page transition to finish before the stack is inspected.
    QVERIFY(m_window->settle());
    QCOMPARE(m_window->navigator()->depth(), 2);
    QVERIFY(qobject_cast<RegisterPage *>(m_window->top()));

    m_window->navigator()->pop();
    QVERIFY(m_window->settle());
    // After pop, the top is the very same widget with its text, not a rebuilt screen.
    QCOMPARE(m_window->top(), m_screen);
    QCOMPARE(child<TextField>(m_screen, u"email"_s)->text(), u"kept@example.com"_s);
}

QTEST_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
