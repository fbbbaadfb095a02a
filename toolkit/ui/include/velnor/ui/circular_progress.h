#pragma once

#include "velnor/ui/looping_animation.h"

namespace velnor::ui {

// The indeterminate progress indicator: an arc that spins while it grows and shrinks. It animates
// only while it is visible.
class CircularProgress final : public LoopingAnimation
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CircularProgress)
public:
    static constexpr qreal defaultSize = 36;
    static constexpr qreal defaultStrokeWidth = 4;

    explicit CircularProgress(QWidget *parent = nullptr);
    CircularProgress(const QColor &color, qreal strokeWidth, QWidget *parent = nullptr);
    ~CircularProgress() override;

    qreal strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(qreal width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_strokeWidth = defaultStrokeWidth;
};

} // namespace velnor::ui
