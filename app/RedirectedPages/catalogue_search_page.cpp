/*
 * Reads a sub-collection below a matching document, and runs the shared search page. A subclass's
 * constructor calls start, which stores its hooks, wires the search field and builds once. Each
 * build shows the spinner and starts fetchAndShow with a fresh ticket. Only the newest build's
 * result reaches showFound, which filters the documents by lower-cased name and hands them to the
 * show hook.
 */
#include "catalogue_search_page.h"

#include "Reusable_Widget/WindowsTitleBar.h"
#include "catalogue_fields.h"
#include "result_area.h"

#include "velnor/ui/app_bar.h"
#include "velnor/ui/search_field.h"
#include "velnor/values/serial_worker.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velnor::app {

QCoro::Task<std::optional<toolkit::QuerySnapshot>>
readBelowFirstMatch(toolkit::CollectionReference collection, QString field, QString value, QStringList path)
{
    // The query is made from the arguments before the first suspension. Only copies owned by this
    // coroutine are used after it.
    auto query = collection.where(field, value).get();
    const toolkit::QuerySnapshot matches = co_await std::move(query);
    if (matches.docs.isEmpty())
        co_return std::nullopt;
    // Further matches are ignored.
    toolkit::CollectionReference below = collection.doc(matches.docs.first().id).collection(path.value(0));
    // Example: for path {subjects, X, content}, the first step opens "subjects", then i=1 opens
    // doc X and its "content" collection, and i=3 ends the loop. With an even-length path, the
    // trailing document id is dropped.
    for (qsizetype i = 1; i + 1 < path.size(); i += 2)
        below = below.doc(path.at(i)).collection(path.at(i + 1));
    auto read = below.get();
    co_return co_await std::move(read);
}

CatalogueSearchPage::CatalogueSearchPage(Setup setup, QWidget *parent)
    : QWidget(parent), m_setup(std::move(setup)), m_appBar(new ui::AppBar(m_setup.title)),
      m_searchField(new ui::SearchField(m_setup.hint)), m_resultArea(new ResultArea)
{
    m_searchField->setOutline(QColor::fromRgba(0xFF9E9E9E), 1, 10);
    m_resultArea->setAccessibleName(m_setup.title);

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
    body->addWidget(m_resultArea, 1);
    column->addLayout(body, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without a title bar, the white page itself fills this widget.
    layout->addWidget(m_setup.titleBar == TitleBar::Shown ? framedWithTitleBar(page, false) : page);
}

CatalogueSearchPage::~CatalogueSearchPage()
{
    // The state goes before the field: no keystroke may reach a build without it.
    m_searchField->disconnect(this);
}

QString CatalogueSearchPage::nameOf(const toolkit::DocumentSnapshot &doc) const
{
    // A missing or non-text name field gives the page's unnamed text.
    return catalogueText(doc.fields, m_setup.nameField).value_or(m_setup.unnamed);
}

void CatalogueSearchPage::start(std::unique_ptr<Hooks> state)
{
    m_state = std::move(state);
    // This is connected here rather than in the constructor, so no keystroke can start a build
    // before the state exists.
    connect(m_searchField, &ui::TextField::textChanged, this, [this](const QString &text) {
        m_searchQuery = text.toLower();
        build();
    });
    // The first build runs with an empty query, which keeps every document.
    build();
}

void CatalogueSearchPage::build()
{
    m_resultArea->showSpinner();
    // Taking a new ticket makes every earlier one stale. The coroutine runs on by itself while
    // this returns.
    fetchAndShow(m_builds.next()); // not awaited
}

// The ticket goes stale with a newer build and with the page itself: after each co_await nothing of
// the page is touched unless it still stands and this is its newest build.
QCoro::Task<> CatalogueSearchPage::fetchAndShow(LatestBuild::Ticket build)
{
    try {
        auto fetch = m_state->fetch();
        std::optional<toolkit::QuerySnapshot> found = co_await std::move(fetch);
        // A stale build drops its result without showing it, but still hands it off for disposal.
        if (build.isLatest())
            showFound(found);
        // Thousands of documents are freed on the background thread, not between two frames.
        if (found)
            values::SerialWorker::dispose(std::move(*found));
    } catch (const std::exception &error) {
        if (build.isLatest())
            m_resultArea->showMessage(u"Error: "_s + failureText(error));
    }
}

void CatalogueSearchPage::showFound(const std::optional<toolkit::QuerySnapshot> &found)
{
    // Nothing found shows notFound, which may be empty, as it is for the notes page.
    if (!found) {
        m_resultArea->showMessage(m_setup.notFound);
        return;
    }
    if (found->docs.isEmpty()) {
        m_resultArea->showMessage(m_setup.noDocuments);
        return;
    }
    // Freed with the grid or list, on the background thread.
    const std::shared_ptr<Documents> kept(new Documents, [](Documents *list) {
        values::SerialWorker::dispose(std::unique_ptr<Documents>(list));
    });
    for (const toolkit::DocumentSnapshot &doc : found->docs) {
        // An empty query is contained in every name, so all documents are kept.
        if (nameOf(doc).toLower().contains(m_searchQuery))
            kept->append(doc);
    }
    if (kept->isEmpty()) {
        m_resultArea->showMessage(m_setup.noMatch);
        return;
    }
    m_resultArea->showContent(m_state->show(kept));
}

} // namespace velnor::app
