#pragma once

#include <QObject>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace velnor::ui {

// What one page of an ImageCarousel shows. The carousel paints it at full size in the box it gives
// it and scales the drawing itself, so a slide can keep a ready picture and draw it in one call.
class CarouselSlide : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CarouselSlide)
public:
    explicit CarouselSlide(QObject *parent = nullptr);
    ~CarouselSlide() override;

    // The size the slide asks for inside a page of `page` size; the carousel never gives it more than
    // the page. The default takes the whole page.
    virtual QSizeF sizeFor(const QSizeF &page) const;
    virtual void paint(QPainter &painter, const QRectF &box) const = 0;

Q_SIGNALS:
    // What paint() draws has changed (a picture arrived, say).
    void changed();
};

} // namespace velnor::ui
