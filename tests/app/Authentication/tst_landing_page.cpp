/*
 * Tests for the landing page and the frame it sits in. Each test builds a fresh AccountsTestWindow
 * whose first page comes from a factory lambda, then checks one thing: the frame's geometry, fonts
 * and colours, pixels in a grabbed image, the push and pop slides timed by a stepped
 * AnimationClock, or how the register line and the button wrap. geometryIn puts rectangles from
 * different parents into one coordinate system. whiteInkRuns reduces a button image to the row
 * ranges of its label, so that text lines can be counted.
 */
#include "accounts_test_window.h"
#include "animation_clock.h"

#include "Authentication/LoginPage.h"
#include "Authentication/LoginScreen.h"
#include "Authentication/RegisterPage.h"
#include "Authentication/account_screen_frame.h"
#include "Authentication/prompt_line.h"
#include "Authentication/text_link.h"
#include "Reusable_Widget/WindowsTitleBar.h"
#include "velnor/ui/text_field.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using velnor::app::AccountScreenFrame;
using velnor::app::AppServices;
using velnor::app::LoginPage;
using velnor::app::LoginScreen;
using velnor::app::RegisterPage;
using velnor::app::TextLink;
using namespace std::chrono_literals;
using velnor::testing::AccountsTestWindow;
using velnor::testing::AnimationClock;
using velnor::testing::child;
using velnor::testing::click;
using velnor::testing::labelWithText;

namespace {
// Maps the widget's origin into the ancestor's coordinates and keeps the widget's own size. Panels
// nested at different depths can then be compared directly.
QRect geometryIn(const QWidget *widget, const QWidget *ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// The rows of a button's image holding white ink (its label), as runs: one per painted line.
QList<std::pair<int, int>> whiteInkRuns(const QImage &image)
{
    // A row counts as ink when any pixel in it has red and green both above 230. Blue is not
    // checked. Inked rows that follow each other merge into one run. For example, inked rows 20,
    // 21, 22, 40 and 41 give {20,22} and {40,41}. An empty image gives no runs.
    QList<std::pair<int, int>> runs;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        // The scan of a row stops at its first inked pixel, because one is enough to mark the row.
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qRed(image.pixel(x, y)) > 230 && qGreen(image.pixel(x, y)) > 230;
        if (!ink)
            continue;
        // The run grows only when the previous run ended on the row just above. A gap of even one
        // blank row starts a new run.
        if (!runs.isEmpty() && runs.last().second == y - 1)
            runs.last().second = y;
        else
            runs.append({y, y});
    }
    return runs;
}

} // namespace

// The landing page and the account-screen frame it shares with the other account screens.
class TestLandingPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frameKeepsSevenToThreeSplit_data();
    void frameKeepsSevenToThreeSplit();
    void showsItsTextsExactly();
    void textsAsBuilt_data();
    void textsAsBuilt();
    void gapsAsBuilt_data();
    void gapsAsBuilt();
    void buttonAndDividerAsPainted();
    void controlsSlideInNewScreensAndBack_data();
    void controlsSlideInNewScreensAndBack();
    void reopenedSignInScreenStartsEmpty();
    void onlyTheRegisterWordReacts();
    void registerLineWrapsAsOneCentredParagraph_data();
    void registerLineWrapsAsOneCentredParagraph();
    void buttonHeightFollowsItsWidthInOnePass_data();
    void buttonHeightFollowsItsWidthInOnePass();

private:
    // This value is copied into a local before each factory lambda captures it. The lambda then
    // owns its own copy and does not reach back into the test object.
    AppServices m_services; // the landing page calls no service
};

void TestLandingPage::frameKeepsSevenToThreeSplit_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::newRow("minimum window") << QSize(900, 600);
    QTest::newRow("wide window") << QSize(1920, 1000);
    QTest::newRow("odd width") << QSize(1001, 700);
}

