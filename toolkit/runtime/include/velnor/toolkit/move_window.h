#pragma once

#include <QWidget>

namespace velnor::toolkit {

// An empty, transparent area that moves the window when dragged and maximises or restores it on a
// double-click.
class MoveWindow final : public QWidget
{
    Q_OBJECT
public:
    explicit MoveWindow(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

} // namespace velnor::toolkit
