/*
 * Shows a white page with the "View File" app bar and the document address as centred,
 * mouse-selectable text, framed with the title bar. It only displays the address and opens
 * nothing.
 */
#include "view_file_placeholder.h"

#include "Reusable_Widget/WindowsTitleBar.h"

#include "velnor/ui/app_bar.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velnor::app {

ViewFilePlaceholder::ViewFilePlaceholder(const QString &documentUrl, QWidget *parent)
    : QWidget(parent), m_documentUrl(documentUrl)
{
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::white);
    page->setPalette(palette);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new ui::AppBar(u"View File"_s));
    // Plain-text format stops the address from being read as rich text, so it appears exactly as
    // passed, including any "#".
    auto *address = new QLabel(documentUrl);
    address->setObjectName(u"documentUrl"_s);
    address->setTextFormat(Qt::PlainText);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    address->setAlignment(Qt::AlignCenter);
    column->addWidget(address, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(framedWithTitleBar(page, false));
}

ViewFilePlaceholder::~ViewFilePlaceholder() = default;

} // namespace velnor::app
