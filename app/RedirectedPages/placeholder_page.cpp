/*
 * Builds a white page with a row at the top: a back button and the title in bold 20-pixel type. A
 * stretch sits below the row, and the whole is framed with the title bar.
 */
#include "placeholder_page.h"

#include "Reusable_Widget/WindowsTitleBar.h"

#include "velnor/ui/back_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velnor::app {

PlaceholderPage::PlaceholderPage(const QString &title, QWidget *parent) : QWidget(parent), m_title(title)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new ui::BackButton);
    auto *heading = new QLabel(title);
    heading->setObjectName(u"pageTitle"_s);
    // Plain text, so a title containing markup is shown as typed.
    heading->setTextFormat(Qt::PlainText);
    QFont font = heading->font();
    font.setPixelSize(20);
    font.setBold(true);
    heading->setFont(font);
    row->addWidget(heading, 1);
    column->addLayout(row);
    // The stretch holds the heading row at the top however tall the page is.
    column->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(framedWithTitleBar(content, false));
}

PlaceholderPage::~PlaceholderPage() = default;

} // namespace velnor::app
