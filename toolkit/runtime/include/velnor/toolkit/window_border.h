#pragma once

#include <QColor>
#include <QWidget>

namespace velnor::toolkit {

// Draws a border of the given colour and width around its content: the top edge one physical
// pixel wider than the others. Each build also sets the layer's cut while maximised.
class WindowBorder final : public QWidget
{
    Q_OBJECT
public:
    WindowBorder(QColor color, double width, QWidget *content, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    // Logical widths of the left, top, right and bottom edges at the window's current DPI.
    QMarginsF edges() const;
    QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void placeContent();

    QColor m_color;
    double m_width;
    QWidget *m_content;
};

} // namespace velnor::toolkit
