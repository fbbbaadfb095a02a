/*
 * Base slide object; by default sizeFor gives the whole page size unchanged.
 */
#include "velnor/ui/carousel_slide.h"

namespace velnor::ui {

CarouselSlide::CarouselSlide(QObject *parent) : QObject(parent)
{}

CarouselSlide::~CarouselSlide() = default;

QSizeF CarouselSlide::sizeFor(const QSizeF &page) const
{
    return page;
}

} // namespace velnor::ui
