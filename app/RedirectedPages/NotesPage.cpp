/*
 * Gives CatalogueSearchPage a state for one subject's notes. Each build finds the department
 * document whose "department" field equals the page's department name, then reads the "content"
 * collection under that subject. The documents that pass the search go into a five-column lazy
 * grid, and each card is built only when its cell is needed.
 */
#include "NotesPage.h"

#include "Card_Widgets/modern_note_card.h"

#include "velnor/toolkit/document_db.h"
#include "velnor/ui/lazy_grid.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace velnor::app {

// Keeps a raw pointer to the page that owns it, and its own copy of the services.
class NotesPageState final : public CatalogueSearchPage::Hooks
{
public:
    NotesPageState(NotesPage *page, const AppServices &services) : m_page(page), m_services(services) {}

    // A department that is not found is thrown as an error rather than returned as nothing. The
    // page therefore shows "Error: …" instead of its empty notFound text.
    QCoro::Task<std::optional<toolkit::QuerySnapshot>> fetch() override
    {
        auto notes = fetchNotes();
        co_return co_await std::move(notes);
    }

    QCoro::Task<toolkit::QuerySnapshot> fetchNotes() const
    {
        // Thrown from inside the coroutine, this reaches fetchAndShow's catch and is shown after
        // "Error: ".
        if (!m_services.db)
            throw std::runtime_error("no document database client");
        // For example, this reads notes/<first matching
        // department>/subjects/<subjectDocId>/content. The page's strings are copied into the
        // arguments here, before the first co_await, so the page is not read again afterwards.
        auto read =
            readBelowFirstMatch(m_services.db->collection(u"notes"_s), u"department"_s, m_page->deptName(),
                                {u"subjects"_s, m_page->subjectDocId(), u"content"_s});
        std::optional<toolkit::QuerySnapshot> notes = co_await std::move(read);
        if (!notes)
            throw std::runtime_error("Exception: No department found matching the provided departmentDocId.");
        co_return std::move(*notes);
    }

    QWidget *show(std::shared_ptr<const CatalogueSearchPage::Documents> kept) override
    {
        auto *grid = new ui::LazyGrid;
        grid->setObjectName(u"notesGrid"_s);
        grid->setColumns(NotesPage::Columns);
        grid->setSpacing(NotesPage::CellSpacing, NotesPage::CellSpacing);
        grid->setAspectRatio(NotesPage::CellWidthOverHeight);
        // The builder holds its own copies of the services and the kept list. Cells built later
        // still find their documents, even after the page moves on to a newer build.
        grid->setBuilder([services = m_services, kept](int index) -> QWidget * {
            return ModernNoteCard::fromDocument(services, kept->at(index));
        });
        grid->setCount(int(kept->size()));
        return grid;
    }

private:
    NotesPage *m_page;
    AppServices m_services;
};

NotesPage::NotesPage(const AppServices &services, QString subjectName, QString deptName, QString subjectDocId,
                     QWidget *parent)
    : CatalogueSearchPage(Setup{.title = subjectName,
                                .hint = u"Search Notes..."_s,
                                .titleBar = TitleBar::Shown,
                                .nameField = u"content"_s,
                                .unnamed = ModernNoteCard::kUnknownTitle,
                                .notFound = {}, // fetchNotes fails instead
                                .noDocuments = u"No notes found for this topic."_s,
                                .noMatch = u"No notes found matching your search."_s},
                          parent),
      m_subjectName(std::move(subjectName)), m_deptName(std::move(deptName)),
      m_subjectDocId(std::move(subjectDocId))
{
    // Called last, once the three names are stored, because the first build reads them at once.
    start(std::make_unique<NotesPageState>(this, services));
}

NotesPage::~NotesPage() = default;

} // namespace velnor::app
