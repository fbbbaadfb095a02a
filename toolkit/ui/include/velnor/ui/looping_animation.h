#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>

namespace velnor::ui {

// The base of the loading animations: a drawing in one colour, in a square of the animation's size
// centred in the widget, that loops through one cycle (phase 0 to 1) while it is visible.
class LoopingAnimation : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoopingAnimation)
public:
    ~LoopingAnimation() override;

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal animationSize() const { return m_size; }
    void setAnimationSize(qreal size);
    bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    LoopingAnimation(std::chrono::milliseconds cycle, const QColor &color, qreal size, QWidget *parent);

    qreal phase() const { return m_phase; }
    // The square the drawing fits in, centred in the widget.
    QRectF square() const;

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    qreal m_size;
    qreal m_phase = 0;
    QVariantAnimation m_animation;
};

} // namespace velnor::ui
