#pragma once

#include "velnor/ui/modal_barrier.h"
#include <QColor>
#include <QPointer>
#include <QString>

#include <functional>

class QPushButton;

namespace velnor::ui {

// A modal question or notice drawn inside the top-level window: a black barrier at half opacity over
// the whole window and a white panel in its centre. It deletes itself once closed.
class AlertDialog final : public ModalBarrier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertDialog)
public:
    enum class Kind { Confirm, Success };
    enum class Result { Confirmed, Cancelled, Dismissed };

    struct Options
    {
        Kind kind = Kind::Confirm;
        QString title; // empty: the kind's own title
        QString text;
        int width = 0;           // 0: DefaultWidth; anything below MinimumWidth is drawn at MinimumWidth
        QString confirmText;     // empty: "Okay"
        QColor confirmColor;     // invalid: the kind's colour
        QString cancelText;      // the cancel button shows when this or onCancel is set
        QColor cancelColor;      // invalid: grey
        bool dismissible = true; // a click on the barrier closes the dialog
        std::function<void()> onConfirm;
        std::function<void()> onCancel;
    };

    static constexpr int MinimumWidth = 280;
    static constexpr int DefaultWidth = 400;

    // Opens a dialog over the top-level window that holds anchor.
    static AlertDialog *open(QWidget *anchor, Options options);

    explicit AlertDialog(QWidget *window, Options options);
    ~AlertDialog() override;

    static QString defaultTitle(Kind kind);

    Kind kind() const { return m_options.kind; }
    bool isDismissible() const { return m_options.dismissible; }
    QRect panelGeometry() const;
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The buttons and the Enter key end here; each runs its action after the dialog has closed.
    void confirm();
    void cancel();
    // Closes without running an action, as a click on the barrier does.
    void dismiss();

Q_SIGNALS:
    void finished(velnor::ui::AlertDialog::Result result);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void pressed(QPoint position) override;
    void released(QPoint position, Qt::MouseButton button) override;
    void keyReleased(int key) override;

private:
    void buildPanel();
    void placePanel();
    void finish(Result result);

    Options m_options;
    QWidget *m_panel = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
    QPointer<QWidget> m_previousFocus;
    bool m_pressOnBarrier = false;
    bool m_finished = false;
};

} // namespace velnor::ui
