/*
 * A label that draws its own text. wrappedLines breaks the text into lines at a width using
 * QTextLayout. shownLines keeps only the lines that fit whole in the contents rectangle, and
 * shortens the last of them with an ellipsis when more text follows. visibleLines and isCut both
 * recompute this from the present size and font, so neither keeps a cache. paintEvent draws the
 * same lines from the top, stepping by the line height that the fitting used.
 */
#include "card_name_label.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace velnor::app {

namespace {

// The text wrapped at `width`, one entry per line: where it starts and how long it is.
QList<std::pair<int, int>> wrappedLines(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    // Wrapping anywhere when needed breaks a word wider than the line in the middle rather than
    // letting it run past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<std::pair<int, int>> lines;
    layout.beginLayout();
    // createLine gives an invalid line once the text is used up, which ends the loop; each line is
    // laid out at the full width.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    return lines;
}

} // namespace

CardNameLabel::CardNameLabel(const QString &name, QWidget *parent) : QLabel(name, parent)
{
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
}

CardNameLabel::~CardNameLabel() = default;

qreal CardNameLabel::lineHeight() const
{
    const QFontMetricsF metrics(font());
    return metrics.ascent() + metrics.descent();
}

int CardNameLabel::linesHeight(int lines) const
{
    // Rounding up keeps the last line whole: 2 lines of 16.8 make 33.6, which gives 34, not 33.
    return int(std::ceil(lines * lineHeight()));
}

int CardNameLabel::lineCount(int width) const
{
    return int(wrappedLines(text(), font(), width).size());
}

QStringList CardNameLabel::visibleLines() const
{
    return shownLines(nullptr);
}

bool CardNameLabel::isCut() const
{
    bool cut = false;
    shownLines(&cut);
    return cut;
}

QStringList CardNameLabel::shownLines(bool *cut) const
{
    const QString name = text();
    const QRect area = contentsRect();
    const auto wrapped = wrappedLines(name, font(), area.width());
    // The division truncates, so only whole lines count. A height of 40 with lines of 16.8 gives
    // 2.38, which keeps 2 lines.
    const int fitting = qMin(int(wrapped.size()), int(area.height() / lineHeight()));
    QStringList lines;
    for (int i = 0; i < fitting; ++i)
        lines.append(name.mid(wrapped.at(i).first, wrapped.at(i).second).trimmed());
    // Text past the kept lines counts as cut only if it holds more than blanks. With no line
    // fitting, cut can be true while nothing is shown.
    const bool goesOn = fitting < wrapped.size() && !name.mid(wrapped.at(fitting).first).trimmed().isEmpty();
    if (cut)
        *cut = goesOn;
    if (fitting > 0 && goesOn) {
        // The name goes on past the last whole line: that line takes the rest, cut by an ellipsis.
        const QFontMetricsF metrics(font());
        // The rest runs from the start of the last kept line to the end of the text, so that line
        // shows as much as fits before the ellipsis.
        const QString rest = name.mid(wrapped.at(fitting - 1).first).trimmed();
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
    // Only the horizontal alignment is honoured; lines always start at the top.
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    qreal top = area.top();
    for (const QString &line : visibleLines()) {
        const qreal width = metrics.horizontalAdvance(line);
        qreal left = area.left();
        if (horizontal & Qt::AlignHCenter)
            left += (area.width() - width) / 2;
        else if (horizontal & Qt::AlignRight)
            left += area.width() - width;
        // Text is drawn from its baseline, so each line's top is moved down by the ascent.
        painter.drawText(QPointF(left, top + metrics.ascent()), line);
        // This is the same step as lineHeight, so the drawn lines fill exactly the height
        // shownLines fitted them into.
        top += metrics.ascent() + metrics.descent();
    }
}

} // namespace velnor::app
