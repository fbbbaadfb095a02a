#pragma once

#include <QImage>
#include <QWidget>

namespace velnor::app {

// A picture filling a circle of the given radius, cut to it with its aspect kept.
class CircleImage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CircleImage)
public:
    CircleImage(const QString &path, int radius, QWidget *parent = nullptr);
    ~CircleImage() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};

} // namespace velnor::app
