/*
 * Tests BusyOverlay over one part of a window, and its static gaussianBlur. Fixture builds a 400 x
 * 300 window with a title strip and a busy area, both split red and blue with a button each. Over
 * the area it places an overlay holding a white NewtonsCradle and a half-transparent black tint.
 * The tests check that input is blocked only in the area and focus is restored, that blur reaches
 * past the area while the tint is applied once, that the animation is centred and runs only while
 * shown, and how the blur treats flat images and a sharp edge.
 */
#include "velnor/ui/busy_overlay.h"
#include "velnor/ui/newtons_cradle.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using velnor::ui::BusyOverlay;
using velnor::ui::NewtonsCradle;

namespace {

// Returns a child widget that fills the given geometry with one solid colour through its palette.
QWidget *colouredBlock(QWidget *parent, const QRect &geometry, Qt::GlobalColor color)
{
    auto *block = new QWidget(parent);
    block->setGeometry(geometry);
    block->setAutoFillBackground(true);
    QPalette pal = block->palette();
    pal.setColor(QPalette::Window, color);
    block->setPalette(pal);
    return block;
}

// A 400 × 300 window: a 40-high title strip with a button, and below it the busy area with a button.
// Both are red on the left half and blue on the right half.
struct Fixture
{
    Fixture()
    {
        window.resize(400, 300);
        titleBar = new QWidget(&window);
        titleBar->setGeometry(0, 0, 400, 40);
        colouredBlock(titleBar, {0, 0, 200, 40}, Qt::red);
        colouredBlock(titleBar, {200, 0, 200, 40}, Qt::blue);
        titleButton = new QPushButton(u"x"_s, titleBar);
        titleButton->setGeometry(360, 5, 35, 30);
        area = new QWidget(&window);
        area->setGeometry(0, 40, 400, 260);
        colouredBlock(area, {0, 0, 200, 260}, Qt::red);
        colouredBlock(area, {200, 0, 200, 260}, Qt::blue);
        action = new QPushButton(u"Login"_s, area);
        action->setGeometry(150, 200, 100, 40);
        cradle = new NewtonsCradle(100, Qt::white);
        // 0x80000000 is black at alpha 128, the tint that brings the area's red down to about 127
        // in checkTintedOnce.
        overlay = new BusyOverlay(area, cradle, QColor::fromRgba(0x80000000));
        window.show();
    }

    QPoint inWindow(QWidget *w) const { return w->mapTo(&window, w->rect().center()); }
    // Grabs the whole window on each call, so every read shows what is painted at that moment.
    QRgb pixel(int x, int y) { return window.grab().toImage().pixel(x, y); }

    QWidget window;
    QWidget *titleBar = nullptr;
    QPushButton *titleButton = nullptr;
    QWidget *area = nullptr;
    QPushButton *action = nullptr;
    NewtonsCradle *cradle = nullptr;
    BusyOverlay *overlay = nullptr;
};

} // namespace

class TestBusyOverlay final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void takesInputInItsAreaOnly();
    void blurReachesBeyondTheAreaAndTintsOnce();
    void showsTheAnimationCentredWhileShown();
    void blurKeepsFlatAreasFlat_data();
    void blurKeepsFlatAreasFlat();
    void blurSpreadsAnEdgeEvenly();
};

void TestBusyOverlay::takesInputInItsAreaOnly()
{
    Fixture f;
    // Waits for an active window, not just an exposed one, because the test sends key presses to
    // it.
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    QSignalSpy actionClicks(f.action, &QPushButton::clicked);
    QSignalSpy titleClicks(f.titleButton, &QPushButton::clicked);
    f.action->setFocus();
    f.overlay->show();

    // Clicks go to the window handle in window coordinates, so they reach whichever widget is on
    // top, as real input would.
    QTest::mouseClick(f.window.windowHandle(), Qt::LeftButton, {}, f.inWindow(f.action));
    QCOMPARE(actionClicks.count(), 0);
    QTest::keyClick(f.window.windowHandle(), Qt::Key_Space);
    // Space would press the focused button and Tab would move focus; neither may take effect in
    // the area while the overlay is shown.
    QTest::keyClick(f.window.windowHandle(), Qt::Key_Tab);
    QCOMPARE(actionClicks.count(), 0);
    QVERIFY(!f.action->hasFocus());
    f.overlay->hide();
    QVERIFY(f.action->hasFocus()); // focus goes back where it was

    f.overlay->show();
    QTest::mouseClick(f.window.windowHandle(), Qt::LeftButton, {}, f.inWindow(f.titleButton));
    QCOMPARE(titleClicks.count(), 1); // the title strip still works through the blur
    QTest::mouseClick(f.window.windowHandle(), Qt::LeftButton, {}, f.inWindow(f.action));
    QCOMPARE(actionClicks.count(), 0);

    f.overlay->hide();
    QTest::mouseClick(f.window.windowHandle(), Qt::LeftButton, {}, f.inWindow(f.action));
    QCOMPARE(actionClicks.count(), 1);
}

