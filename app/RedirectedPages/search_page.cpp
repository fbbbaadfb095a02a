/*
 * Puts a SearchPageFrame edge to edge as this widget's only content and forwards its app bar,
 * search field and result area.
 */
#include "search_page.h"

#include "search_page_frame.h"

#include <QVBoxLayout>

namespace velnor::app {

SearchPage::SearchPage(QWidget *parent) : QWidget(parent)
{}

SearchPage::~SearchPage() = default;

void SearchPage::setFrame(SearchPageFrame *frame)
{
    m_frame = frame;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
}

ui::AppBar *SearchPage::appBar() const
{
    // Like the other two accessors, this dereferences m_frame without a check, so setFrame must
    // have run first.
    return m_frame->appBar();
}

ui::SearchField *SearchPage::searchField() const
{
    return m_frame->searchField();
}

ResultArea *SearchPage::resultArea() const
{
    return m_frame->resultArea();
}

} // namespace velnor::app
