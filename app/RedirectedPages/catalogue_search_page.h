#pragma once

#include "Reusable_Widget/latest_build.h"

#include "velnor/toolkit/collection_reference.h"
#include "velnor/toolkit/document_snapshot.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

namespace velnor::ui {
class AppBar;
class SearchField;
} // namespace velnor::ui

namespace velnor::app {

class ResultArea;

// The documents of the sub-collection that `path` names (collection names and document identifiers in
// turn, a collection last) below the first document of `collection`, in the database's order, whose
// `field` equals `value`; nothing when no document matches. Its arguments are its own, so it may
// outlive the page that started it.
QCoro::Task<std::optional<toolkit::QuerySnapshot>>
readBelowFirstMatch(toolkit::CollectionReference collection, QString field, QString value, QStringList path);

// What the subject, notes and topics pages share: under the shared title bar (when the page has one),
// a white page with an app bar, an outlined search field and, 16 below it, the result area. Every
// build (the first one and one per change of the search text) shows the spinner, runs the page's
// fetch again and, if it is still the newest build, shows a message for a failure or an empty
// result, or the documents whose name holds the search text, as the page's show hook lays them out.
class CatalogueSearchPage : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogueSearchPage)
public:
    using Documents = QList<toolkit::DocumentSnapshot>;
    enum class TitleBar { Shown, None };

    // What tells one page's frame, search and messages from another's.
    struct Setup
    {
        QString title;
        QString hint;
        TitleBar titleBar = TitleBar::Shown;
        // The text field the search looks in, and the name of a document without it.
        QString nameField;
        QString unnamed;
        // When the fetch finds nothing to list from, finds no document, and keeps none.
        QString notFound;
        QString noDocuments;
        QString noMatch;
    };

    // The parts of a page that differ: its state implements them.
    class Hooks
    {
    public:
        virtual ~Hooks() = default;
        // One build's reads: the documents, or nothing when what holds them was not found. It is not
        // awaited by the page and may end after the page is gone, so it copies what it needs from
        // the page before its first co_await and touches nothing of it after.
        virtual QCoro::Task<std::optional<toolkit::QuerySnapshot>> fetch() = 0;
        // The grid or list of the documents that passed the search (never none), in their order; the
        // result area takes it over.
        virtual QWidget *show(std::shared_ptr<const Documents> kept) = 0;
    };

    ~CatalogueSearchPage() override;

    ui::AppBar *appBar() const { return m_appBar; }
    ui::SearchField *searchField() const { return m_searchField; }
    ResultArea *resultArea() const { return m_resultArea; }
    // The search text, lower-cased.
    const QString &searchQuery() const { return m_searchQuery; }
    // A document's name as the search compares it (before lower-casing) and its card shows it.
    QString nameOf(const toolkit::DocumentSnapshot &doc) const;

protected:
    CatalogueSearchPage(Setup setup, QWidget *parent);
    // Takes the page's state over and starts the first build; called last by the page's constructor.
    void start(std::unique_ptr<Hooks> state);

private:
    void build();
    QCoro::Task<> fetchAndShow(LatestBuild::Ticket build);
    void showFound(const std::optional<toolkit::QuerySnapshot> &found);

    Setup m_setup;
    ui::AppBar *m_appBar;
    ui::SearchField *m_searchField;
    ResultArea *m_resultArea;
    QString m_searchQuery;
    std::unique_ptr<Hooks> m_state;
    LatestBuild m_builds;
};

} // namespace velnor::app
