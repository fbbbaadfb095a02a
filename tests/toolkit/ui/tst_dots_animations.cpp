/*
 * Checks the two dot animations through the same data rows: makeAnimation builds a widget from a
 * row's name and colour. One case checks that the widget animates only while shown. The other
 * steps an AnimationClock by 120 ms per frame and renders each frame onto a transparent image. It
 * then checks that every painted pixel lies inside the centred square of the requested size, that
 * enough pixels have the exact colour, and that the frames change.
 */
#include "animation_clock.h"
#include "velnor/ui/half_triangle_dots.h"
#include "velnor/ui/staggered_dots_wave.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using velnor::testing::AnimationClock;

namespace {

std::unique_ptr<QWidget> makeAnimation(const QString &which, QColor color, int size)
{
    // Any name other than "wave" builds a HalfTriangleDots.
    if (which == u"wave")
        return std::make_unique<velnor::ui::StaggeredDotsWave>(color, size);
    return std::make_unique<velnor::ui::HalfTriangleDots>(color, size);
}

bool isRunning(QWidget *w)
{
    if (auto *wave = qobject_cast<velnor::ui::StaggeredDotsWave *>(w))
        return wave->isAnimating();
    // Precondition: w is one of the two types makeAnimation returns.
    return qobject_cast<velnor::ui::HalfTriangleDots *>(w)->isAnimating();
}

// What the widget paints by itself, on a transparent image.
QImage paintedAlone(QWidget *w)
{
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Only DrawChildren is passed, not DrawWindowBackground, so no background is filled and every
    // non-transparent pixel comes from the widget's own painting.
    w->render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

void addAnimationRows()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QColor>("color");
    QTest::addRow("staggered dots wave, blue") << u"wave"_s << QColor(0xFF2196F3);
    QTest::addRow("half-triangle dots, white") << u"triangle"_s << QColor(Qt::white);
}

} // namespace

class TestDotsAnimations final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsOnlyWhileVisible_data() { addAnimationRows(); }
    void runsOnlyWhileVisible()
    {
        QFETCH(QString, which);
        QFETCH(QColor, color);
        auto widget = makeAnimation(which, color, 50);
        // The size argument is also the size hint: 50 gives 50×50.
        QCOMPARE(widget->sizeHint(), QSize(50, 50));
        // Before the first show the animation is idle.
        QVERIFY(!isRunning(widget.get()));
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
        QVERIFY(isRunning(widget.get()));
        widget->hide();
        QVERIFY(!isRunning(widget.get()));
        widget->show();
        QVERIFY(isRunning(widget.get()));
    }

    void drawsDotsOfItsColourInsideItsSquare_data() { addAnimationRows(); }
    void drawsDotsOfItsColourInsideItsSquare()
    {
        QFETCH(QString, which);
        QFETCH(QColor, color);
        AnimationClock clock;
        auto widget = makeAnimation(which, color, 50);
        widget->resize(150, 90);
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget.get()));

        // The 50-wide square is centred in the 150×90 widget: x = (150 − 50) / 2 = 50, y = (90 −
        // 50) / 2 = 20.
        const QRect square(50, 20, 50, 50);
        QImage first;
        bool moved = false;
        // Sample a few frames: every frame shows dots of the colour, only inside the square, and
        // the picture changes over time.
        for (int frame = 0; frame < 5; ++frame) {
            clock.advanceBy(120ms);
            const QImage image = paintedAlone(widget.get());
            int inside = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    if (pixel.alpha() == 0)
                        continue;
                    // One pixel of slack on each side, so any pixel inside QRect(49, 19, 52, 52)
                    // passes; the message names the pixel that failed.
                    QVERIFY2(square.adjusted(-1, -1, 1, 1).contains(x, y),
                             qPrintable(u"%1,%2"_s.arg(x).arg(y)));
                    // Only pixels of exactly the requested colour count; blended edge pixels are
                    // allowed but not counted.
                    if (pixel == color)
                        ++inside;
                }
            }
            QVERIFY(inside > 20);
            // Each later frame is compared with the first, so one change in any of frames 2 to 5
            // is enough.
            if (first.isNull())
                first = image;
            else
                moved = moved || image != first;
        }
        QVERIFY(moved);
    }
};

QTEST_MAIN(TestDotsAnimations)
#include "tst_dots_animations.moc"
