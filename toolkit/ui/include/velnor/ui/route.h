#pragma once

#include <QPointF>

#include <chrono>
#include <functional>
#include <memory>

class QWidget;

namespace velnor::ui {

// How a page enters the Navigator's stack: its builder and its transition. The builder runs when the
// route is pushed, so the page's state is created when it is first shown.
class Route final
{
public:
    using Builder = std::function<QWidget *()>;
    enum class Transition { Page, Slide };

    static constexpr std::chrono::milliseconds standardDuration{300};

    // The standard page transition: a short fade with an upward slide.
    static std::unique_ptr<Route> page(Builder builder);
    // An opaque full-screen route whose page slides, linearly, from `beginOffset` (in page widths and
    // heights) to its place; the same slide runs backwards when it is popped. Only the new page moves.
    static std::unique_ptr<Route> slide(Builder builder, QPointF beginOffset,
                                        std::chrono::milliseconds duration);

    Transition transition() const { return m_transition; }
    QPointF beginOffset() const { return m_beginOffset; }
    std::chrono::milliseconds duration() const { return m_duration; }
    QWidget *build() const;

private:
    Route(Builder builder, Transition transition, QPointF beginOffset, std::chrono::milliseconds duration);

    Builder m_builder;
    Transition m_transition;
    QPointF m_beginOffset;
    std::chrono::milliseconds m_duration;
};

} // namespace velnor::ui
