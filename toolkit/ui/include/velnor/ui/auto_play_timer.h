#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace velnor::ui {

// The periodic clock behind a carousel's auto-play. A test hands the carousel a subclass of its own
// and emits timeout() by hand, so time moves only when the test says.
class AutoPlayTimer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AutoPlayTimer)
public:
    explicit AutoPlayTimer(QObject *parent = nullptr);
    ~AutoPlayTimer() override;

    // Starts afresh: the first timeout comes a full period from now.
    virtual void start(std::chrono::milliseconds period);
    virtual void stop();
    virtual bool isActive() const;

Q_SIGNALS:
    void timeout();

private:
    QTimer m_timer;
};

} // namespace velnor::ui
