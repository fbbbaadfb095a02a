#pragma once

#include "velnor/ui/carousel_slide.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QString>

class QWidget;

namespace velnor::ui {
class ImageLoader;
}

namespace velnor::app {

// One promotional slide of the sidebar: the picture at its address in a box with rounded corners of
// radius 15 and a soft grey shadow, 10 in from each side of its page. Nothing but the shadow shows
// while the picture loads or when it cannot be had.
class CarouselAdSlide final : public ui::CarouselSlide
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CarouselAdSlide)
public:
    static constexpr qreal Margin = 10;
    static constexpr qreal Radius = 15;

    // `screen` gives the window whose width the slide asks for a share of.
    CarouselAdSlide(const QString &address, ui::ImageLoader *images, QWidget *screen);
    ~CarouselAdSlide() override;

    QString address() const { return m_address; }
    bool hasPicture() const { return !m_picture.isNull(); }

    QSizeF sizeFor(const QSizeF &page) const override;
    void paint(QPainter &painter, const QRectF &box) const override;

private:
    QPixmap render(const QSizeF &size, qreal devicePixelRatio) const;

    QString m_address;
    QPointer<QWidget> m_screen;
    QImage m_picture;
    // The slide drawn once at the size last asked for, so a moving frame costs one pixmap draw.
    mutable QPixmap m_rendered;
};

} // namespace velnor::app
