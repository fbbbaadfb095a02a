/*
 * Checks how toasts are placed and animated. A toast shown from a label nested inside a page
 * attaches to the top-level window. It slides in from the left to a centred spot near the top, and
 * stacks below earlier toasts without overlapping them. When its display time ends it slides back
 * out, and later toasts move up. It stays inside a narrow window. Tests that create an
 * AnimationClock step time with advanceBy; the others wait in real time with QTRY, which is kept
 * short by quick()'s 60 ms slides.
 */
#include "animation_clock.h"
#include "velnor/ui/toast.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using velnor::testing::AnimationClock;
using velnor::ui::Toast;
using velnor::ui::ToastKind;
using velnor::ui::ToastOptions;

namespace {

struct Fixture
{
    Fixture()
    {
        window.resize(600, 400);
        auto *layout = new QVBoxLayout(&window);
        auto *page = new QWidget(&window);
        layout->addWidget(page);
        deep = new QLabel(u"content"_s, page);
        window.show();
    }

    QWidget window;
    QLabel *deep = nullptr;
};

ToastOptions quick(ToastKind kind, const QString &title, std::chrono::milliseconds display)
{
    ToastOptions options;
    options.kind = kind;
    options.title = title;
    options.description = u"A description long enough to wrap onto a second line in a narrow window."_s;
    options.slideDuration = 60ms;
    options.displayDuration = display;
    return options;
}

// Tests compare against restingPosition() rather than fixed coordinates because the resting spot
// moves when other toasts leave or the window resizes.
bool atRest(const Toast *toast)
{
    return toast->pos() == toast->restingPosition();
}

} // namespace

class TestToast final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slidesInFromTheLeftAtTheTop();
    void toastsStackWithoutOverlapping();
    void leavesAfterItsTimeAndOthersMoveUp();
    void staysInsideANarrowWindow();
};

void TestToast::slidesInFromTheLeftAtTheTop()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    AnimationClock clock;
    ToastOptions options = quick(ToastKind::Success, u"Login Successful! 🎉"_s, 5s);
    // A 400 ms slide means that after 100 ms the toast is caught part way in.
    options.slideDuration = 400ms;
    QPointer<Toast> toast = Toast::show(f.deep, options);
    QCOMPARE(toast->parentWidget(), &f.window); // lives on the window, not on the widget that asked
    clock.advanceBy(100ms);
    // The toast is entering from the left: x lies between fully hidden (-width) and the resting x,
    // while y already matches, so the motion is horizontal only.
    QVERIFY(toast->x() < toast->restingPosition().x());
    QVERIFY(toast->x() > -toast->width()); // on its way
    QCOMPARE(toast->y(), toast->restingPosition().y());
    clock.advanceBy(300ms);
    QVERIFY(atRest(toast));
    QVERIFY(toast->y() < f.window.height() / 4);
    // Centred in the 600-pixel window: x is (600 - width) / 2.
    QCOMPARE(toast->x(), (f.window.width() - toast->width()) / 2);
    QCOMPARE(toast->findChild<QLabel *>(u"toastTitle"_s)->text(), u"Login Successful! 🎉"_s);
}

void TestToast::toastsStackWithoutOverlapping()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QList<QPointer<Toast>> toasts;
    for (ToastKind kind : {ToastKind::Success, ToastKind::Error, ToastKind::Warning})
        toasts.append(Toast::show(f.deep, quick(kind, u"Title"_s, 5s)));
    QTRY_VERIFY(atRest(toasts[0]) && atRest(toasts[1]) && atRest(toasts[2]));
    for (int i = 0; i < toasts.size(); ++i) {
        for (int j = i + 1; j < toasts.size(); ++j)
            QVERIFY2(!toasts[i]->geometry().intersects(toasts[j]->geometry()), "toasts overlap");
        if (i > 0)
            QVERIFY(toasts[i]->y() > toasts[i - 1]->y()); // newer ones go below
    }
    // Raised over the window's content.
    QWidget *hit = f.window.childAt(toasts[1]->geometry().center());
    QVERIFY(hit == toasts[1] || toasts[1]->isAncestorOf(hit));
}

void TestToast::leavesAfterItsTimeAndOthersMoveUp()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    AnimationClock clock;
    QPointer<Toast> first = Toast::show(f.deep, quick(ToastKind::Error, u"First"_s, 300ms));
    QPointer<Toast> second = Toast::show(f.deep, quick(ToastKind::Warning, u"Second"_s, 5s));
    clock.advanceBy(60ms);
    QVERIFY(atRest(first) && atRest(second));
    const int top = first->y();
    // At 350 ms the first toast still rests, so its 300 ms does not count from show(). Counted
    // after the 60 ms slide it ends at 360 ms, which the next step reaches.
    clock.advanceBy(290ms);
    QVERIFY(first);
    QVERIFY(atRest(first)); // still showing within its display time
    // Its time is up: it starts back the way it came.
    clock.advanceBy(10ms);
    clock.advanceBy(30ms);
    QVERIFY(first);
    QVERIFY(first->x() < first->restingPosition().x()); // on its way out
    clock.advanceBy(30ms);
    // At 420 ms the 60 ms exit slide is over. QTRY keeps the event loop running until the QPointer
    // reads null, then until the second toast has moved into the freed slot.
    QTRY_VERIFY(!first);
    QTRY_COMPARE(second->y(), top);
    QVERIFY(atRest(second));
}

void TestToast::staysInsideANarrowWindow()
{
    Fixture f;
    f.window.resize(200, 300);
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QPointer<Toast> toast = Toast::show(f.deep, quick(ToastKind::Success, u"Title"_s, 5s));
    QTRY_VERIFY(atRest(toast));
    QVERIFY(toast->x() >= 0);
    // The right edge stays inside the 200-pixel window, so the toast fits itself to the window
    // instead of overflowing it.
    QVERIFY(toast->geometry().right() < f.window.width());
    f.window.resize(700, 300);
    // Widening the window re-centres the resting toast: (700 - width) / 2.
    QTRY_COMPARE(toast->x(), (700 - toast->width()) / 2);
}

QTEST_MAIN(TestToast)
#include "tst_toast.moc"
