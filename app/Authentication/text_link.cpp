/*
 * Turns a left press followed by a left release inside its rectangle into clicked(), and
 * underlines the word while it has keyboard focus.
 */
#include "text_link.h"

#include "velnor/ui/accessible_control.h"

#include <QMouseEvent>
#include <QPainter>

namespace velnor::app {

TextLink::TextLink(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    ui::setAccessibleControl(this, QAccessible::Link, text);
    ui::setKeyboardOperable(this);
}

TextLink::~TextLink() = default;

void TextLink::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    event->accept();
}

void TextLink::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    const bool wasPressed = m_pressed;
    m_pressed = false;
    event->accept();
    // Only a release over the link after a press on it counts, so dragging off it before release
    // emits nothing.
    if (wasPressed && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void TextLink::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // The keyboard's place: the word underlined in its own colour.
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    // Just below the baseline, clamped to the widget's last pixel row.
    const int y = qMin(height() - 1, fontMetrics().ascent() + fontMetrics().underlinePos() + 1);
    painter.drawLine(0, y, fontMetrics().horizontalAdvance(text()), y);
}

} // namespace velnor::app
