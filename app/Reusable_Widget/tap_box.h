#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

namespace velnor::app {

// A box with rounded corners of radius 8 that runs an action when tapped (pressed and released on it).
class TapBox final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TapBox)
public:
    TapBox(QColor background, std::function<void()> onTap, QWidget *parent = nullptr);
    ~TapBox() override;

    void setBackground(const QColor &color);
    QColor background() const { return m_background; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor m_background;
    std::function<void()> m_onTap;
    bool m_pressed = false;
};

} // namespace velnor::app
