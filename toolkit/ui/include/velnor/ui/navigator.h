#pragma once

#include "velnor/ui/route.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QVariantAnimation;

namespace velnor::ui {

// The screen stack. Each pushed route builds its page, which the Navigator owns until the page leaves
// the stack; it is then deleted once its exit transition has run. Pages below the top stay alive but
// hidden. While a transition runs, clicks and keys reach no page, so a fast double click cannot push
// twice.
//
// A page may be deleted while one of its coroutines waits. Such work must check that its owner still
// exists after every co_await before touching it:
//
//     QCoro::Task<> LoginScreenState::login()
//     {
//         QPointer<LoginScreenState> self(this);
//         co_await m_auth->signIn(email, password);
//         if (!self)
//             co_return; // the page left the stack meanwhile
//         ...
//     }
class Navigator final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Navigator)
public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    void push(std::unique_ptr<Route> route);
    // Runs the top route's transition backwards and deletes its page. The last page is never popped.
    void pop();
    // The new page takes the place of the top one, which is deleted once the new one has arrived.
    void pushReplacement(std::unique_ptr<Route> route);
    // The new page becomes the only one; every other page is deleted once it has arrived.
    void pushAndRemoveAll(std::unique_ptr<Route> route);

    int depth() const { return int(m_stack.size()); }
    QWidget *topPage() const;
    bool canPop() const { return m_stack.size() > 1; }
    bool isTransitioning() const;

    // The nearest Navigator that holds `widget`, or null.
    static Navigator *of(const QWidget *widget);

Q_SIGNALS:
    void stackChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Entry
    {
        std::unique_ptr<Route> route;
        QPointer<QWidget> page;
    };

    void pushEntry(std::unique_ptr<Route> route, std::vector<QPointer<QWidget>> leaving);
    void startTransition(QWidget *moving, const Route &route, bool forward, std::function<void()> onDone);
    void applyProgress(qreal progress);
    void completeTransition();
    void finishRunningTransition();
    void setShieldActive(bool active);

    std::vector<Entry> m_stack;
    QVariantAnimation *m_animation = nullptr;
    QWidget *m_shield = nullptr;
    QPointer<QWidget> m_moving;
    Route::Transition m_movingTransition = Route::Transition::Page;
    QPointF m_movingOffset;
    std::function<void()> m_onDone;
};

} // namespace velnor::ui
