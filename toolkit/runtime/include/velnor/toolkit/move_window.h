#pragma once

#include <QPoint>
#include <QWidget>

#include <optional>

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
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // Where the left button went down, until the move starts or the button comes up.
    std::optional<QPoint> m_pressedAt;
};

} // namespace velnor::toolkit
