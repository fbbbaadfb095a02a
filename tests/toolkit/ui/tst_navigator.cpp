/*
 * Exercises Navigator, a page stack whose routes build their page widgets only when pushed and
 * delete them after an exit transition. Each test builds a Fixture whose window gives the
 * Navigator its whole area, and whose built table holds a guarded pointer to every page a route
 * made, so a null entry shows that the page was deleted. Stack calls change depth and top page at
 * once, while pages are shown, moved and deleted later. Tests wait for that with QTRY on
 * settled(), or install an AnimationClock and step a transition by exact amounts.
 */
#include "animation_clock.h"
#include "velnor/ui/navigator.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using velnor::testing::AnimationClock;
using velnor::ui::Navigator;
using velnor::ui::Route;

namespace {

// A window holding a Navigator, and a record of the pages its routes built.
struct Fixture
{
    Fixture()
    {
        window.resize(400, 300);
        auto *layout = new QVBoxLayout(&window);
        // Zero margins let the Navigator cover the window exactly, so a settled page's geometry
        // equals the Navigator's rect.
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(&window);
        layout->addWidget(navigator);
        window.show();
    }

    // Returns a builder that makes a QLabel named and titled by name and records it in built. The
    // lambda holds this, so the Fixture must outlive every route made from it. Building the same
    // name twice overwrites the earlier entry.
    Route::Builder builder(const QString &name)
    {
        return [this, name]() -> QWidget * {
            auto *page = new QLabel(name);
            page->setObjectName(name);
            // Filling its own background makes each page opaque, so a page below cannot show
            // through the one on top.
            page->setAutoFillBackground(true);
            built.insert(name, page);
            return page;
        };
    }

    std::unique_ptr<Route> page(const QString &name) { return Route::page(builder(name)); }

    bool settled() const { return !navigator->isTransitioning(); }

    QWidget window;
    Navigator *navigator = nullptr;
    // Entries go null when their page is deleted, which is how the tests detect deletion. Indexing
    // a missing name inserts and returns a null pointer.
    QHash<QString, QPointer<QWidget>> built;
};

} // namespace

// QTest runs each private slot as a test; a slot with a _data twin runs once per row that twin
// adds.
class TestNavigator final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pagesAreBuiltOnPushAndDeletedWhenPopped();
    void popOfTheLastPageIsRefused();
    void replacementDeletesOnlyTheOldTop();
    void removeAllLeavesOnlyTheNewPage();
    void transitionsMoveTheNewPage_data();
    void transitionsMoveTheNewPage();
    void slidePopRunsBackwards();
    void inputIsSwallowedDuringATransition();
    void pushDuringATransitionFinishesTheFirst();
    void focusGoesWithTheArrivingPage_data();
    void focusGoesWithTheArrivingPage();
    void ofFindsTheHoldingNavigator();
};

void TestNavigator::pagesAreBuiltOnPushAndDeletedWhenPopped()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    // One stackChanged per push is expected, hence two below.
    QSignalSpy changes(f.navigator, &Navigator::stackChanged);
    // Made before the first push, so its builder has not run when a is pushed.
    auto routeB = f.page(u"b"_s);
    f.navigator->push(f.page(u"a"_s));
    QVERIFY(!f.built.contains(u"b"_s)); // a route builds its page only when pushed
    f.navigator->push(std::move(routeB));
    QCOMPARE(f.navigator->depth(), 2);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(f.navigator->topPage(), f.built[u"b"_s].data());
    // With no AnimationClock installed, the transition runs on real time, so QTRY polls until it
    // ends.
    QTRY_VERIFY(f.settled());
    QVERIFY(f.built[u"b"_s]->isVisible());
    QVERIFY(!f.built[u"a"_s]->isVisible()); // hidden but alive below the top
    QVERIFY(f.built[u"a"_s]);

    // Depth and top page change at once, but the removed page stays alive until its exit
    // transition completes.
    f.navigator->pop();
    QCOMPARE(f.navigator->depth(), 1);
    QCOMPARE(f.navigator->topPage(), f.built[u"a"_s].data());
    QVERIFY(f.built[u"b"_s]); // still running its exit transition
    QVERIFY(f.built[u"a"_s]->isVisible());
    // Once b is gone, a is laid out over the whole Navigator.
    QTRY_VERIFY(!f.built[u"b"_s]);
    QCOMPARE(f.built[u"a"_s]->geometry(), f.navigator->rect());
}

