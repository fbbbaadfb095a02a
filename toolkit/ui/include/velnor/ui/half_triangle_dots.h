#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

namespace velnor::ui {

// A looping loading animation of filled dots, drawn in a centred square of side size(); it runs only
// while the widget is visible.
class HalfTriangleDots final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HalfTriangleDots)
public:
    explicit HalfTriangleDots(QColor color = Qt::white, int size = 50, QWidget *parent = nullptr);
    ~HalfTriangleDots() override;

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    int size() const { return m_size; }
    void setSize(int size);
    bool isRunning() const { return m_animation.state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    int m_size;
    qreal m_phase = 0;
    QVariantAnimation m_animation;
};

} // namespace velnor::ui
