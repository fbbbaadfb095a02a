#pragma once

#include "search_page.h"
#include "services.h"

#include <QWidget>

#include <memory>

namespace velnor::ui {
class AppBar;
class SearchField;
} // namespace velnor::ui

namespace velnor::app {

class ResultArea;
class SubjectPageState;

// The subjects of one department as a searchable grid of subject cards. Every build (the first one
// and one per change of the search text) reads the department and its subjects again.
class SubjectPage final : public SearchPage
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
    // The search text, lower-cased.
    QString searchQuery() const;

private:
    QString m_deptName;
    std::unique_ptr<SubjectPageState> m_state;
};

} // namespace velnor::app
