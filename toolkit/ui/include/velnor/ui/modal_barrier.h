#pragma once

#include <QWidget>

namespace velnor::ui {

// A layer over its parent that takes every click, wheel turn and key inside it and keeps Tab from
// leading to what lies beneath: the base of the alert dialog and the busy overlay. Subclasses react
// through the three hooks; the events themselves never reach the widgets below.
class ModalBarrier : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModalBarrier)
public:
    explicit ModalBarrier(QWidget *parent = nullptr);
    ~ModalBarrier() override;

protected:
    // A press (a double click counts as one) and a release at `position`, in the barrier's coordinates.
    virtual void pressed(QPoint position);
    virtual void released(QPoint position, Qt::MouseButton button);
    // A key let go, auto-repeats left out.
    virtual void keyReleased(int key);

    void mousePressEvent(QMouseEvent *event) final;
    void mouseReleaseEvent(QMouseEvent *event) final;
    void mouseDoubleClickEvent(QMouseEvent *event) final;
    void wheelEvent(QWheelEvent *event) final;
    void keyPressEvent(QKeyEvent *event) final;
    void keyReleaseEvent(QKeyEvent *event) final;
    bool focusNextPrevChild(bool next) final;
};

} // namespace velnor::ui
