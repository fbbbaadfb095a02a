/*
 * A stack of full-size pages built from routes, with at most one animated transition at a time.
 * Pushing builds a page, puts it on top and animates it in; popping animates the top page out over
 * the one below. One QVariantAnimation drives applyProgress for the single moving page.
 * completeTransition resets that page and runs a one-shot callback that hides covered pages or
 * deletes leaving ones. Every navigation first finishes a running transition at its end state, and
 * an input shield blocks clicks and keys while one runs.
 */
#include "velnor/ui/navigator.h"

#include "velnor/ui/accessible_control.h"

#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QVariantAnimation>

namespace velnor::ui {
namespace {

// Lies over the pages while a transition runs and swallows every click and key.
class InputShield final : public QWidget
{
public:
    explicit InputShield(QWidget *parent) : QWidget(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
    void wheelEvent(QWheelEvent *event) override { event->accept(); }
    void keyPressEvent(QKeyEvent *event) override { event->accept(); }
    void keyReleaseEvent(QKeyEvent *event) override { event->accept(); }
    // Tab and Backtab are absorbed too, so focus cannot move into a page during a transition.
    bool focusNextPrevChild(bool) override { return true; }
};

// The fade-upwards page transition: the page rises a quarter of its height while it fades in.
constexpr qreal pageRise = 0.25;

QEasingCurve fastOutSlowIn()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // One cubic segment from (0, 0) to (1, 1); the rise of a Page transition follows it, while the
    // opacity uses a separate quadratic ease-in.
    curve.addCubicBezierSegment({0.4, 0.0}, {0.2, 1.0}, {1.0, 1.0});
    return curve;
}

} // namespace

Navigator::Navigator(QWidget *parent) : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    // Every screen lives in a navigator: from the first one on, Enter works on buttons as Space does.
    letEnterClickButtons();
    m_shield = new InputShield(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyProgress(value.toReal()); });
    // finished is emitted only when the animation reaches its end by itself, not on stop(), so
    // finishRunningTransition calls completeTransition directly.
    connect(m_animation, &QVariantAnimation::finished, this, &Navigator::completeTransition);
}

Navigator::~Navigator()
{
    // Stops the animation so no progress or completion callback runs while the widget is torn
    // down.
    m_animation->stop();
}

QWidget *Navigator::topPage() const
{
    return m_stack.empty() ? nullptr : m_stack.back().page.data();
}

bool Navigator::isTransitioning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

Navigator *Navigator::of(const QWidget *widget)
{
    // The search starts at the parent, so a navigator passed in finds the navigator that encloses
    // it, not itself.
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(w))
            return navigator;
    }
    return nullptr;
}

void Navigator::push(std::unique_ptr<Route> route)
{
    pushEntry(std::move(route), {});
}

void Navigator::pushReplacement(std::unique_ptr<Route> route)
{
    // The running transition is finished before the top entry is taken, so its callback sees the
    // stack as it was.
    finishRunningTransition();
    std::vector<QPointer<QWidget>> leaving;
    if (!m_stack.empty()) {
        leaving.push_back(m_stack.back().page);
        m_stack.pop_back();
    }
    pushEntry(std::move(route), std::move(leaving));
}

void Navigator::pushAndRemoveAll(std::unique_ptr<Route> route)
{
    finishRunningTransition();
    std::vector<QPointer<QWidget>> leaving;
    for (Entry &entry : m_stack)
        leaving.push_back(entry.page);
    m_stack.clear();
    pushEntry(std::move(route), std::move(leaving));
}

void Navigator::pushEntry(std::unique_ptr<Route> route, std::vector<QPointer<QWidget>> leaving)
{
    if (!route)
        return;
    finishRunningTransition();
    QWidget *page = route->build();
    if (!page) {
        // The leaving pages are deleted at once and stackChanged is still emitted. After
        // pushReplacement or pushAndRemoveAll the stack has then lost its removed entries with
        // nothing in their place.
        qWarning("velnor: a route built no page");
        for (const QPointer<QWidget> &old : leaving)
            delete old.data();
        Q_EMIT stackChanged();
        return;
    }
    // The page below the new one (the old top, or a page that is leaving) stays visible underneath
    // until the new page has arrived.
    QPointer<QWidget> covered = !leaving.empty() ? leaving.back() : QPointer<QWidget>(topPage());
    page->setParent(this);
    page->setGeometry(rect());
    // The reference stays valid after the move, because the Route object itself now lives in the
    // new entry.
    const Route &routeRef = *route;
    m_stack.push_back(Entry{std::move(route), page});
    page->show();
    page->raise();
    startTransition(page, routeRef, true, [this, covered, leaving = std::move(leaving)] {
        // The covered page is hidden only if it is not the top page once the transition is over.
        if (covered && covered != topPage())
            covered->hide();
        for (const QPointer<QWidget> &old : leaving) {
            // QPointer skips pages already destroyed; the rest are deleted on the next event loop
            // turn.
            if (old)
                old->deleteLater();
        }
    });
    Q_EMIT stackChanged();
}