void TestLandingPage::frameKeepsSevenToThreeSplit()
{
    QFETCH(QSize, windowSize);
    const AppServices services = m_services;
    // The window is built at the minimum size and then resized. Each row therefore also checks
    // that the frame follows a resize.
    AccountsTestWindow window([services] { return new LoginPage(services); }, QSize(900, 600));
    window.resize(windowSize);
    auto *frame = child<AccountScreenFrame>(window.top());
    QVERIFY(frame);
    // Lets the layout apply the resize before any geometry is read.
    QCoreApplication::processEvents();

    const QRect row = geometryIn(frame->panels(), window.window());
    const QRect image = geometryIn(frame->imagePanel(), window.window());
    const QRect panel = geometryIn(frame->contentPanel(), window.window());
    const QRect bar = geometryIn(frame->titleBar(), window.window());

    // Title bar on top, the row fills the rest down to the 1-pixel bottom border.
    QCOMPARE(row.top(), bar.bottom() + 1);
    // QRect::bottom is top + height - 1, and the window's last row (height - 1) is the bottom
    // border. The panels therefore end one row above it.
    QCOMPARE(row.bottom(), windowSize.height() - 2);
    // Allows one pixel of rounding. For a row 999 wide, 0.7 × 999 = 699.3, so an image panel 699
    // or 700 wide passes.
    QVERIFY(qAbs(image.width() - row.width() * 0.7) <= 1.0);
    QCOMPARE(image.width() + panel.width(), row.width());
    QCOMPARE(image.left(), row.left());
    QCOMPARE(image.height(), row.height());
    QCOMPARE(panel.height(), row.height());

    // The content sits 40 in from both sides of its panel, its column centred vertically.
    auto *title = labelWithText(frame, u"Let\u2019s upgrade your learning experience"_s);
    QVERIFY(title);
    // The content column is the first item in the content panel's layout. The title and the
    // register line both sit inside it.
    QWidget *content = frame->contentPanel()->layout()->itemAt(0)->widget();
    const QRect inner = geometryIn(content, window.window());
    QCOMPARE(inner.left(), panel.left() + 40);
    QCOMPARE(inner.right(), panel.right() - 40);
    auto *registerLink = child<TextLink>(frame, u"registerLink"_s);
    const int above = geometryIn(title, window.window()).top() - row.top();
    const int below = row.bottom() - geometryIn(registerLink->parentWidget(), window.window()).bottom();
    // Equal space above the title and below the register line, within 2 pixels, shows that the
    // column is centred vertically.
    QVERIFY2(qAbs(above - below) <= 2, qPrintable(u"above %1, below %2"_s.arg(above).arg(below)));
}

void TestLandingPage::showsItsTextsExactly()
{
    const AppServices services = m_services;
    AccountsTestWindow window([services] { return new LoginPage(services); });
    auto *page = window.top();

    auto *title = labelWithText(page, u"Let\u2019s upgrade your learning experience"_s);
    QVERIFY(title);
    QCOMPARE(title->font().pixelSize(), 24);
    QCOMPARE(title->font().weight(), QFont::Bold);
    auto *prompt = labelWithText(page, u"Don\u2019t have an account? "_s);
    QVERIFY(prompt);
    QCOMPARE(prompt->palette().color(QPalette::WindowText).rgba(), 0xFF9E9E9Eu);
    QVERIFY(labelWithText(page, u"OR"_s));
    auto *link = child<TextLink>(page, u"registerLink"_s);
    QCOMPARE(link->text(), u"Register"_s);
    QCOMPARE(link->palette().color(QPalette::WindowText).rgba(), 0xFF448AFFu);
    QCOMPARE(link->font().weight(), QFont::Bold);
    // The pointer keeps its arrow over the link on this page.
    QCOMPARE(link->cursor().shape(), Qt::ArrowCursor);

    auto *button = child<QPushButton>(page, u"continueWithEmail"_s);
    QCOMPARE(button->text(), u"Continue with Email"_s);
    QVERIFY(button->height() >= 50);
    // The button spans the full width of the column that holds the title.
    QCOMPARE(button->width(), title->parentWidget()->width());
}

