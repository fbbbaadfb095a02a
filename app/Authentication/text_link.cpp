#include "text_link.h"

#include "velnor/ui/accessible_control.h"

#include <QMouseEvent>

namespace velnor::app {

TextLink::TextLink(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    ui::setAccessibleControl(this, QAccessible::Link, text);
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
    if (wasPressed && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void styleText(QLabel *label, int pixelSize, bool bold, const QColor &color)
{
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    label->setFont(font);
    if (color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
}

QLabel *makeTextLabel(const QString &text, int pixelSize, bool bold, const QColor &color)
{
    auto *label = new QLabel(text);
    styleText(label, pixelSize, bold, color);
    return label;
}

} // namespace velnor::app