void Navigator::pop()
{
    if (!canPop())
        return;
    finishRunningTransition();
    Entry leaving = std::move(m_stack.back());
    m_stack.pop_back();
    QWidget *revealed = topPage();
    if (revealed) {
        revealed->setGeometry(rect());
        revealed->show();
        if (leaving.page)
            revealed->stackUnder(leaving.page);
    }
    if (leaving.page) {
        // The route must outlive its transition; it goes with the page.
        std::shared_ptr<Route> route(std::move(leaving.route));
        QPointer<QWidget> page = leaving.page;
        // The animation runs backward, from 1 to 0, so the page leaves along the same path it came
        // in by.
        startTransition(page, *route, false, [page, route] {
            if (page)
                page->deleteLater();
        });
    }
    Q_EMIT stackChanged();
}

void Navigator::startTransition(QWidget *moving, const Route &route, bool forward,
                                std::function<void()> onDone)
{
    // The moving page, its transition kind and the completion callback are shared state read by
    // applyProgress and completeTransition; a new transition overwrites them.
    m_moving = moving;
    m_movingTransition = route.transition();
    m_movingOffset = route.beginOffset();
    m_onDone = std::move(onDone);
    // An opacity effect is added only when the page has none; with another effect in place,
    // qobject_cast fails later and the page moves without fading.
    if (m_movingTransition == Route::Transition::Page && !moving->graphicsEffect())
        moving->setGraphicsEffect(new QGraphicsOpacityEffect(moving));
    setShieldActive(true);
    m_animation->setDuration(int(route.duration().count()));
    m_animation->setDirection(forward ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    // The start state is applied first, so the first frame does not show the page at its resting
    // place.
    applyProgress(forward ? 0.0 : 1.0);
    // With a zero or negative duration, the page jumps to its end state and completes at once; the
    // shield goes up and straight down again.
    if (route.duration().count() <= 0) {
        applyProgress(forward ? 1.0 : 0.0);
        completeTransition();
        return;
    }
    m_animation->start();
}

void Navigator::applyProgress(qreal progress)
{
    if (!m_moving)
        return;
    QPointF offset;
    if (m_movingTransition == Route::Transition::Slide) {
        // The offset is the begin offset as a fraction of the navigator's size, scaled by the
        // remaining progress. With an offset of (1, 0), a width of 400 and progress 0.25, the page
        // sits at x = 300.
        offset = QPointF(m_movingOffset.x() * width(), m_movingOffset.y() * height()) * (1.0 - progress);
    } else {
        static const QEasingCurve rise = fastOutSlowIn();
        // With a height of 800, the page starts 200 pixels low and eases up to 0. The opacity is
        // progress squared, 0.25 at halfway.
        offset = QPointF(0, pageRise * height() * (1.0 - rise.valueForProgress(progress)));
        if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_moving->graphicsEffect()))
            fade->setOpacity(QEasingCurve(QEasingCurve::InQuad).valueForProgress(progress));
    }
    m_moving->move(offset.toPoint());
}

void Navigator::completeTransition()
{
    if (m_moving) {
        // Setting a null effect deletes the opacity effect, so the page paints without it once it
        // has arrived.
        if (m_movingTransition == Route::Transition::Page &&
            qobject_cast<QGraphicsOpacityEffect *>(m_moving->graphicsEffect()))
            m_moving->setGraphicsEffect(nullptr);
        m_moving->move(0, 0);
    }
    m_moving = nullptr;
    setShieldActive(false);
    // Clear first: the callback may start the next transition through a page's own handler.
    std::function<void()> done = std::move(m_onDone);
    m_onDone = nullptr;
    if (done)
        done();
}

void Navigator::finishRunningTransition()
{
    if (!isTransitioning())
        return;
    m_animation->stop();
    // The direction says which end is final: 1 for a push, 0 for a pop.
    applyProgress(m_animation->direction() == QAbstractAnimation::Forward ? 1.0 : 0.0);
    completeTransition();
}

void Navigator::setShieldActive(bool active)
{
    if (active) {
        m_shield->setGeometry(rect());
        m_shield->show();
        m_shield->raise();
        // Focus moves to the shield only if it was inside the navigator; focus elsewhere in the
        // window is left alone.
        if (QWidget *focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
            m_shield->setFocus(Qt::OtherFocusReason);
        return;
    }
    const bool hadFocus = m_shield->hasFocus();
    m_shield->hide();
    QWidget *top = topPage();
    if (!top)
        return;
    // The focus goes with the page that has arrived: left on a covered page, it would pass on to the
    // new page's first control, which would then look focused on arrival.
    const QWidget *focus = QApplication::focusWidget();
    const bool leftBehind = focus && isAncestorOf(focus) && focus != top && !top->isAncestorOf(focus);
    if (hadFocus || leftBehind)
        top->setFocus(Qt::OtherFocusReason);
}

void Navigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Pages are only resized here; during a transition applyProgress then recomputes the offset
    // for the new size.
    for (const Entry &entry : m_stack) {
        if (entry.page)
            entry.page->resize(size());
    }
    m_shield->setGeometry(rect());
    if (isTransitioning())
        applyProgress(m_animation->currentValue().toReal());
}

} // namespace velnor::ui
