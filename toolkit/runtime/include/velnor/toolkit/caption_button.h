#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

namespace velnor::toolkit {

// The six colours of a caption button, by mouse state.
struct WindowButtonColors
{
    QColor normal = QColor::fromRgba(0x00000000);
    QColor mouseOver = QColor::fromRgba(0xFF404040);
    QColor mouseDown = QColor::fromRgba(0xFF202020);
    QColor iconNormal = QColor::fromRgba(0xFF805306);
    QColor iconMouseOver = QColor::fromRgba(0xFF805306);
    QColor iconMouseDown = QColor::fromRgba(0xFFF0F0F0);
};

// A caption button of the layer's caption-button size: its glyph, coloured by mouse state; a press
// and release on it runs its action.
class CaptionButton final : public QWidget
{
    Q_OBJECT
public:
    enum class Glyph { Minimize, Maximize, Restore, Close };
    enum class State { Normal, MouseOver, MouseDown };

    CaptionButton(Glyph glyph, const WindowButtonColors &colors, std::function<void()> onPressed,
                  QWidget *parent = nullptr);

    Glyph glyph() const { return m_glyph; }
    State state() const;
    QColor backgroundColor() const;
    QColor iconColor() const;
    QSize sizeHint() const override;
    // What screen readers call the button: "Minimize", "Maximize", "Restore" or "Close".
    static QString accessibleNameOf(Glyph glyph);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Glyph m_glyph;
    WindowButtonColors m_colors;
    std::function<void()> m_onPressed;
    bool m_hovered = false;
    bool m_pressed = false;
};

} // namespace velnor::toolkit
