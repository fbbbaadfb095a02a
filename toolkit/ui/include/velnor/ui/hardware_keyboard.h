#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <map>

class QKeyEvent;

namespace velnor::ui {

// One raw key event, as the application's keyboard reports it.
struct KeyEvent
{
    enum class Kind { Down, Repeat, Up };
    Kind kind = Kind::Down;
    int key = 0; // a Qt::Key

    // The key's name: "A", "Space", "Ctrl", "F5", ...
    QString keyLabel() const;
};

// The application's keyboard: every raw key event of the application, once each, to every handler,
// with the set of keys held down at that moment (already holding a key that goes down, no longer
// holding one that goes up). Handlers observe only; the events go on to their widgets unchanged.
class HardwareKeyboard final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HardwareKeyboard)
public:
    using Handler = std::function<void(const KeyEvent &)>;

    // The keyboard of the running QApplication.
    static HardwareKeyboard &instance();

    // Handlers run in the order they were added. Returns the handle for removeHandler().
    int addHandler(Handler handler);
    void removeHandler(int handle);

    QSet<int> keysPressed() const { return m_pressed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    HardwareKeyboard();
    ~HardwareKeyboard() override;
    bool isRepeatDelivery(const QKeyEvent *event);

    QSet<int> m_pressed;
    std::map<int, Handler> m_handlers;
    int m_nextHandle = 1;
    // The event handled last: Qt offers one key event to each widget it propagates through.
    const QEvent *m_lastEvent = nullptr;
    int m_lastType = 0;
    int m_lastKey = 0;
    quint64 m_lastTimestamp = 0;
};

} // namespace velnor::ui
