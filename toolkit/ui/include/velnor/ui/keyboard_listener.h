#pragma once

#include "velnor/ui/hardware_keyboard.h"

#include <QWidget>

#include <functional>

namespace velnor::ui {

// Wraps content and reports each raw key event that arrives while the keyboard focus lies inside it
// (on the listener itself, which can take the focus, or on any widget within). It only observes:
// the events reach their widgets as before.
class KeyboardListener final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyboardListener)
public:
    KeyboardListener(QWidget *child, std::function<void(const KeyEvent &)> onKeyEvent,
                     QWidget *parent = nullptr);
    ~KeyboardListener() override;

private:
    std::function<void(const KeyEvent &)> m_onKeyEvent;
    int m_handle;
};

} // namespace velnor::ui
