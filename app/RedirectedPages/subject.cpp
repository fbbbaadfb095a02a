#include "subject.h"

#include "Card_Widgets/ModernSubjectCard.h"
#include "catalogue_fields.h"
#include "result_area.h"
#include "search_page_frame.h"

#include "velnor/toolkit/document_db.h"
#include "velnor/ui/lazy_grid.h"
#include "velnor/ui/search_field.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace velnor::app {

namespace {

struct SubjectEntry
{
    QString name;
    QString subjectId;
};

} // namespace

class SubjectPageState final : public QObject
{
public:
    SubjectPageState(SubjectPage *page, const AppServices &services)
        : m_page(page), m_services(services),
          m_frame(new SearchPageFrame(page->deptName(), u"Search Subjects..."_s,
                                      SearchPageFrame::TitleBar::Shown))
    {
        m_frame->onSearch(this, [this](const QString &query) {
            m_searchQuery = query;
            build();
        });
    }

    SearchPageFrame *frame() const { return m_frame; }
    const QString &searchQuery() const { return m_searchQuery; }

    // Starts this build's reads; whatever an earlier build still awaits is dropped when it arrives.
    void build()
    {
        readAndShow(m_frame->startBuild()); // not awaited
    }

private:
    QCoro::Task<> readAndShow(LatestBuild::Ticket build)
    {
        try {
            if (!m_services.db)
                throw std::runtime_error("no document database client");
            const toolkit::CollectionReference notes = m_services.db->collection(u"notes"_s);
            auto departmentQuery = notes.where(u"department"_s, m_page->deptName()).get();
            const toolkit::QuerySnapshot departments = co_await std::move(departmentQuery);
            if (!build.isLatest())
                co_return;
            if (departments.docs.isEmpty()) {
                m_frame->resultArea()->showMessage(u"Department not found."_s);
                co_return;
            }
            auto subjectsRead = notes.doc(departments.docs.first().id).collection(u"subjects"_s).get();
            const toolkit::QuerySnapshot subjects = co_await std::move(subjectsRead);
            if (!build.isLatest())
                co_return;
            showSubjects(subjects);
        } catch (const std::exception &error) {
            if (build.isLatest())
                m_frame->showFailure(error);
        }
    }

    void showSubjects(const toolkit::QuerySnapshot &subjects)
    {
        auto kept = std::make_shared<QList<SubjectEntry>>();
        for (const toolkit::DocumentSnapshot &doc : subjects.docs) {
            SubjectEntry entry{catalogueText(doc.fields, u"subject"_s).value_or(u"Unknown Subject"_s),
                               doc.id};
            if (entry.name.toLower().contains(m_searchQuery))
                kept->append(std::move(entry));
        }
        if (kept->isEmpty()) {
            m_frame->resultArea()->showMessage(u"No subjects found for this department."_s);
            return;
        }
        auto *grid = new ui::LazyGrid;
        grid->setObjectName(u"subjectGrid"_s);
        grid->setColumns(SubjectPage::Columns);
        grid->setSpacing(SubjectPage::CellSpacing, SubjectPage::CellSpacing);
        grid->setAspectRatio(SubjectPage::CellWidthOverHeight);
        grid->setBuilder(
            [services = m_services, deptName = m_page->deptName(), kept](int index) -> QWidget * {
                const SubjectEntry &entry = kept->at(index);
                return new ModernSubjectCard(services, entry.name, deptName, entry.subjectId);
            });
        grid->setCount(int(kept->size()));
        m_frame->resultArea()->showContent(grid);
    }

    SubjectPage *m_page;
    AppServices m_services;
    SearchPageFrame *m_frame;
    QString m_searchQuery;
};

SubjectPage::SubjectPage(const AppServices &services, QString deptName, QWidget *parent)
    : SearchPage(parent), m_deptName(std::move(deptName))
{
    m_state = std::make_unique<SubjectPageState>(this, services);
    setFrame(m_state->frame());
    m_state->build();
}

SubjectPage::~SubjectPage() = default;

QString SubjectPage::searchQuery() const
{
    return m_state->searchQuery();
}

} // namespace velnor::app
