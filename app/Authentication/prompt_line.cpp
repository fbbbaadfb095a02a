/*
 * Shows a prompt and a link word as one centred, word-wrapped paragraph. The label m_prompt covers
 * the whole widget and, through the event filter, paints the paragraph that layoutAt builds, with
 * the link word's characters left transparent. The TextLink widget is then set over the gap those
 * characters leave, so it alone takes clicks and focus. Sizes, line count, painting and the link's
 * place each come from a fresh layout at the width in question, so what is drawn and where the
 * link sits always agree.
 */
#include "prompt_line.h"

#include "text_link.h"

#include "velnor/ui/text_style.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace velnor::app {

PromptLine::PromptLine(const Style &style, QWidget *parent)
    : QWidget(parent),
      m_prompt(ui::textLabel(style.prompt, style.pixelSize, QFont::Normal, QColor::fromRgba(0xFF9E9E9E))),
      m_link(new TextLink(style.link))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width lets the parent layout ask how tall the paragraph is at the width it
    // offers, so a wrapped prompt gets room for every line.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The prompt label spans the line and draws the whole paragraph but the link word, which its
    // own widget draws in the place the paragraph leaves for it.
    m_prompt->setParent(this);
    m_prompt->installEventFilter(this);
    // "registerLink", "loginLink": what tests and assistive tools find it by.
    m_link->setObjectName(style.link.toLower() + u"Link"_s);
    ui::styleText(m_link, style.pixelSize, QFont::Bold, style.linkColor);
    m_link->setCursor(style.linkCursor);
    m_link->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_link->setParent(this);
    connect(m_link, &TextLink::clicked, this, &PromptLine::linkClicked);
}

PromptLine::~PromptLine() = default;

std::unique_ptr<QTextLayout> PromptLine::layoutAt(int width) const
{
    const QString prompt = m_prompt->text();
    // The link follows the prompt directly, so its first character sits at prompt.size(): a prompt
    // of 23 characters puts the link at position 23, the start that placeLink looks up.
    auto layout = std::make_unique<QTextLayout>(prompt + m_link->text(), m_prompt->font());
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WordWrap);
    layout->setTextOption(option);
    QTextLayout::FormatRange promptRange;
    promptRange.start = 0;
    promptRange.length = int(prompt.size());
    promptRange.format.setForeground(m_prompt->palette().color(QPalette::WindowText));
    QTextLayout::FormatRange linkRange;
    linkRange.start = int(prompt.size());
    linkRange.length = int(m_link->text().size());
    linkRange.format.setFont(m_link->font());
    // Transparent, the link still takes its bold width in the wrapping, but only m_link draws its
    // letters.
    linkRange.format.setForeground(Qt::transparent);
    layout->setFormats({promptRange, linkRange});
    qreal y = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // qMax keeps a width of zero, as before the first resize, from giving an unusable line
        // width.
        line.setLineWidth(qMax(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

int PromptLine::lineCount() const
{
    return layoutAt(width())->lineCount();
}

int PromptLine::heightForWidth(int width) const
{
    return int(std::ceil(layoutAt(width)->boundingRect().height()));
}

QSize PromptLine::sizeHint() const
{
    // One line: as wide as the whole text.
    const auto layout = layoutAt(QWIDGETSIZE_MAX);
    const QTextLine line = layout->lineAt(0);
    return QSize(int(std::ceil(line.naturalTextWidth())), int(std::ceil(line.height())));
}

QSize PromptLine::minimumSizeHint() const
{
    // The link word's own width is the least the line accepts, so the link never has to be cut.
    return QSize(m_link->sizeHint().width(), sizeHint().height());
}

void PromptLine::resizeEvent(QResizeEvent *)
{
    // The wrap changes with the width, so the link is placed again after every resize.
    m_prompt->setGeometry(rect());
    placeLink();
}

void PromptLine::placeLink()
{
    const auto layout = layoutAt(width());
    const int start = int(m_prompt->text().size());
    const QTextLine line = layout->lineForTextPosition(start);
    if (!line.isValid())
        return;
    const qreal left = line.cursorToX(start);
    const qreal right = line.cursorToX(start + int(m_link->text().size()));
    // On the paragraph's baseline, in the link's own font.
    const QFontMetricsF metrics(m_link->font());
    // Lines the link's ascent up with the paragraph's baseline: a line at y 20 with ascent 12 and
    // a link ascent of 13 gives top 19.
    const qreal top = line.y() + line.ascent() - metrics.ascent();
    m_link->setGeometry(QRectF(QPointF(left, top), QSizeF(right - left, metrics.height())).toAlignedRect());
    m_link->raise();
}

bool PromptLine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_prompt && event->type() == QEvent::Paint) {
        QPainter painter(m_prompt);
        // Returning true keeps QLabel from painting the prompt text itself.
        layoutAt(width())->draw(&painter, QPointF(0, 0));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velnor::app
