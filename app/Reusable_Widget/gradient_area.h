#pragma once

#include <QColor>
#include <QWidget>

namespace velnor::app {

// An area filled with a linear gradient from its top centre to its bottom centre.
class GradientArea final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GradientArea)
public:
    GradientArea(QColor top, QColor bottom, QWidget *parent = nullptr);
    ~GradientArea() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_top;
    QColor m_bottom;
};

} // namespace velnor::app
