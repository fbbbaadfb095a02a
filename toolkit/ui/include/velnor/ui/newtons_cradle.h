#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace velnor::ui {

// A loading animation: a row of five balls whose outer ones swing out in turn. It animates only
// while it is visible.
class NewtonsCradle final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewtonsCradle)
public:
    explicit NewtonsCradle(qreal size, const QColor &color, QWidget *parent = nullptr);
    ~NewtonsCradle() override;

    qreal animationSize() const { return m_size; }
    QColor color() const { return m_color; }
    bool isAnimating() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal m_size;
    QColor m_color;
    QVariantAnimation *m_animation;
    qreal m_phase = 0;
};

} // namespace velnor::ui