void TestNavigator::popOfTheLastPageIsRefused()
{
    Fixture f;
    f.navigator->pop(); // empty: nothing happens
    f.navigator->push(f.page(u"a"_s));
    QTRY_VERIFY(f.settled());
    QVERIFY(!f.navigator->canPop());
    f.navigator->pop();
    QCOMPARE(f.navigator->depth(), 1);
    QVERIFY(f.settled()); // no exit transition started
    // Flushes pending deferred deletions, so a deletion scheduled by the refused pop would show up
    // as a null pointer just below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(f.built[u"a"_s]);
    QVERIFY(f.built[u"a"_s]->isVisible());
}

void TestNavigator::replacementDeletesOnlyTheOldTop()
{
    Fixture f;
    f.navigator->push(f.page(u"a"_s));
    f.navigator->push(f.page(u"b"_s));
    QTRY_VERIFY(f.settled());
    f.navigator->pushReplacement(f.page(u"c"_s));
    // A replacement keeps the depth: c takes b's slot above a.
    QCOMPARE(f.navigator->depth(), 2);
    QCOMPARE(f.navigator->topPage(), f.built[u"c"_s].data());
    QVERIFY(f.built[u"b"_s]->isVisible()); // stays under the arriving page until it has arrived
    QTRY_VERIFY(!f.built[u"b"_s]);
    QVERIFY(f.built[u"a"_s]);
    QVERIFY(!f.built[u"a"_s]->isVisible());

    // Popping c returns to a, which stayed hidden under it.
    f.navigator->pop();
    QTRY_VERIFY(!f.built[u"c"_s]);
    QCOMPARE(f.navigator->topPage(), f.built[u"a"_s].data());
    QVERIFY(f.built[u"a"_s]->isVisible());
}

void TestNavigator::removeAllLeavesOnlyTheNewPage()
{
    Fixture f;
    // Pushed back to back, so each push starts while the previous transition may still be running.
    for (const QString &name : {u"a"_s, u"b"_s, u"c"_s})
        f.navigator->push(f.page(name));
    QTRY_VERIFY(f.settled());
    // Depth drops to one at once; the three old pages are deleted afterwards, which QTRY waits
    // for.
    f.navigator->pushAndRemoveAll(f.page(u"home"_s));
    QCOMPARE(f.navigator->depth(), 1);
    QVERIFY(!f.navigator->canPop());
    QTRY_VERIFY(!f.built[u"a"_s] && !f.built[u"b"_s] && !f.built[u"c"_s]);
    QCOMPARE(f.navigator->topPage(), f.built[u"home"_s].data());
    QVERIFY(f.built[u"home"_s]->isVisible());
    QCOMPARE(f.built[u"home"_s]->pos(), QPoint(0, 0));
}

void TestNavigator::transitionsMoveTheNewPage_data()
{
    // slide selects Route::slide with beginOffset instead of the default page route. xSign and
    // ySign give the expected sign of the new page's position part way in: 1 positive, -1
    // negative, 0 unmoved on that axis.
    QTest::addColumn<bool>("slide");
    QTest::addColumn<QPointF>("beginOffset");
    QTest::addColumn<int>("xSign");
    QTest::addColumn<int>("ySign");
    // The default route takes no offset and brings the page up from below, so y is positive
    // mid-way and x stays 0.
    QTest::newRow("page rises from below") << false << QPointF() << 0 << 1;
    QTest::newRow("slide from the right") << true << QPointF(1, 0) << 1 << 0;
    QTest::newRow("slide from the left") << true << QPointF(-1, 0) << -1 << 0;
}

