/*
 * Tests WindowTitleBar inside one shared 900 by 600 widget that the window-frame layer treats as
 * the host window. initTestCase builds that widget with the bar at its top and shows it through
 * the frame's show gate. The caption button tests click, hover and press buttons found left to
 * right by button(index), then check window state, glyphs, names and colours. The maximise and
 * minimise tests put the window back to normal before they end. The border tests build their own
 * WindowBorder objects and check edge widths and painted pixels.
 */
#include "Reusable_Widget/WindowsTitleBar.h"
#include "velnor/plugins/window_frame.h"
#include "velnor/toolkit/move_window.h"
#include "velnor/toolkit/window_border.h"
#include "velnor/toolkit/window_frame.h"

#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::StringLiterals;
using velnor::app::WindowTitleBar;
using velnor::toolkit::CaptionButton;
using velnor::toolkit::WindowFrame;

namespace {
// Configured as the host does, before the application object exists.
[[maybe_unused]] const int configured = frame_configure(FRAME_CUSTOM | FRAME_START_HIDDEN);

// Packs a colour as ARGB so it compares directly with the values in the data table, alpha
// included.
QRgb rgba(QColor c)
{
    return c.rgba();
}
} // namespace

// The title bar in a main window the window-frame layer recognises, as in the running program.
class TestTitleBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void captionMetricsAreTheSameAtEveryDpi();
    void buttonColoursFollowTheMouse_data();
    void buttonColoursFollowTheMouse();
    void maximiseThenRestoreTogglesWindowAndGlyph();
    void doubleClickOnDragAreaKeepsTheGlyph();
    void minimiseButtonMinimisesTheWindow();
    void borderIsOnePhysicalPixelWiderAtTheTop();
    void borderIsPaintedOnEveryEdge_data();
    void borderIsPaintedOnEveryEdge();
    void windowCannotBeMadeSmallerThanItsMinimum();

private:
    CaptionButton *button(int index) const;
    QWidget *m_window = nullptr;
    WindowTitleBar *m_bar = nullptr;
};

void TestTitleBar::initTestCase()
{
    m_window = new QWidget;
    // The frame layer recognises the host by this object name.
    m_window->setObjectName(QStringLiteral(HOST_WINDOW_CLASS));
    m_window->resize(900, 600);
    (void)m_window->winId();
    auto *column = new QVBoxLayout(m_window);
    column->setContentsMargins(0, 0, 0, 0);
    m_bar = new WindowTitleBar;
    column->addWidget(m_bar);
    column->addStretch();
    QVERIFY(WindowFrame::instance().isAvailable());
    // The host's own show is held back by the gate; the application's show after allowing it is not.
    m_window->show();
    QCoreApplication::processEvents(); // whatever the show posted has run
    // The gate held the host's show back, so the frame still reports the window as hidden.
    QVERIFY(!window_frame_api().window->is_visible());
    window_frame_api().window->allow_show(true);
    WindowFrame::instance().show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestTitleBar::cleanupTestCase()
{
    delete m_window;
}

CaptionButton *TestTitleBar::button(int index) const
{
    // findChildren gives no order, so the buttons are sorted by x: 0 is minimise, 1 is maximise or
    // restore, 2 is close. value() returns null for an index out of range.
    const auto buttons = m_bar->buttons()->findChildren<CaptionButton *>(Qt::FindDirectChildrenOnly);
    QList<CaptionButton *> ordered(buttons.begin(), buttons.end());
    std::sort(ordered.begin(), ordered.end(), [](auto *a, auto *b) { return a->x() < b->x(); });
    return ordered.value(index);
}

void TestTitleBar::captionMetricsAreTheSameAtEveryDpi()
{
    // The caption is 31 high while the buttons are 30, in logical units at any DPI.
    QCOMPARE(WindowFrame::instance().captionHeight(), 31.0);
    QCOMPARE(m_bar->height(), 31);
    QCOMPARE(WindowFrame::instance().captionButtonSize(), QSizeF(46.0, 30.0));
    QCOMPARE(button(2)->size(), QSize(46, 30));
}

void TestTitleBar::buttonColoursFollowTheMouse_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("state");
    QTest::addColumn<uint>("background");
    QTest::addColumn<uint>("glyph");
    // Each row gives a button index, a pointer state, and the expected background and glyph
    // colours.
    QTest::newRow("minimise at rest") << 0 << "rest" << 0x00000000u << 0xFF000000u;
    QTest::newRow("minimise hovered") << 0 << "hover" << 0xFF00A0F6u << 0xFF005F9Eu;
    QTest::newRow("minimise pressed") << 0 << "press" << 0xFF005F9Eu << 0xFF00D4FFu;
    QTest::newRow("maximise hovered") << 1 << "hover" << 0xFF00A0F6u << 0xFF005F9Eu;
    QTest::newRow("close at rest") << 2 << "rest" << 0x00000000u << 0xFF000000u;
    QTest::newRow("close hovered") << 2 << "hover" << 0xFFD32F2Fu << 0xFFFFFFFFu;
    QTest::newRow("close pressed") << 2 << "press" << 0xFFB71C1Cu << 0xFFF0F0F0u;
}

