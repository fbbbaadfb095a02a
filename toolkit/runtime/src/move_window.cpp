#include "velnor/toolkit/move_window.h"

#include "velnor/toolkit/window_frame.h"

#include <QMouseEvent>

namespace velnor::toolkit {

MoveWindow::MoveWindow(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void MoveWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        WindowFrame::instance().startDrag();
    event->accept();
}

void MoveWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        WindowFrame::instance().maximizeOrRestore();
    event->accept();
}

} // namespace velnor::toolkit
