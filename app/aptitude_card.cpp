#include "aptitude_card.h"

#include "AptitudeTopicPage.h"
#include "MainScreens/card_view.h"

#include "velnor/ui/navigator.h"

namespace velnor::app {

namespace {

CardView::Look aptitudeLook()
{
    CardView::Look look;
    look.outline = CardView::Outline::Shadow;
    look.nameSize = 16;
    look.nameAlignment = CardView::NameAlignment::Left;
    return look;
}

} // namespace

// The view of one AptitudeCard in one place; it has no data of its own.
class AptitudeCardState final : public CardView
{
public:
    AptitudeCardState(const AptitudeCard &card, const AppServices &services)
        : CardView(services, card.bannerImageUrl(), card.courseName(), aptitudeLook(),
                   [services, name = card.courseName()](QWidget *view) {
                       if (auto *navigator = ui::Navigator::of(view))
                           navigator->push(ui::Route::page(
                               [services, name] { return new AptitudeTopicPage(services, name); }));
                   })
    {}
};

AptitudeCard::AptitudeCard(QString bannerImageUrl, QString courseName)
    : m_bannerImageUrl(std::move(bannerImageUrl)), m_courseName(std::move(courseName))
{}

QWidget *AptitudeCard::build(const AppServices &services) const
{
    return new AptitudeCardState(*this, services);
}

} // namespace velnor::app
