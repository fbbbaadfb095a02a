/*
 * Wraps one child widget and forwards hardware key events to a callback while focus is on the
 * wrapper or inside it. The handler is added to HardwareKeyboard in the constructor and removed in
 * the destructor.
 */
#include "velnor/ui/keyboard_listener.h"

#include <QApplication>
#include <QVBoxLayout>

namespace velnor::ui {

KeyboardListener::KeyboardListener(QWidget *child, std::function<void(const KeyEvent &)> onKeyEvent,
                                   QWidget *parent)
    : QWidget(parent), m_onKeyEvent(std::move(onKeyEvent))
{
    setFocusPolicy(Qt::ClickFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
    m_handle = HardwareKeyboard::instance().addHandler([this](const KeyEvent &event) {
        const QWidget *focus = QApplication::focusWidget();
        // Checked for each event, so focus moving elsewhere silences the callback without removing
        // the handler.
        if (focus && (focus == this || isAncestorOf(focus)))
            m_onKeyEvent(event);
    });
}

KeyboardListener::~KeyboardListener()
{
    HardwareKeyboard::instance().removeHandler(m_handle);
}

} // namespace velnor::ui
