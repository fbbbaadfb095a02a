/*
 * A widget that swallows mouse, wheel and key input and keeps Tab focus from leaving it. Presses,
 * releases and non-repeated key releases are passed to virtual hooks that do nothing here.
 */
#include "velnor/ui/modal_barrier.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace velnor::ui {

ModalBarrier::ModalBarrier(QWidget *parent) : QWidget(parent)
{
    // Strong focus lets the barrier take keyboard focus, so keys reach it rather than the widgets
    // beneath it.
    setFocusPolicy(Qt::StrongFocus);
}

ModalBarrier::~ModalBarrier() = default;

void ModalBarrier::pressed(QPoint)
{}

void ModalBarrier::released(QPoint, Qt::MouseButton)
{}

void ModalBarrier::keyReleased(int)
{}

void ModalBarrier::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    pressed(event->position().toPoint());
}

void ModalBarrier::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    released(event->position().toPoint(), event->button());
}

void ModalBarrier::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    // A double click reaches the hooks as another press; its release still arrives through
    // mouseReleaseEvent.
    pressed(event->position().toPoint());
}

void ModalBarrier::wheelEvent(QWheelEvent *event)
{
    event->accept();
}

void ModalBarrier::keyPressEvent(QKeyEvent *event)
{
    event->accept();
}

void ModalBarrier::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
    // Auto-repeated releases are skipped, so holding a key down reports a single release.
    if (!event->isAutoRepeat())
        keyReleased(event->key());
}

bool ModalBarrier::focusNextPrevChild(bool)
{
    // Claims that focus moved without moving it, so Tab and Backtab stay on the barrier.
    return true;
}

} // namespace velnor::ui
