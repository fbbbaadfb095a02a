#pragma once

#include "velnor/ui/looping_animation.h"

namespace velnor::ui {

// A loading animation: a row of five balls whose outer ones swing out in turn. It animates only
// while it is visible.
class NewtonsCradle final : public LoopingAnimation
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewtonsCradle)
public:
    explicit NewtonsCradle(qreal size, const QColor &color, QWidget *parent = nullptr);
    ~NewtonsCradle() override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace velnor::ui
