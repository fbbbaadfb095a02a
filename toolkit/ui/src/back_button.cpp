/*
 * A flat, square tool button with a solid left-arrow glyph. Clicking it pops the navigator found
 * from the button, and does nothing when no navigator is found.
 */
#include "velnor/ui/back_button.h"

#include "velnor/ui/icon_glyph.h"
#include "velnor/ui/navigator.h"

using namespace Qt::StringLiterals;

namespace velnor::ui {

BackButton::BackButton(QWidget *parent) : QToolButton(parent)
{
    setObjectName(u"backArrow"_s);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(IconSize, IconSize));
    setFixedSize(Size, Size);
    setIcon(
        QIcon(IconGlyph::pixmap(IconGlyph::ArrowLeft, IconGlyph::Style::Solid, IconSize, Qt::black, 2.0)));
    setToolTip(u"Back"_s);
    setAccessibleName(u"Back"_s);
    connect(this, &QToolButton::clicked, this, [this] {
        // The navigator is looked up at click time, so it is whichever one encloses the button
        // then.
        if (Navigator *navigator = Navigator::of(this))
            navigator->pop();
    });
}

BackButton::~BackButton() = default;

} // namespace velnor::ui