void TestTitleBar::buttonColoursFollowTheMouse()
{
    QFETCH(int, index);
    QFETCH(QString, state);
    QFETCH(uint, background);
    QFETCH(uint, glyph);
    // Park the pointer on the bar's text, away from every button.
    QWindow *window = m_window->windowHandle();
    // Starting each row away from the buttons clears any hover left by the previous row.
    QTest::mouseMove(window, m_bar->mapTo(m_window, QPoint(20, 10)));
    CaptionButton *b = button(index);
    QVERIFY(b);
    const QPoint centre = b->rect().center();
    // Rest rows leave the pointer parked, hover rows move it to the button's centre, and press
    // rows also press there.
    if (state != QLatin1String("rest"))
        QTest::mouseMove(window, b->mapTo(m_window, centre));
    if (state == QLatin1String("press"))
        QTest::mousePress(b, Qt::LeftButton, {}, centre);
    // QTRY retries the check, since the colour changes only once the events are handled.
    QTRY_COMPARE(rgba(b->backgroundColor()), QRgb(background));
    QCOMPARE(rgba(b->iconColor()), QRgb(glyph));
    // Pressing the close button would close the window: cancel by releasing outside it.
    if (state == QLatin1String("press")) {
        QTest::mouseMove(window, m_bar->mapTo(m_window, QPoint(20, 10)));
        // Releasing at (-50, -50), outside the button, means no click is delivered.
        QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(-50, -50));
    }
    // Confirms the window is still shown after every row, the close rows included.
    QVERIFY(m_window->isVisible());
}

void TestTitleBar::maximiseThenRestoreTogglesWindowAndGlyph()
{
    QCOMPARE(button(1)->glyph(), CaptionButton::Glyph::Maximize);
    QTest::mouseClick(button(1), Qt::LeftButton);
    QTRY_VERIFY(m_window->isMaximized());
    QTRY_COMPARE(button(1)->glyph(), CaptionButton::Glyph::Restore);
    // Screen readers hear what the middle button does now.
    QCOMPARE(button(1)->accessibleName(), u"Restore"_s);
    QTest::mouseClick(button(1), Qt::LeftButton);
    QTRY_VERIFY(!m_window->isMaximized());
    QTRY_COMPARE(button(1)->glyph(), CaptionButton::Glyph::Maximize);
    QCOMPARE(button(1)->accessibleName(), u"Maximize"_s);
}