void TestLandingPage::textsAsBuilt_data()
{
    // The test passes only when textLookFault returns an empty string. Any text it returns is
    // printed as the failure message.
    velnor::testing::addTextLookColumns();
    const int bold = QFont::Bold;
    QTest::newRow("title") << u"Let\u2019s upgrade your learning experience"_s << 24 << bold << -1LL;
    QTest::newRow("button label") << u"#continueWithEmail"_s << 20 << -1 << qint64(0xFFFFFFFF);
    QTest::newRow("register prompt") << u"Don\u2019t have an account? "_s << 16 << -1 << qint64(0xFF9E9E9E);
    QTest::newRow("register link") << u"#registerLink"_s << 16 << bold << qint64(0xFF448AFF);
}

void TestLandingPage::textsAsBuilt()
{
    const AppServices services = m_services;
    AccountsTestWindow window([services] { return new LoginPage(services); });
    const QString fault = velnor::testing::textLookFault(window.top());
    // textLookFault reads the rows that textsAsBuilt_data added through QTest, not any argument.
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestLandingPage::gapsAsBuilt_data()
{
    velnor::testing::addGapColumns();
    QTest::newRow("title to button") << u"Let\u2019s upgrade your learning experience"_s
                                     << u"#continueWithEmail"_s << 40;
    QTest::newRow("button to divider") << u"#continueWithEmail"_s << u"^OR"_s << 30;
    QTest::newRow("divider to register line") << u"^OR"_s << u"^#registerLink"_s << 30;
}

void TestLandingPage::gapsAsBuilt()
{
    const AppServices services = m_services;
    AccountsTestWindow window([services] { return new LoginPage(services); });
    // Works the same way as textsAsBuilt, using the selector pairs and expected gaps added in
    // gapsAsBuilt_data.
    const QString fault = velnor::testing::gapFault(window.top());
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestLandingPage::buttonAndDividerAsPainted()
{
    const AppServices services = m_services;
    AccountsTestWindow window([services] { return new LoginPage(services); });
    QWidget *page = window.top();
    const QImage image = page->grab().toImage();
    auto *button = child<QPushButton>(page, u"continueWithEmail"_s);
    // Samples the fill 12 pixels in from the button's left edge at mid-height, away from the
    // label. The expected value is the colour the link text uses.
    QCOMPARE(image.pixel(button->mapTo(page, QPoint(12, button->height() / 2))), 0xFF448AFFu);

    // The divider: a grey line 1 high on each side of "OR", 10 away from the word.
    auto *word = labelWithText(page, u"OR"_s);
    const QRect box(word->mapTo(page, QPoint(0, 0)), word->size());
    // The text rectangle is the label box minus its contents margins. Each end of the divider then
    // lies 10 pixels of gap plus one pixel beyond the text's edge. For example, a text left edge
    // at 300 gives leftEnd 289.
    const QRect text = box.marginsRemoved(word->contentsMargins());
    const int y = text.center().y();
    const int leftEnd = text.left() - 10 - 1;
    const int rightStart = text.right() + 10 + 1;
    // Either y or y + 1 may hold the line, depending on how the centre row rounds.
    QCOMPARE(image.pixel(leftEnd, y) == 0xFFE0E0E0u || image.pixel(leftEnd, y + 1) == 0xFFE0E0E0u, true);
    QCOMPARE(image.pixel(rightStart, y) == 0xFFE0E0E0u || image.pixel(rightStart, y + 1) == 0xFFE0E0E0u,
             true);
    // Scanning the whole label height 20 pixels further left must find exactly one grey row. This
    // shows the line is one pixel high and not repeated.
    int greyRows = 0;
    for (int row = box.top(); row <= box.bottom(); ++row)
        greyRows += image.pixel(leftEnd - 20, row) == 0xFFE0E0E0u;
    QCOMPARE(greyRows, 1);
    // This pixel is inside the 10-pixel gap and 4 rows off the line's centre, so neither the
    // divider nor the word's ink should reach it.
    QCOMPARE(image.pixel(text.left() - 5, y - 4), 0xFFFFFFFFu); // the space beside the word stays white
}

void TestLandingPage::controlsSlideInNewScreensAndBack_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("opensSignIn");
    // fromSide sets the sign of the expected x during the slide.
    QTest::addColumn<int>("fromSide"); // +1 from the right, -1 from the left
    QTest::newRow("Continue with Email") << u"continueWithEmail"_s << true << 1;
    QTest::newRow("Register") << u"registerLink"_s << false << -1;
}

void TestLandingPage::controlsSlideInNewScreensAndBack()
{
    QFETCH(QString, control);
    QFETCH(bool, opensSignIn);
    QFETCH(int, fromSide);

    const AppServices services = m_services;
    AccountsTestWindow window([services] { return new LoginPage(services); });
    QWidget *landing = window.top();
    const QImage before = landing->grab().toImage();
    const int width = window.window()->width();
    AnimationClock clock;

    click(child<QWidget>(landing, control));
    // The push has started but not finished, so the clock steps below control every later
    // position.
    QVERIFY(window.navigator()->isTransitioning());
    QWidget *opened = window.top();
    QVERIFY(opened != landing);
    QVERIFY(opensSignIn ? bool(qobject_cast<LoginScreen *>(opened))
                        : bool(qobject_cast<RegisterPage *>(opened)));
    QCoreApplication::processEvents(); // the animation system takes the slide on
    // Halfway through its 300 ms, the linear slide has come half the way from its side; only the new
    // page moves.
    clock.step(150ms);
    // With a window 900 wide, the new page is expected near x = 450 when it comes from the right,
    // and near -450 when it comes from the left.
    QVERIFY2(qAbs(opened->x() - fromSide * width / 2) <= 1, qPrintable(QString::number(opened->x())));
    QCOMPARE(landing->pos(), QPoint(0, 0));
    QVERIFY(landing->isVisible());
    // 150 + 149 ms totals 299. The slide must still be running one millisecond before its 300 ms
    // end.
    clock.step(149ms);
    QVERIFY(window.navigator()->isTransitioning());
    // At 299 ms the page has still not reached 0; it remains on the side it entered from.
    QVERIFY2(opened->x() * fromSide > 0, qPrintable(QString::number(opened->x())));
    clock.step(1ms);
    QVERIFY(!window.navigator()->isTransitioning());
    QCOMPARE(window.navigator()->depth(), 2);
    // Once the slide ends, the new page sits at the origin and both pages stay on the stack.
    QCOMPARE(opened->pos(), QPoint(0, 0));

    // Back: the same slide, the other way, in the same time.
    QPointer<QWidget> leaving(opened);
    window.navigator()->pop();
    QCoreApplication::processEvents();
    clock.step(150ms);
    QVERIFY(leaving);
    // Halfway back, the leaving page is at half the width again, on the same side it entered from.
    QVERIFY2(qAbs(leaving->x() - fromSide * width / 2) <= 1, qPrintable(QString::number(leaving->x())));
    clock.step(149ms);
    QVERIFY(window.navigator()->isTransitioning());
    clock.step(1ms);
    QVERIFY(!window.navigator()->isTransitioning());
    QTRY_VERIFY(!leaving);
    QCOMPARE(window.navigator()->depth(), 1);
    QCOMPARE(window.top(), landing);
    QVERIFY(landing->isVisible());
    // An identical grab shows that the covered landing page was neither moved nor repainted
    // differently by the round trip.
    QCOMPARE(landing->grab().toImage(), before);
}

void TestLandingPage::reopenedSignInScreenStartsEmpty()
{
    const AppServices services = m_services;
    AccountsTestWindow window([services] { return new LoginPage(services); });
    QWidget *landing = window.top();

    click(child<QWidget>(landing, u"continueWithEmail"_s));
    QVERIFY(window.settle());
    // The QPointer lets the test wait until the first sign-in screen is destroyed after the pop.
    QPointer<QWidget> first(window.top());
    child<velnor::ui::TextField>(first, u"email"_s)->setText(u"someone@example.com"_s);
    child<velnor::ui::TextField>(first, u"password"_s)->setText(u"secret"_s);
    window.navigator()->pop();
    QVERIFY(window.settle());
    // Waiting here ensures the next click has to build a new screen instead of reusing the one
    // with filled fields.
    QTRY_VERIFY(!first);

    // A second push from the same landing page. Its fields must start empty even though the first
    // screen's were filled.
    click(child<QWidget>(landing, u"continueWithEmail"_s));
    QVERIFY(window.settle());
    QWidget *second = window.top();
    QVERIFY(qobject_cast<LoginScreen *>(second));
    QCOMPARE(child<velnor::ui::TextField>(second, u"email"_s)->text(), QString());
    QCOMPARE(child<velnor::ui::TextField>(second, u"password"_s)->text(), QString());
}

void TestLandingPage::onlyTheRegisterWordReacts()
{
    const AppServices services = m_services;
    AccountsTestWindow window([services] { return new LoginPage(services); });
    QWidget *landing = window.top();
    auto *prompt = labelWithText(landing, u"Don\u2019t have an account? "_s);
    auto *link = child<TextLink>(landing, u"registerLink"_s);

    // Three near misses follow: a click on the prompt words, a click one pixel in from the line's
    // left edge, and a press on the link that is released 20 pixels past its right edge.
    click(prompt);
    QTest::mouseClick(link->parentWidget(), Qt::LeftButton, {},
                      QPoint(1, link->parentWidget()->height() / 2));
    // A press that leaves the word before the release is no click either.
    QTest::mousePress(link, Qt::LeftButton, {}, link->rect().center());
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(link->width() + 20, link->height() / 2));
    // A click pushes at once, so no page has come by now.
    QCOMPARE(window.navigator()->depth(), 1);

    // Only this click on the word itself opens the register page.
    click(link);
    QVERIFY(window.settle());
    QCOMPARE(window.navigator()->depth(), 2);
    QVERIFY(qobject_cast<RegisterPage *>(window.top()));
}

