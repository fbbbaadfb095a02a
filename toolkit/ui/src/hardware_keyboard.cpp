/*
 * Filters key events for the whole application through one object, created on first use as a child
 * of the application object. Key presses and releases become Down, Repeat and Up events passed to
 * registered handlers, and the set of held keys is kept up to date. Handlers are stored under
 * handles taken from a counter that only goes up. A second delivery of the same event is dropped,
 * and the filter never consumes an event.
 */
#include "velnor/ui/hardware_keyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace velnor::ui {

QString KeyEvent::keyLabel() const
{
    if (key == 0 || key == Qt::Key_unknown)
        return u"Unknown"_s;
    if (key == Qt::Key_Control)
        return u"Ctrl"_s; // as it is printed on the key
    // PortableText gives the same key names on every platform.
    const QString label =
        QKeySequence(QKeyCombination::fromCombined(key)).toString(QKeySequence::PortableText);
    // When Qt has no name for the key, a hex code is shown instead.
    return label.isEmpty() ? u"Key 0x%1"_s.arg(key, 0, 16) : label;
}

HardwareKeyboard &HardwareKeyboard::instance()
{
    // Lives as long as the application object.
    static QPointer<HardwareKeyboard> keyboard;
    // If the instance has been deleted, the QPointer is null and a new one is created.
    if (!keyboard)
        keyboard = new HardwareKeyboard;
    return *keyboard;
}

HardwareKeyboard::HardwareKeyboard() : QObject(qApp)
{
    qApp->installEventFilter(this);
}

HardwareKeyboard::~HardwareKeyboard() = default;

int HardwareKeyboard::addHandler(Handler handler)
{
    // The counter only goes up, so a removed handle is never handed out again.
    const int handle = m_nextHandle++;
    m_handlers.emplace(handle, std::move(handler));
    return handle;
}

void HardwareKeyboard::removeHandler(int handle)
{
    m_handlers.erase(handle);
}

bool HardwareKeyboard::isRepeatDelivery(const QKeyEvent *event)
{
    // Type, key and timestamp are compared as well as the address, since a later event may reuse
    // the same memory.
    if (event == m_lastEvent && event->type() == m_lastType && event->key() == m_lastKey &&
        event->timestamp() == m_lastTimestamp)
        return true;
    m_lastEvent = event;
    m_lastType = event->type();
    m_lastKey = event->key();
    m_lastTimestamp = event->timestamp();
    return false;
}

bool HardwareKeyboard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ApplicationDeactivate) {
        m_pressed.clear(); // releases made elsewhere never reach us
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (isRepeatDelivery(key))
        return false;
    KeyEvent raw;
    raw.key = key->key();
    if (event->type() == QEvent::KeyPress) {
        raw.kind = key->isAutoRepeat() ? KeyEvent::Kind::Repeat : KeyEvent::Kind::Down;
        // Held keys are a set, so repeats leave it unchanged.
        m_pressed.insert(raw.key);
    } else {
        // The key stays in m_pressed.
        if (key->isAutoRepeat())
            return false; // the key is still held
        raw.kind = KeyEvent::Kind::Up;
        m_pressed.remove(raw.key);
    }
    const auto handlers = m_handlers; // a handler may add or remove handlers
    for (const auto &[handle, handler] : handlers) {
        // Handlers removed by an earlier handler during this loop are skipped.
        if (m_handlers.count(handle))
            handler(raw);
    }
    return false;
}

} // namespace velnor::ui
