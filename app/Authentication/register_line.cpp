#include "register_line.h"

#include "text_link.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace velnor::app {

RegisterLine::RegisterLine(const Style &style, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *prompt = makeTextLabel(style.prompt, style.pixelSize, false, QColor::fromRgba(0xFF9E9E9E));
    // In a narrow panel the prompt wraps rather than pushing the link out of sight.
    prompt->setWordWrap(true);
    prompt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *link = new TextLink(style.link);
    // "registerLink", "loginLink": what tests and assistive tools find it by.
    link->setObjectName(style.link.toLower() + u"Link"_s);
    styleText(link, style.pixelSize, true, style.linkColor);
    link->setCursor(style.linkCursor);
    connect(link, &TextLink::clicked, this, &RegisterLine::linkClicked);
    row->addStretch(1);
    row->addWidget(prompt, 0, Qt::AlignVCenter);
    row->addWidget(link, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

RegisterLine::~RegisterLine() = default;

} // namespace velnor::app
