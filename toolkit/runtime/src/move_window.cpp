#include "velnor/toolkit/move_window.h"

#include "velnor/toolkit/window_frame.h"

#include <QApplication>
#include <QMouseEvent>

namespace velnor::toolkit {

MoveWindow::MoveWindow(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void MoveWindow::mousePressEvent(QMouseEvent *event)
{
    // The move starts only once the mouse moves: a window manager that takes the pointer for a
    // system move would otherwise swallow the second click of a double-click.
    if (event->button() == Qt::LeftButton)
        m_pressedAt = event->globalPosition().toPoint();
    event->accept();
}

void MoveWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressedAt && (event->buttons() & Qt::LeftButton) &&
        (event->globalPosition().toPoint() - *m_pressedAt).manhattanLength() >=
            QApplication::startDragDistance()) {
        m_pressedAt.reset();
        WindowFrame::instance().startDrag();
    }
    event->accept();
}

void MoveWindow::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressedAt.reset();
    event->accept();
}

void MoveWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_pressedAt.reset();
    if (event->button() == Qt::LeftButton)
        WindowFrame::instance().maximizeOrRestore();
    event->accept();
}

} // namespace velnor::toolkit
