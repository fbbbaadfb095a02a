#include "card_name_label.h"

#include <QPainter>
#include <QTextLayout>

namespace velnor::app {

CardNameLabel::CardNameLabel(const QString &name, QWidget *parent) : QLabel(name, parent)
{
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
}

CardNameLabel::~CardNameLabel() = default;

QStringList CardNameLabel::visibleLines() const
{
    const QString name = text();
    const QRect area = contentsRect();
    QTextLayout layout(name, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);

    QStringList lines;
    qreal bottom = 0;
    int lastStart = 0;
    int end = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        if (bottom + line.height() > area.height())
            break;
        bottom += line.height();
        lines.append(name.mid(line.textStart(), line.textLength()).trimmed());
        lastStart = line.textStart();
        end = line.textStart() + line.textLength();
    }
    layout.endLayout();
    if (!lines.isEmpty() && !name.mid(end).trimmed().isEmpty()) {
        // The name goes on past the last whole line: that line takes the rest, cut by an ellipsis.
        const QFontMetricsF metrics(font());
        const QString rest = name.mid(lastStart).trimmed();
        QString elided = metrics.elidedText(rest, Qt::ElideRight, area.width());
        if (elided == rest) // the rest fits once its blanks are gone: still mark the cut
            elided = metrics.elidedText(rest + QChar(0x2026), Qt::ElideRight, area.width());
        lines.last() = elided;
    }
    return lines;
}

void CardNameLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect area = contentsRect();
    const QFontMetricsF metrics(font());
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    qreal top = area.top();
    for (const QString &line : visibleLines()) {
        const qreal width = metrics.horizontalAdvance(line);
        qreal left = area.left();
        if (horizontal & Qt::AlignHCenter)
            left += (area.width() - width) / 2;
        else if (horizontal & Qt::AlignRight)
            left += area.width() - width;
        painter.drawText(QPointF(left, top + metrics.ascent()), line);
        top += metrics.ascent() + metrics.descent();
    }
}

} // namespace velnor::app
