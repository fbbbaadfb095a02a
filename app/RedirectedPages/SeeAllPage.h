#pragma once

#include "MainScreens/catalogue_card.h"
#include "services.h"

#include <QList>
#include <QWidget>

#include <memory>

namespace velnor::ui {
class LazyGrid;
class SearchField;
} // namespace velnor::ui

namespace velnor::app {

class SeeAllPageState;

// All cards of one dashboard row in a searchable grid. It filters the list it was given, by name and
// as the student types, and never reads the database.
class SeeAllPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SeeAllPage)
public:
    static constexpr int Columns = 7;
    static constexpr qreal CellWidthOverHeight = 0.9;
    static constexpr int CellSpacing = 8;

    SeeAllPage(const AppServices &services, SharedCardList cards, QWidget *parent = nullptr);
    ~SeeAllPage() override;

    const SharedCardList &cards() const { return m_cards; }
    QString searchQuery() const;
    // Positions in cards() of the cards that pass the filter, in list order.
    const QList<int> &shownIndexes() const;

    ui::SearchField *searchField() const { return m_searchField; }
    ui::LazyGrid *grid() const { return m_grid; }

private:
    AppServices m_services;
    SharedCardList m_cards;
    std::unique_ptr<SeeAllPageState> m_state;
    ui::SearchField *m_searchField = nullptr;
    ui::LazyGrid *m_grid = nullptr;
};

} // namespace velnor::app
