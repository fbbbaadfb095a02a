#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>

namespace velnor::ui {

class ElidedLabel;

// One line of text in a dark bar along the bottom of the window. It belongs to the window, not to the
// page that showed it, so it stays when that page is popped; it deletes itself after its duration,
// and a new snack bar in the same window takes the place of the one shown.
//
//     SnackBar::show(this, u"No file available for this topic."_s);
class SnackBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SnackBar)
public:
    static constexpr std::chrono::milliseconds defaultDuration{4000};
    static constexpr int Height = 48;

    // Shows `text` over the top-level window that holds `anyWidgetInWindow`.
    static SnackBar *show(QWidget *anyWidgetInWindow, const QString &text,
                          std::chrono::milliseconds duration = defaultDuration);
    // The snack bar the window shows now, or null.
    static SnackBar *current(const QWidget *anyWidgetInWindow);

    ~SnackBar() override;

    QString text() const;
    std::chrono::milliseconds duration() const { return m_duration; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SnackBar(QWidget *window, const QString &text, std::chrono::milliseconds duration);

    void place();

    QString m_text;
    std::chrono::milliseconds m_duration;
    ElidedLabel *m_label;
};

} // namespace velnor::ui