void TestBusyOverlay::blurReachesBeyondTheAreaAndTintsOnce()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.overlay->show();
    QCoreApplication::processEvents();

    // In the title strip, beside the red/blue boundary, the blur mixes both colours.
    const QRgb edge = f.pixel(198, 20);
    // (198, 20) is 2 px left of the red/blue border in the title strip, outside the overlay's
    // area; more than 40 in both red and blue means the two colours were mixed there, while (40,
    // 20) is far from the border and stays nearly pure red.
    QVERIFY2(qRed(edge) > 40 && qBlue(edge) > 40, qPrintable(QString::number(edge, 16)));
    const QRgb farRed = f.pixel(40, 20);
    QVERIFY(qRed(farRed) > 230 && qBlue(farRed) < 25);

    // Inside the area the tint darkens once; refreshing after a resize must not darken again.
    auto checkTintedOnce = [&f] {
        const QRgb tinted = f.pixel(40, 100);
        // Black at alpha 128 over red leaves red near 127; a second tint would bring it near 63,
        // well outside the 12 of slack.
        return qAbs(qRed(tinted) - 127) <= 12 && qBlue(tinted) < 20;
    };
    QVERIFY(checkTintedOnce());
    f.window.resize(420, 300);
    // The backdrop is taken again once the new size has arrived: at once, or after a short debounce.
    const auto *debounce = f.overlay->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(debounce);
    QTRY_VERIFY(f.window.size() == QSize(420, 300) && !debounce->isActive());
    QVERIFY(checkTintedOnce());
    // A forced refresh must also build the backdrop from the untinted window.
    f.overlay->refreshBackdrop();
    QVERIFY(checkTintedOnce());

    f.overlay->hide();
    QCoreApplication::processEvents();
    // An exact pure red at the former blur edge means nothing of the overlay is still painted.
    QCOMPARE(f.pixel(198, 20), qRgb(255, 0, 0)); // no blur left behind
}

void TestBusyOverlay::showsTheAnimationCentredWhileShown()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QVERIFY(!f.cradle->isAnimating());
    f.overlay->show();
    // The overlay fills its area and the cradle sits at its centre; after the area is resized,
    // both follow with no event processing in between.
    QCOMPARE(f.overlay->geometry(), f.area->rect());
    QCOMPARE(f.cradle->geometry().center(), f.overlay->rect().center());
    QVERIFY(f.cradle->isAnimating());
    f.area->resize(300, 200);
    QCOMPARE(f.overlay->geometry(), f.area->rect());
    QCOMPARE(f.cradle->geometry().center(), f.overlay->rect().center());
    f.overlay->hide();
    QVERIFY(!f.cradle->isAnimating());
}

void TestBusyOverlay::blurKeepsFlatAreasFlat_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<qreal>("sigma");
    QTest::newRow("opaque white, sigma 5") << QColor(Qt::white) << 5.0;
    // The half-transparent row checks that alpha is blurred along with colour in premultiplied
    // form.
    QTest::newRow("half-transparent blue, sigma 1.25") << QColor(0, 0, 255, 128) << 1.25;
}

void TestBusyOverlay::blurKeepsFlatAreasFlat()
{
    QFETCH(QColor, color);
    QFETCH(qreal, sigma);
    QImage flat(12, 9, QImage::Format_ARGB32_Premultiplied);
    flat.fill(color);
    const QImage blurred = BusyOverlay::gaussianBlur(flat, sigma);
    QCOMPARE(blurred.size(), flat.size());
    // Clamped edges: the border pixels must not fade towards transparent black.
    for (const QPoint &p : {QPoint(0, 0), QPoint(11, 8), QPoint(6, 0), QPoint(0, 4), QPoint(6, 4)}) {
        const QRgb expected = flat.pixel(p);
        const QRgb actual = blurred.pixel(p);
        QVERIFY2(qAbs(qAlpha(actual) - qAlpha(expected)) <= 1 && qAbs(qBlue(actual) - qBlue(expected)) <= 1,
                 qPrintable(u"at %1,%2"_s.arg(p.x()).arg(p.y())));
    }
}

void TestBusyOverlay::blurSpreadsAnEdgeEvenly()
{
    // Columns 0-19 are black and 20-39 white, making one vertical edge between columns 19 and 20.
    QImage step(40, 4, QImage::Format_ARGB32_Premultiplied);
    step.fill(Qt::black);
    for (int y = 0; y < 4; ++y)
        for (int x = 20; x < 40; ++x)
            step.setPixel(x, y, qRgb(255, 255, 255));
    const QImage blurred = BusyOverlay::gaussianBlur(step, 5);
    int previous = -1;
    // Reading row 2 from left to right, the red channel must never decrease across the edge.
    for (int x = 0; x < 40; ++x) {
        const int value = qRed(blurred.pixel(x, 2));
        QVERIFY(value >= previous);
        previous = value;
    }
    // Columns 19 and 20 mirror each other about the edge, so their values add up to about 255.
    QVERIFY(qAbs(qRed(blurred.pixel(19, 2)) + qRed(blurred.pixel(20, 2)) - 255) <=
            2);                               // symmetric about the edge
    // Column 14 is 5 px, one sigma, left of the edge, yet it must already have picked up more than
    // 20 from the white side.
    QVERIFY(qRed(blurred.pixel(14, 2)) > 20); // spread about a sigma out
}

QTEST_MAIN(TestBusyOverlay)
#include "tst_busy_overlay.moc"