void TestTitleBar::doubleClickOnDragAreaKeepsTheGlyph()
{
    auto *dragArea = m_bar->findChild<velnor::toolkit::MoveWindow *>();
    QVERIFY(dragArea);
    QVERIFY(!m_window->isMaximized());
    // A double-click on the drag area maximises the window without using the button.
    QTest::mouseDClick(dragArea, Qt::LeftButton);
    QTRY_VERIFY(m_window->isMaximized());
    QCoreApplication::processEvents(); // what the maximising posted has run
    QCOMPARE(button(1)->glyph(), CaptionButton::Glyph::Maximize);
    // The button still toggles by the window's real state: restore.
    QTest::mouseClick(button(1), Qt::LeftButton);
    // The window ends unmaximised for the tests that follow.
    QTRY_VERIFY(!m_window->isMaximized());
}

void TestTitleBar::minimiseButtonMinimisesTheWindow()
{
    QVERIFY(!m_window->isMinimized());
    QTest::mouseClick(button(0), Qt::LeftButton);
    QTRY_VERIFY(m_window->isMinimized());
    // showNormal returns the shared window for the tests that follow.
    m_window->showNormal();
    QTRY_VERIFY(!m_window->isMinimized());
}

void TestTitleBar::borderIsOnePhysicalPixelWiderAtTheTop()
{
    velnor::toolkit::WindowBorder border(QColor::fromRgba(0xFF805306), 1.0, new QWidget);
    // The border's DPI comes from its device pixel ratio, and the top edge is one physical pixel
    // wider. At ratio 1, dpi is 96 and the top is 2.0. At ratio 2, dpi is 192 and the top is 1.5.
    const qreal dpi = 96.0 * border.devicePixelRatioF();
    const QMarginsF edges = border.edges();
    QCOMPARE(edges.left(), 1.0);
    QCOMPARE(edges.right(), 1.0);
    QCOMPARE(edges.bottom(), 1.0);
    QVERIFY(qFuzzyCompare(edges.top(), 1.0 + 96.0 / dpi));
    QCOMPARE(window_frame_api().window->maximized_cut(), 1);
}

void TestTitleBar::borderIsPaintedOnEveryEdge_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("even") << QSize(120, 80);
    // An odd size checks that edges are still painted when dimensions do not halve evenly.
    QTest::newRow("odd") << QSize(901, 601);
}

void TestTitleBar::borderIsPaintedOnEveryEdge()
{
    QFETCH(QSize, size);
    auto *content = new QWidget;
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, Qt::white);
    content->setPalette(palette);
    velnor::toolkit::WindowBorder border(QColor::fromRgba(0xFF805306), 1.0, content);
    border.resize(size);
    const QImage frame = border.grab().toImage();
    const int w = frame.width();
    const int h = frame.height();
    const QRgb colour = 0xFF805306;
    // The outermost physical pixel of each edge, at its middle and at both of its ends.
    for (int x : {0, w / 2, w - 1}) {
        QCOMPARE(frame.pixel(x, 0), colour);
        QCOMPARE(frame.pixel(x, h - 1), colour);
    }
    for (int y : {0, h / 2, h - 1}) {
        QCOMPARE(frame.pixel(0, y), colour);
        QCOMPARE(frame.pixel(w - 1, y), colour);
    }
    // Inside, the content shows, right up to two physical pixels from each edge.
    QCOMPARE(frame.pixel(w / 2, h / 2), QColor(Qt::white).rgba());
    QCOMPARE(frame.pixel(w - 3, h / 2), QColor(Qt::white).rgba());
    QCOMPARE(frame.pixel(w / 2, h - 3), QColor(Qt::white).rgba());
}

void TestTitleBar::windowCannotBeMadeSmallerThanItsMinimum()
{
    // The window is already 900 by 600, so the resize below 500 by 400 must leave it there. The
    // minimum stays set once this test ends.
    WindowFrame::instance().setMinSize(QSize(900, 600));
    m_window->resize(500, 400);
    QCOMPARE(m_window->size(), QSize(900, 600));
}

QTEST_MAIN(TestTitleBar)
#include "tst_title_bar.moc"
