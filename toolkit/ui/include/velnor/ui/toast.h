#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>

class QPauseAnimation;
class QVariantAnimation;

namespace velnor::ui {

enum class ToastKind { Success, Error, Warning };

struct ToastOptions
{
    ToastKind kind = ToastKind::Success;
    QString title;
    QString description;
    std::chrono::milliseconds slideDuration{500};
    bool showIcon = true;
    // How long the toast stays up between arriving and starting to leave.
    std::chrono::milliseconds displayDuration{3000};
};

// A short message at the top of the window. It slides in from the left, stays, slides back out and
// deletes itself; toasts shown together stack downwards without overlapping.
class Toast final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Toast)
public:
    // Shows a toast over the top-level window that holds `anyWidgetInWindow`.
    static Toast *show(QWidget *anyWidgetInWindow, const ToastOptions &options);

    ~Toast() override;

    const ToastOptions &options() const { return m_options; }
    // Where the toast rests once it has slid in.
    QPoint restingPosition() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Toast(QWidget *window, const ToastOptions &options);

    void build();
    void updatePosition();
    void startLeaving();
    static void relayout(QWidget *window);

    ToastOptions m_options;
    QVariantAnimation *m_slide = nullptr;
    QPauseAnimation *m_stay = nullptr;
    qreal m_slideProgress = 0; // 0 off-screen on the left, 1 at rest
    int m_restingY = 0;
    quint64 m_sequence = 0;
    bool m_leaving = false;
};

} // namespace velnor::ui
