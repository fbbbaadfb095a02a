#pragma once

#include <QColor>
#include <QWidget>

namespace velnor::app {

// An outlined icon the icon font has only filled: a padlock, or a circled letter i.
class OutlinedIcon final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OutlinedIcon)
public:
    enum class Shape { Padlock, Info };

    OutlinedIcon(Shape shape, int size, const QColor &color, QWidget *parent = nullptr);
    ~OutlinedIcon() override;

    Shape shape() const { return m_shape; }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Shape m_shape;
    QColor m_color;
};

} // namespace velnor::app
