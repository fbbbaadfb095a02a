#pragma once

#include "catalogue_search_page.h"
#include "services.h"

namespace velnor::app {

// The notes documents of one subject of one department as a searchable grid of note cards. Every
// build (the first one and one per change of the search text) runs fetchNotes again.
class NotesPage final : public CatalogueSearchPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotesPage)
public:
    static constexpr int Columns = 5;
    static constexpr int CellSpacing = 16;
    static constexpr qreal CellWidthOverHeight = 1.5;

    NotesPage(const AppServices &services, QString subjectName, QString deptName, QString subjectDocId,
              QWidget *parent = nullptr);
    ~NotesPage() override;

    const QString &subjectName() const { return m_subjectName; }
    const QString &deptName() const { return m_deptName; }
    const QString &subjectDocId() const { return m_subjectDocId; }

private:
    QString m_subjectName;
    QString m_deptName;
    QString m_subjectDocId;
};

} // namespace velnor::app