void TestLandingPage::registerLineWrapsAsOneCentredParagraph_data()
{
    QTest::addColumn<bool>("landing");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("lines");
    QTest::newRow("landing page, smallest window") << true << QSize(900, 600) << 2;
    QTest::newRow("landing page, maximised") << true << QSize(1920, 1080) << 1;
    QTest::newRow("sign-in screen, smallest window") << false << QSize(900, 600) << 2;
    QTest::newRow("sign-in screen, maximised") << false << QSize(1920, 1080) << 1;
}

void TestLandingPage::registerLineWrapsAsOneCentredParagraph()
{
    QFETCH(bool, landing);
    QFETCH(QSize, size);
    QFETCH(int, lines);
    const AppServices services = m_services;
    AccountsTestWindow window(
        [services, landing]() -> QWidget * {
            if (landing)
                return new LoginPage(services);
            return new LoginScreen(services);
        },
        size);
    auto *link = child<TextLink>(window.top(), u"registerLink"_s);
    // The link's parent must be the PromptLine. The line count and the painted bands are read from
    // that parent.
    auto *line = qobject_cast<velnor::app::PromptLine *>(link->parentWidget());
    QVERIFY(line);
    QCOMPARE(line->lineCount(), lines);

    // Painted: every line of ink centred in the line's width.
    const QImage image = line->grab().toImage();
    // The top-left pixel is taken as the background. Any pixel that differs from it counts as ink.
    const QRgb background = image.pixel(0, 0);
    // Bands split the image evenly by line count. For example, a height of 45 with 2 lines gives
    // rows 0–21 and 22–43, and the leftover row 44 is not scanned.
    const int bandHeight = image.height() / lines;
    for (int band = 0; band < lines; ++band) {
        int left = image.width();
        int right = -1;
        for (int y = band * bandHeight; y < (band + 1) * bandHeight; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != background) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
            }
        }
        QVERIFY2(right >= 0, qPrintable(u"line %1 is empty"_s.arg(band)));
        // spaceRight is the blank width after the last ink. With a width of 300 and ink from 40 to
        // 259, both sides are 40, so the line is centred.
        const int spaceRight = image.width() - 1 - right;
        QVERIFY2(qAbs(left - spaceRight) <= 2,
                 qPrintable(u"line %1: %2 | %3"_s.arg(band).arg(left).arg(spaceRight)));
    }
    // The link flows on the last line, after the prompt's words with a blank between, or opens it.
    QVERIFY(link->geometry().top() >= (lines - 1) * bandHeight - 2);
    // Finds the right-most ink to the left of the link within the link's rows. If the link opens
    // the line, no ink is found, the value stays -1 and the check passes.
    int inkBefore = -1;
    for (int y = link->geometry().top(); y <= link->geometry().bottom(); ++y)
        for (int x = 0; x < link->geometry().left(); ++x)
            if (image.pixel(x, y) != background)
                inkBefore = qMax(inkBefore, x);
    // The prompt's ink must end more than 2 pixels before the link starts, which leaves a visible
    // blank between them.
    QVERIFY2(inkBefore < link->geometry().left() - 2,
             qPrintable(u"ink up to %1, link at %2"_s.arg(inkBefore).arg(link->geometry().left())));
}

