#include "HomeScreenState.h"

#include <QWidget>

namespace velnor::app {

// The slides come with the carousel: until then the slide area keeps its loading animation.
QCoro::Task<> HomeScreenState::fetchCarouselAds()
{
    co_return;
}

QWidget *HomeScreenState::buildCarouselSlider()
{
    auto *slider = new QWidget;
    slider->setFixedHeight(150);
    return slider;
}

} // namespace velnor::app