void TestNavigator::transitionsMoveTheNewPage()
{
    QFETCH(bool, slide);
    QFETCH(QPointF, beginOffset);
    QFETCH(int, xSign);
    QFETCH(int, ySign);
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.navigator->push(f.page(u"a"_s));
    QTRY_VERIFY(f.settled());
    // Installed once a has settled, so b's transition is the only one the clock drives, and its
    // elapsed time is exactly what advanceBy adds.
    AnimationClock clock;
    f.navigator->push(slide ? Route::slide(f.builder(u"b"_s), beginOffset, 300ms) : f.page(u"b"_s));
    clock.advanceBy(120ms);
    QVERIFY(f.navigator->isTransitioning());
    const QPoint mid = f.built[u"b"_s]->pos();
    // Reduces each coordinate to its sign: x = 160 gives 1, x = -40 gives -1, and x = 0 gives 0.
    QCOMPARE(mid.x() > 0 ? 1 : mid.x() < 0 ? -1 : 0, xSign);
    QCOMPARE(mid.y() > 0 ? 1 : mid.y() < 0 ? -1 : 0, ySign);
    QCOMPARE(f.built[u"a"_s]->pos(), QPoint(0, 0)); // only the new page moves
    QVERIFY(f.built[u"a"_s]->isVisible());
    // At 299 ms it is still running, and one more millisecond ends it. That pins the length at 300
    // ms, which the default-route row must match too.
    clock.advanceBy(179ms);
    QVERIFY(f.navigator->isTransitioning());
    clock.advanceBy(1ms);
    QVERIFY(f.settled());
    QCOMPARE(f.built[u"b"_s]->pos(), QPoint(0, 0));
    QVERIFY(!f.built[u"b"_s]->graphicsEffect()); // the fade is gone once it has arrived
}

void TestNavigator::slidePopRunsBackwards()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.navigator->push(f.page(u"a"_s));
    // b arrives from the left.
    f.navigator->push(Route::slide(f.builder(u"b"_s), QPointF(-1, 0), 300ms));
    QTRY_VERIFY(f.settled());
    AnimationClock clock;
    f.navigator->pop();
    // Half-way through the 300 ms exit, b must still exist and be part way out.
    clock.advanceBy(150ms);
    QVERIFY(f.built[u"b"_s]);
    QVERIFY(f.built[u"b"_s]->x() < 0); // leaves the way it came
    // The test waits with QTRY for the deletion rather than expecting it at the moment the exit
    // ends.
    clock.advanceBy(150ms);
    QTRY_VERIFY(!f.built[u"b"_s]);
}

void TestNavigator::inputIsSwallowedDuringATransition()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    // Installed before the push, so the first page's own arrival runs on the manual clock and a
    // click can land inside it.
    AnimationClock clock;
    int pushes = 0;
    // The page is a button whose click pushes another page. The connection's context is the
    // button, so the connection ends when the button is deleted.
    f.navigator->push(Route::page([&pushes, &f]() -> QWidget * {
        auto *page = new QPushButton(u"Continue"_s);
        QObject::connect(page, &QPushButton::clicked, page, [&pushes, &f] {
            ++pushes;
            f.navigator->push(f.page(u"next"_s));
        });
        return page;
    }));
    clock.advanceBy(100ms);
    // QTest::mouseClick on a QWindow takes window coordinates, so the Navigator's centre is mapped
    // into them.
    const QPoint centre = f.navigator->mapTo(&f.window, f.navigator->rect().center());
    QTest::mouseClick(f.window.windowHandle(), Qt::LeftButton, {}, centre);
    // 100 ms into the arrival the click is swallowed, so the button never fires.
    QCOMPARE(pushes, 0);
    // A full standard duration on top of the 100 ms already spent takes the arrival past its end.
    clock.advanceBy(Route::standardDuration);
    QVERIFY(f.settled());
    QTest::mouseClick(f.window.windowHandle(), Qt::LeftButton, {}, centre);
    // Once settled, the click reaches the button, which pushes next. The clock is not advanced
    // again, so that arrival is still running for the following click.
    QCOMPARE(pushes, 1);
    // A second, fast click lands on the shield, not on the button beneath the arriving page.
    QTest::mouseClick(f.window.windowHandle(), Qt::LeftButton, {}, centre);
    QCOMPARE(pushes, 1);
    QCOMPARE(f.navigator->depth(), 2);
}

