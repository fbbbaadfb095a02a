/*
 * Paints and drives one window caption button. Mouse enter and leave and left press and release
 * set two flags. state() folds them into Normal, MouseOver or MouseDown, with a press winning over
 * hover, and the colour getters map that state to the colours given at construction. paintEvent
 * fills the background and draws the glyph centred. A left release inside the button after a left
 * press on it runs the action.
 */
#include "velnor/toolkit/caption_button.h"

#include "velnor/toolkit/window_frame.h"
#include "velnor/ui/accessible_control.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace velnor::toolkit {

CaptionButton::CaptionButton(Glyph glyph, const WindowButtonColors &colors, std::function<void()> onPressed,
                             QWidget *parent)
    : QWidget(parent), m_glyph(glyph), m_colors(colors), m_onPressed(std::move(onPressed))
{
    // Fixed to the layer's caption-button size as read at construction; later changes in the
    // layer's size are not followed.
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_Hover);
    ui::setAccessibleControl(this, QAccessible::Button, accessibleNameOf(glyph));
}

QString CaptionButton::accessibleNameOf(Glyph glyph)
{
    // Close is the fallback after the switch, so any value not listed is also named Close.
    switch (glyph) {
    case Glyph::Minimize:
        return QStringLiteral("Minimize");
    case Glyph::Maximize:
        return QStringLiteral("Maximize");
    case Glyph::Restore:
        return QStringLiteral("Restore");
    case Glyph::Close:
        break;
    }
    return QStringLiteral("Close");
}

QSize CaptionButton::sizeHint() const
{
    // Without a layer this is 46 × 30 logical pixels, WindowFrame's fallback.
    return WindowFrame::instance().captionButtonSize().toSize();
}

CaptionButton::State CaptionButton::state() const
{
    // A held press shows MouseDown even after the pointer has left the button.
    if (m_pressed)
        return State::MouseDown;
    return m_hovered ? State::MouseOver : State::Normal;
}

QColor CaptionButton::backgroundColor() const
{
    switch (state()) {
    case State::MouseDown:
        return m_colors.mouseDown;
    case State::MouseOver:
        return m_colors.mouseOver;
    case State::Normal:
        break;
    }
    return m_colors.normal;
}

QColor CaptionButton::iconColor() const
{
    switch (state()) {
    case State::MouseDown:
        return m_colors.iconMouseDown;
    case State::MouseOver:
        return m_colors.iconMouseOver;
    case State::Normal:
        break;
    }
    return m_colors.iconNormal;
}

void CaptionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
    // The glyphs are 10 × 10 logical pixels, centred, drawn with a one-pixel pen.
    const QRectF box(QPointF(width() / 2.0 - 5.0, height() / 2.0 - 5.0), QSizeF(10.0, 10.0));
    QPen pen(iconColor(), 1.0);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // Antialiasing is on only for Close's diagonals; the axis-aligned glyphs use half-pixel
    // offsets so their one-pixel lines fall on pixel centres.
    painter.setRenderHint(QPainter::Antialiasing, m_glyph == Glyph::Close);
    switch (m_glyph) {
    case Glyph::Minimize:
        // For a 46 × 30 button the box spans x 18 to 28 and y 10 to 20, so the line runs at y
        // 15.5, the centre of pixel row 15.
        painter.drawLine(QPointF(box.left(), box.center().y() + 0.5),
                         QPointF(box.right(), box.center().y() + 0.5));
        break;
    case Glyph::Maximize:
        painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    case Glyph::Restore: {
        // The front square sits 2 pixels below the box top and 2 pixels in from its right; in the
        // 46 × 30 example its outline runs from x 18.5 to 25.5 and y 12.5 to 19.5.
        const QRectF front = box.adjusted(0.5, 2.5, -2.5, -0.5);
        painter.drawRect(front);
        QPainterPath back;
        // The back outline goes up from 2 pixels into the front's top edge to the box top, runs
        // right, drops to 2 pixels above the front's bottom, then returns to the front's right
        // edge, so the squares look overlapped.
        back.moveTo(front.left() + 2.0, front.top());
        back.lineTo(front.left() + 2.0, box.top() + 0.5);
        back.lineTo(box.right() - 0.5, box.top() + 0.5);
        back.lineTo(box.right() - 0.5, front.bottom() - 2.0);
        back.lineTo(front.right(), front.bottom() - 2.0);
        painter.drawPath(back);
        break;
    }
    case Glyph::Close:
        painter.drawLine(box.topLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomLeft());
        break;
    }
}

void CaptionButton::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void CaptionButton::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

void CaptionButton::mousePressEvent(QMouseEvent *event)
{
    // Only the left button arms the button; other buttons neither press nor release it.
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    update();
}

void CaptionButton::mouseReleaseEvent(QMouseEvent *event)
{
    // A release with no left press before it here is ignored.
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    // Recomputed from the release position, so the action runs only when the button is released
    // over it.
    m_hovered = rect().contains(event->position().toPoint());
    update();
    // Dragging off and releasing outside cancels the action; the repaint is requested before the
    // action runs.
    if (m_hovered && m_onPressed)
        m_onPressed();
}

} // namespace velnor::toolkit