void TestLandingPage::buttonHeightFollowsItsWidthInOnePass_data()
{
    QTest::addColumn<int>("fromWidth");
    QTest::addColumn<int>("toWidth");
    QTest::addColumn<int>("lines");
    // The rows move the width across the wrap point in both directions, and also change it without
    // crossing, so a stale height shows up either way.
    QTest::newRow("narrowed until it wraps") << 1600 << 900 << 2;
    QTest::newRow("widened onto one line") << 900 << 1600 << 1;
    QTest::newRow("narrowed, still one line") << 1600 << 1280 << 1;
    QTest::newRow("widened, still wrapped") << 900 << 905 << 2;
}

// A resize lays the button out for its new width at once: its label's lines fit inside it, and a
// later pass changes nothing.
void TestLandingPage::buttonHeightFollowsItsWidthInOnePass()
{
    QFETCH(int, fromWidth);
    QFETCH(int, toWidth);
    QFETCH(int, lines);
    const AppServices services = m_services;
    AccountsTestWindow window([services] { return new LoginPage(services); }, QSize(fromWidth, 700));
    auto *button = child<QPushButton>(window.top(), u"continueWithEmail"_s);
    window.resize(QSize(toWidth, 700)); // one pass of the event loop
    // The height is taken right after the single resize pass. A height that settles only after a
    // second pass would already differ here.
    const int height = button->height();

    const QList<std::pair<int, int>> runs = whiteInkRuns(button->grab().toImage());
    // Each run of white rows is one painted line of the label, so the count of runs must match the
    // expected count of wrapped lines.
    QCOMPARE(runs.size(), lines);
    // The label keeps most of its 16 of padding above and below (the glyphs' own leading aside).
    QVERIFY2(runs.first().first >= 12 && runs.last().second < height - 12,
             qPrintable(u"ink %1..%2 in %3"_s.arg(runs.first().first).arg(runs.last().second).arg(height)));

    // A pass that asks the button again changes nothing.
    button->updateGeometry();
    QCoreApplication::processEvents();
    QCOMPARE(button->height(), height);
}

QTEST_MAIN(TestLandingPage)
#include "tst_landing_page.moc"