void TestNavigator::pushDuringATransitionFinishesTheFirst()
{
    Fixture f;
    f.navigator->push(f.page(u"a"_s));
    f.navigator->push(f.page(u"b"_s));
    f.navigator->push(f.page(u"c"_s));
    QCOMPARE(f.navigator->depth(), 3);
    QTRY_VERIFY(f.settled());
    QVERIFY(!f.built[u"a"_s]->isVisible());
    QVERIFY(!f.built[u"b"_s]->isVisible());
    QVERIFY(f.built[u"c"_s]->isVisible());
    // b was covered while still arriving, yet it must end at rest with no effect left, as if its
    // transition had completed.
    QCOMPARE(f.built[u"b"_s]->pos(), QPoint(0, 0));
    QVERIFY(!f.built[u"b"_s]->graphicsEffect());
    // Two pops in a row: the second starts while the first exit is running.
    f.navigator->pop();
    f.navigator->pop();
    QCOMPARE(f.navigator->depth(), 1);
    QTRY_VERIFY(!f.built[u"c"_s] && !f.built[u"b"_s]);
    QVERIFY(f.built[u"a"_s]->isVisible());
}

void TestNavigator::ofFindsTheHoldingNavigator()
{
    Fixture f;
    // The button is a child of the page, so Navigator::of must climb more than one parent.
    f.navigator->push(Route::page([] {
        auto *page = new QWidget;
        auto *inner = new QPushButton(page);
        inner->setObjectName(u"inner"_s);
        return page;
    }));
    // topPage is read right after push, so the page exists as soon as push returns.
    auto *inner = f.navigator->topPage()->findChild<QPushButton *>(u"inner"_s);
    QCOMPARE(Navigator::of(inner), f.navigator);
    // The Navigator itself is not found: only a Navigator holding the widget counts, not the
    // widget itself.
    QCOMPARE(Navigator::of(f.navigator), nullptr);
    QCOMPARE(Navigator::of(nullptr), nullptr);
}

void TestNavigator::focusGoesWithTheArrivingPage_data()
{
    QTest::addColumn<bool>("focusedLate");
    QTest::newRow("focused before the push") << false;
    // The window became active (its old focus restored) while the new page was on its way.
    QTest::newRow("focused during the transition") << true;
}

// The focus never stays on the covered page's button, from where it would pass on to the new page's
// first field and show it focused on arrival.
void TestNavigator::focusGoesWithTheArrivingPage()
{
    QFETCH(bool, focusedLate);
    Fixture f;
    // QApplication::focusWidget reports focus only in the active window, so the window is
    // activated before any setFocus.
    QApplication::setActiveWindow(&f.window);
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    QPointer<QPushButton> button;
    // The builder stores the button in a guarded pointer outside it, so the test can reach the
    // page after it is built.
    f.navigator->push(Route::page([&button] { return button = new QPushButton(u"Continue"_s); }));
    QTRY_VERIFY(f.settled());
    if (!focusedLate)
        button->setFocus();
    QPointer<QLineEdit> field;
    f.navigator->push(Route::page([&field]() -> QWidget * {
        auto *page = new QWidget;
        field = new QLineEdit(page);
        return page;
    }));
    if (focusedLate)
        button->setFocus();
    QTRY_VERIFY(f.settled());
    QVERIFY(!button->isVisible());
    QVERIFY(!field->hasFocus());
    // The arriving page itself, not its first field, ends up with the focus.
    QCOMPARE(QApplication::focusWidget(), f.navigator->topPage());
    // Tab from the page then enters its first field, so the keyboard still reaches it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(field->hasFocus());
}

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
