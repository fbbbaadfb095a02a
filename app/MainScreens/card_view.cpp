/*
 * A clickable card. It paints a white rounded box inside its width minus a right-hand gap,
 * optionally with a soft shadow or a border, plus a focus ring. It places a network banner and a
 * CardNameLabel inside the box. placeChildren lays out both children after every resize and every
 * setContent, and setContent lets the same view show another card. A tap needs a left press and a
 * left release both inside the box; it then calls the tap action with this view.
 */
#include "card_view.h"

#include "card_name_label.h"
#include "soft_shadow.h"

#include "velnor/ui/accessible_control.h"
#include "velnor/ui/image_loader.h"
#include "velnor/ui/network_image.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace velnor::app {

namespace {

const QColor BoxColor = QColor::fromRgba(0xFFFFFFFF);
const QColor BorderColor = QColor::fromRgba(0xFF9E9E9E);
const QColor ShadowColor = QColor::fromRgba(0x42000000);
const QColor NameColor = QColor::fromRgba(0xDD000000);

} // namespace

CardView::CardView(Kind kind, const AppServices &services, const QString &bannerImageUrl, const QString &name,
                   Look look, TapAction onTap, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_banner(new ui::NetworkImage(services.images, this)),
      m_name(new CardNameLabel(name, this))
{
    // The widget's background is not painted, so the gap and the corners outside the rounded box
    // stay see-through.
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::PointingHandCursor);
    ui::setKeyboardOperable(this);

    m_banner->setFit(ui::NetworkImage::Fit::ScaleDown);
    m_banner->setCornerRadius(Radius, ui::NetworkImage::TopCorners);
    // Presses on the banner and the name fall through to the card, so the whole box is tappable.
    m_banner->setAttribute(Qt::WA_TransparentForMouseEvents);

    QFont font = m_name->font();
    font.setBold(true);
    m_name->setFont(font);
    QPalette palette = m_name->palette();
    palette.setColor(QPalette::WindowText, NameColor);
    m_name->setPalette(palette);
    m_name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    setContent(bannerImageUrl, name, look, std::move(onTap));
}

void CardView::setContent(const QString &bannerImageUrl, const QString &name, Look look, TapAction onTap)
{
    m_look = look;
    m_onTap = std::move(onTap);
    // Clearing the press means a press begun on the previous content cannot tap the new one.
    m_pressed = false;
    ui::setAccessibleControl(this, QAccessible::Button, name);
    // Taken as it is: an empty address leaves the banner empty, with no placeholder.
    m_banner->setUrl(QUrl(bannerImageUrl));
    m_name->setText(name);
    QFont font = m_name->font();
    // The name's size comes from the look and is set again on each call, since a rebind can bring
    // a different look.
    font.setPixelSize(m_look.nameSize);
    m_name->setFont(font);
    // Layout comes after the font change, because the wrapping test in placeChildren measures the
    // text with this font.
    placeChildren();
    update();
}

CardView::~CardView() = default;

QRectF CardView::boxRect() const
{
    // For example, a width of 156 gives a 140-wide box, which is RowBoxWidth. Widths below Gap
    // give an empty box instead of a negative one.
    return QRectF(0, 0, qMax(0, width() - Gap), height());
}

QSize CardView::sizeHint() const
{
    return QSize(RowBoxWidth + Gap, 200);
}

void CardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    if (m_look.outline == Outline::Shadow)
        paintSoftShadow(painter, box, Radius, ShadowColor, 4, 0, QPointF(1, 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(BoxColor);
    painter.drawRoundedRect(box, Radius, Radius);
    if (m_look.outline == Outline::Border) {
        // A stroke straddles its path, so moving the path in by half the 1.5 width keeps the whole
        // line inside the box. The radius shrinks by the same amount to follow the outer curve.
        const qreal half = BorderWidth / 2;
        painter.setPen(QPen(BorderColor, BorderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(half, half, -half, -half), Radius - half, Radius - half);
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        // The 2-pixel ring is inset by 1 so it lies entirely inside the box.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), Radius - 1, Radius - 1);
    }
}

void CardView::resizeEvent(QResizeEvent *)
{
    placeChildren();
}

void CardView::placeChildren()
{
    // The banner and the name stand inside the border line.
    const int inset = m_look.outline == Outline::Border ? int(std::ceil(BorderWidth)) : 0;
    const QRect inner = boxRect().toAlignedRect().adjusted(inset, inset, -inset, -inset);
    m_banner->setGeometry(inner.x(), inner.y(), inner.width(), BannerHeight);
    // The name takes whatever height is left under the banner, clamped at zero for short cards.
    const QRect nameArea(inner.x(), inner.y() + BannerHeight, inner.width(),
                         qMax(0, inner.height() - BannerHeight));
    m_name->setGeometry(nameArea);

    Qt::Alignment horizontal = Qt::AlignLeft;
    // The test uses the single-line width of the whole text. Text wider than the area will wrap,
    // which is when it is centred.
    if (m_look.nameAlignment == NameAlignment::CentredWhenWrapped &&
        m_name->fontMetrics().horizontalAdvance(m_name->text()) > nameArea.width())
        horizontal = Qt::AlignHCenter;
    m_name->setAlignment(horizontal | Qt::AlignTop);
}

void CardView::mousePressEvent(QMouseEvent *event)
{
    // Only a left press inside the box is accepted. Others, including presses in the gap, go on to
    // the parent.
    m_pressed = event->button() == Qt::LeftButton && boxRect().contains(event->position());
    event->setAccepted(m_pressed);
}

void CardView::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the box, or without an accepted press, cancels the tap.
    const bool tapped =
        m_pressed && event->button() == Qt::LeftButton && boxRect().contains(event->position());
    m_pressed = false;
    // The action may be empty, in which case a tap does nothing.
    if (tapped && m_onTap)
        m_onTap(this);
}

} // namespace velnor::app
