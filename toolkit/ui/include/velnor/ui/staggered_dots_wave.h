#pragma once

#include "velnor/ui/looping_animation.h"

namespace velnor::ui {

// A looping loading animation of filled dots, drawn in a centred square of side size(); it runs only
// while the widget is visible.
class StaggeredDotsWave final : public LoopingAnimation
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StaggeredDotsWave)
public:
    explicit StaggeredDotsWave(QColor color = Qt::white, int size = 50, QWidget *parent = nullptr);
    ~StaggeredDotsWave() override;

    int size() const { return qRound(animationSize()); }
    void setSize(int size) { setAnimationSize(size); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace velnor::ui
