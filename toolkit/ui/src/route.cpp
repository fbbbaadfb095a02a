/*
 * Holds the page builder and how Navigator animates the page in and out: the kind of transition, a
 * start offset given as a fraction of the navigator's size, and a duration.
 */
#include "velnor/ui/route.h"

#include <QWidget>

namespace velnor::ui {

Route::Route(Builder builder, Transition transition, QPointF beginOffset, std::chrono::milliseconds duration)
    : m_builder(std::move(builder)), m_transition(transition), m_beginOffset(beginOffset),
      m_duration(duration)
{}

std::unique_ptr<Route> Route::page(Builder builder)
{
    // Page routes use the standard duration and a zero offset, which the Page transition does not
    // read.
    return std::unique_ptr<Route>(new Route(std::move(builder), Transition::Page, {}, standardDuration));
}

std::unique_ptr<Route> Route::slide(Builder builder, QPointF beginOffset, std::chrono::milliseconds duration)
{
    return std::unique_ptr<Route>(new Route(std::move(builder), Transition::Slide, beginOffset, duration));
}

QWidget *Route::build() const
{
    // An empty builder gives null, and Navigator then treats the route as one that built no page.
    return m_builder ? m_builder() : nullptr;
}

} // namespace velnor::ui
