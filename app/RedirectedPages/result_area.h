#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QStackedLayout;

namespace velnor::ui {
class CircularProgress;
}

namespace velnor::app {

// Where a catalogue page shows the outcome of its latest reads: a centred spinner while they run,
// a centred text for a failure or an empty result, or the content (a grid or a list).
class ResultArea final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultArea)
public:
    enum class Showing { Spinner, Message, Content };

    explicit ResultArea(QWidget *parent = nullptr);
    ~ResultArea() override;

    void showSpinner();
    void showMessage(const QString &text);
    // Takes `content` over; the content shown before is deleted. Content without an accessible name
    // takes the area's.
    void showContent(QWidget *content);

    Showing showing() const { return m_showing; }
    QString message() const;
    QWidget *content() const { return m_content; }
    ui::CircularProgress *spinner() const { return m_spinner; }

Q_SIGNALS:
    void showingChanged();

private:
    void dropContent();
    void setShowing(Showing showing, QWidget *page);

    QStackedLayout *m_stack;
    QWidget *m_spinnerPage;
    ui::CircularProgress *m_spinner;
    QLabel *m_message;
    QPointer<QWidget> m_content;
    Showing m_showing = Showing::Spinner;
};

} // namespace velnor::app
