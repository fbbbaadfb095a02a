#pragma once

#include "catalogue_search_page.h"
#include "services.h"

namespace velnor::app {

// The subjects of one department as a searchable grid of subject cards. Every build (the first one
// and one per change of the search text) reads the department and its subjects again.
class SubjectPage final : public CatalogueSearchPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SubjectPage)
public:
    static constexpr int Columns = 5;
    static constexpr int CellSpacing = 16;
    static constexpr qreal CellWidthOverHeight = 1.5;

    SubjectPage(const AppServices &services, QString deptName, QWidget *parent = nullptr);
    ~SubjectPage() override;

    const QString &deptName() const { return m_deptName; }

private:
    QString m_deptName;
};

} // namespace velnor::app
