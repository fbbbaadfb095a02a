/*
 * Checks that NewtonsCradle and CircularProgress report their expected size hint, paint in their
 * colour, change between frames, and animate only while they and their window are shown. Each data
 * row gives a factory, the expected size hint and the colour. The test advances time with
 * AnimationClock, parents the widget to a black window, and toggles the widget's and window's
 * visibility.
 */
#include "animation_clock.h"
#include "velnor/ui/circular_progress.h"
#include "velnor/ui/newtons_cradle.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace std::chrono_literals;
using velnor::testing::AnimationClock;
using velnor::ui::CircularProgress;
using velnor::ui::NewtonsCradle;

namespace {

using Factory = std::function<QWidget *()>;

bool isAnimating(QWidget *w)
{
    if (auto *cradle = qobject_cast<NewtonsCradle *>(w))
        return cradle->isAnimating();
    return qobject_cast<CircularProgress *>(w)->isAnimating();
}

int pixelsOf(const QImage &image, QRgb color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == color;
    return count;
}

} // namespace

// Registers the factory type so a QTest data column can hold it.
Q_DECLARE_METATYPE(Factory)

class TestLoadingAnimations final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void animatesOnlyWhileVisible_data();
    void animatesOnlyWhileVisible();
};

void TestLoadingAnimations::animatesOnlyWhileVisible_data()
{
    QTest::addColumn<Factory>("make");
    QTest::addColumn<QSize>("expectedSize");
    QTest::addColumn<QColor>("color");
    QTest::newRow("newton's cradle, 200, white")
        << Factory([] { return new NewtonsCradle(200, Qt::white); }) << QSize(200, 200) << QColor(Qt::white);
    QTest::newRow("circular progress, white, stroke 3")
        << Factory([] { return new CircularProgress(Qt::white, 3); }) << QSize(36, 36) << QColor(Qt::white);
    QTest::newRow("circular progress, default blue")
        << Factory([] { return new CircularProgress; }) << QSize(36, 36) << QColor::fromRgba(0xFF2196F3);
}

void TestLoadingAnimations::animatesOnlyWhileVisible()
{
    QFETCH(Factory, make);
    QFETCH(QSize, expectedSize);
    QFETCH(QColor, color);
    AnimationClock clock;
    QWidget window;
    // A black background makes pixels in the animation's colour stand out.
    window.setStyleSheet(QStringLiteral("background: black"));
    QWidget *animation = make();
    animation->setParent(&window);
    QCOMPARE(animation->sizeHint(), expectedSize);
    animation->resize(animation->sizeHint());
    // A widget whose window has not been shown must not animate.
    QVERIFY(!isAnimating(animation));

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(isAnimating(animation));
    clock.advanceBy(50ms);
    const QImage first = animation->grab().toImage();
    QVERIFY(pixelsOf(first, color.rgba()) > 10); // drawn in its colour
    // A later frame must differ from the first one grabbed.
    clock.step(250ms);
    QVERIFY(animation->grab().toImage() != first); // it moves

    animation->hide();
    QVERIFY(!isAnimating(animation));
    animation->show();
    QVERIFY(isAnimating(animation));
    // Hiding the window must stop the animation even though the widget itself is still set
    // visible.
    window.hide();
    QVERIFY(!isAnimating(animation));
}

QTEST_MAIN(TestLoadingAnimations)
#include "tst_loading_animations.moc"
