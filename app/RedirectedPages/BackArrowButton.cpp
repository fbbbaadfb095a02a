/*
 * Builds a 40×40 auto-raised tool button with a 24-pixel solid black left-arrow icon and a "Back"
 * tooltip. Its click pops `page` off the navigator that holds it.
 */
#include "BackArrowButton.h"

#include "velnor/ui/icon_glyph.h"
#include "velnor/ui/navigator.h"

#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace velnor::app {

QToolButton *buildBackArrowButton(QWidget *page)
{
    // The button is made without a parent, so the widget or layout that receives it takes
    // ownership.
    auto *button = new QToolButton;
    button->setObjectName(u"backArrow"_s);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(40, 40);
    button->setIcon(QIcon(
        ui::IconGlyph::pixmap(ui::IconGlyph::ArrowLeft, ui::IconGlyph::Style::Solid, 24, Qt::black, 2.0)));
    button->setToolTip(u"Back"_s);
    // `page` is the connection's context, so the link ends when the page is destroyed. The
    // QPointer also yields no navigator once the page is gone, and nothing happens when no
    // navigator holds the page.
    QObject::connect(button, &QToolButton::clicked, page, [page = QPointer<QWidget>(page)] {
        if (auto *navigator = page ? ui::Navigator::of(page) : nullptr)
            navigator->pop();
    });
    return button;
}

} // namespace velnor::app
