/*
 * Supplies the subject page's hooks for CatalogueSearchPage: fetch reads a department's subjects
 * from the document database, and show turns the kept documents into a lazily built grid of
 * subject cards. SubjectPage passes its title, hint, texts and title-bar choice in a Setup and
 * then hands a SubjectPageState to start.
 */
#include "subject.h"

#include "Card_Widgets/ModernSubjectCard.h"

#include "velnor/toolkit/document_db.h"
#include "velnor/ui/lazy_grid.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace velnor::app {

namespace {

// These fields are copied out of each kept document, so the card builder needs no document
// snapshot.
struct SubjectEntry
{
    QString name;
    QString subjectId;
};

} // namespace

// Holds a raw pointer back to its page, so it must not outlive the SubjectPage. The services are
// held as a copy.
class SubjectPageState final : public CatalogueSearchPage::Hooks
{
public:
    SubjectPageState(SubjectPage *page, const AppServices &services) : m_page(page), m_services(services) {}

    // The subjects of the first department of that name; nothing when there is none.
    QCoro::Task<std::optional<toolkit::QuerySnapshot>> fetch() override
    {
        // A missing client is reported by throwing, not as an empty result.
        if (!m_services.db)
            throw std::runtime_error("no document database client");
        return readBelowFirstMatch(m_services.db->collection(u"notes"_s), u"department"_s, m_page->deptName(),
                                   {u"subjects"_s});
    }

    QWidget *show(std::shared_ptr<const CatalogueSearchPage::Documents> kept) override
    {
        // Shared ownership lets the builder lambda keep the entries alive for as long as the grid
        // holds it, independent of `kept`.
        auto entries = std::make_shared<QList<SubjectEntry>>();
        entries->reserve(kept->size());
        for (const toolkit::DocumentSnapshot &doc : *kept)
            entries->append(SubjectEntry{m_page->nameOf(doc), doc.id});
        auto *grid = new ui::LazyGrid;
        grid->setObjectName(u"subjectGrid"_s);
        grid->setColumns(SubjectPage::Columns);
        grid->setSpacing(SubjectPage::CellSpacing, SubjectPage::CellSpacing);
        grid->setAspectRatio(SubjectPage::CellWidthOverHeight);
        // Services and the department name are captured by value, so cards can still be built
        // after show has returned. A card is made only when the grid asks for an index.
        grid->setBuilder(
            [services = m_services, deptName = m_page->deptName(), entries](int index) -> QWidget * {
                const SubjectEntry &entry = entries->at(index);
                return new ModernSubjectCard(services, entry.name, deptName, entry.subjectId);
            });
        // The cast is needed because QList's size is a qsizetype, while setCount takes an int.
        grid->setCount(int(entries->size()));
        return grid;
    }

private:
    SubjectPage *m_page;
    AppServices m_services;
};

// noDocuments and noMatch hold the same text, so an empty department and a search with no hits
// read alike.
SubjectPage::SubjectPage(const AppServices &services, QString deptName, QWidget *parent)
    : CatalogueSearchPage(Setup{.title = deptName,
                                .hint = u"Search Subjects..."_s,
                                .titleBar = TitleBar::Shown,
                                .nameField = u"subject"_s,
                                .unnamed = u"Unknown Subject"_s,
                                .notFound = u"Department not found."_s,
                                .noDocuments = u"No subjects found for this department."_s,
                                .noMatch = u"No subjects found for this department."_s},
                          parent),
      m_deptName(std::move(deptName))
{
    // m_deptName is initialised before this body runs, so the state can read deptName() from its
    // first fetch onward.
    start(std::make_unique<SubjectPageState>(this, services));
}

SubjectPage::~SubjectPage() = default;

} // namespace velnor::app
