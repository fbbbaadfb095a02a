/*
 * Builds and rebinds the views of aptitude courses. Each view is a CardView of kind Course with a
 * shadow outline and a left-aligned name of size 16, and a tap on it pushes that course's topic
 * page on the nearest navigator. rebind reuses a view only when it is a Course CardView and
 * returns false otherwise.
 */
#include "aptitude_card.h"

#include "MainScreens/card_view.h"
#include "routes.h"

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

CardView::TapAction openTopics(const AppServices &services, const QString &name)
{
    // Services and name are captured by value, so the action stays valid after the card that made
    // it is gone.
    return [services, name](QWidget *view) {
        // When no navigator is found above the view, the tap does nothing.
        if (auto *navigator = ui::Navigator::of(view))
            navigator->push(ui::Route::page(routes::aptitudeTopicPage(services, name)));
    };
}

} // namespace

// The view of one AptitudeCard in one place; it has no data of its own.
class AptitudeCardState final : public CardView
{
public:
    AptitudeCardState(const AptitudeCard &card, const AppServices &services)
        : CardView(Kind::Course, services, card.bannerImageUrl(), card.courseName(), aptitudeLook(),
                   openTopics(services, card.courseName()))
    {}
};

AptitudeCard::AptitudeCard(QString bannerImageUrl, QString courseName)
    : m_bannerImageUrl(std::move(bannerImageUrl)), m_courseName(std::move(courseName))
{}

QWidget *AptitudeCard::build(const AppServices &services) const
{
    return new AptitudeCardState(*this, services);
}

bool AptitudeCard::rebind(QWidget *view, const AppServices &services) const
{
    // qobject_cast returns null both for a widget that is not a CardView and for a null view, so
    // both cases return false.
    auto *state = qobject_cast<CardView *>(view);
    if (!state || state->kind() != CardView::Kind::Course)
        return false;
    // The tap action is rebuilt with this card's name, so a reused view opens this course, not the
    // one it showed before.
    state->setContent(m_bannerImageUrl, m_courseName, aptitudeLook(), openTopics(services, m_courseName));
    return true;
}

} // namespace velnor::app
