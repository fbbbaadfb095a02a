/*
 * Stacks a spinner page and a message label, plus at most one content widget added by showContent.
 * Every show call first drops the old content, then switches the stack and emits showingChanged.
 */
#include "result_area.h"

#include "velnor/ui/circular_progress.h"

#include <QGridLayout>
#include <QLabel>
#include <QStackedLayout>

using namespace Qt::StringLiterals;

namespace velnor::app {

ResultArea::ResultArea(QWidget *parent)
    : QWidget(parent), m_stack(new QStackedLayout(this)), m_spinnerPage(new QWidget),
      m_spinner(new ui::CircularProgress(m_spinnerPage)), m_message(new QLabel)
{
    setObjectName(u"resultArea"_s);
    m_stack->setContentsMargins(0, 0, 0, 0);

    auto *centre = new QGridLayout(m_spinnerPage);
    centre->addWidget(m_spinner, 0, 0, Qt::AlignCenter);
    m_stack->addWidget(m_spinnerPage);

    m_message->setObjectName(u"resultMessage"_s);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // Lets a message, such as an error text, be selected with the mouse.
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = m_message->font();
    font.setPixelSize(14);
    m_message->setFont(font);
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(0xDD000000));
    m_message->setPalette(palette);
    m_stack->addWidget(m_message);
}

ResultArea::~ResultArea() = default;

void ResultArea::showSpinner()
{
    // The old content goes before the switch, so at most one content widget stays in the stack.
    dropContent();
    setShowing(Showing::Spinner, m_spinnerPage);
}

void ResultArea::showMessage(const QString &text)
{
    dropContent();
    m_message->setText(text);
    m_message->setAccessibleName(text);
    setShowing(Showing::Message, m_message);
}

void ResultArea::showContent(QWidget *content)
{
    dropContent();
    // A focusable list or grid without a name would be an unnamed stop for a screen reader: it
    // takes the area's name (the page's title) unless it has its own.
    if (content->accessibleName().isEmpty())
        content->setAccessibleName(accessibleName());
    m_content = content;
    m_stack->addWidget(content);
    setShowing(Showing::Content, content);
}

QString ResultArea::message() const
{
    // The label keeps its last text after the stack switches away, so this only reports it while a
    // message is showing.
    return m_showing == Showing::Message ? m_message->text() : QString();
}

void ResultArea::dropContent()
{
    // m_content is a QPointer, so content already deleted elsewhere reads as null and is skipped.
    if (!m_content)
        return;
    m_stack->removeWidget(m_content);
    m_content->hide();
    // The widget leaves the stack and is hidden at once. It is deleted only once control returns
    // to the event loop, not inside this call.
    m_content->deleteLater();
    m_content = nullptr;
}

void ResultArea::setShowing(Showing showing, QWidget *page)
{
    m_showing = showing;
    m_stack->setCurrentWidget(page);
    Q_EMIT showingChanged();
}

} // namespace velnor::app
