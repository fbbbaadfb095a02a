/*
 * Builds the search layout that a page shares with other search pages: an app bar, an outlined
 * search field and a stretching result area, optionally under the custom title bar without a
 * border. A page registers its rebuild through onSearch. It calls startBuild before each build,
 * which shows the spinner and returns a LatestBuild ticket so that results of older builds can be
 * told apart. It calls showFailure when a build fails.
 */
#include "search_page_frame.h"

#include "Reusable_Widget/WindowsTitleBar.h"
#include "catalogue_fields.h"
#include "result_area.h"

#include "velnor/ui/app_bar.h"
#include "velnor/ui/search_field.h"

#include <QVBoxLayout>

namespace velnor::app {

SearchPageFrame::SearchPageFrame(const QString &title, const QString &hint, TitleBar titleBar,
                                 QWidget *parent)
    : QWidget(parent), m_appBar(new ui::AppBar(title)), m_searchField(new ui::SearchField(hint)),
      m_resultArea(new ResultArea)
{
    m_searchField->setOutline(QColor::fromRgba(0xFF9E9E9E), 1, 10);
    // The result area takes the page title as its name for accessibility tools.
    m_resultArea->setAccessibleName(title);

    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::white);
    page->setPalette(palette);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_appBar);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(16);
    body->addWidget(m_searchField);
    // With stretch 1, the result area takes all the height left under the search field.
    body->addWidget(m_resultArea, 1);
    column->addLayout(body, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Passing false makes framedWithTitleBar return the title-bar column without a window border.
    layout->addWidget(titleBar == TitleBar::Shown ? framedWithTitleBar(page, false) : page);
}

SearchPageFrame::~SearchPageFrame() = default;

void SearchPageFrame::onSearch(QObject *context, std::function<void(const QString &query)> rebuild)
{
    // Qt removes the connection when `context` is destroyed, so `rebuild` never runs after that.
    // Each page receives the text already lower-cased.
    connect(m_searchField, &ui::TextField::textChanged, context,
            [rebuild = std::move(rebuild)](const QString &text) { rebuild(text.toLower()); });
}

LatestBuild::Ticket SearchPageFrame::startBuild()
{
    m_resultArea->showSpinner();
    // Increasing the counter makes every ticket handed out earlier stale.
    return m_builds.next();
}

void SearchPageFrame::showFailure(const std::exception &error)
{
    m_resultArea->showMessage(QStringLiteral("Error: ") + failureText(error));
}

} // namespace velnor::app
