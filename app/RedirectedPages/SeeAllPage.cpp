#include "SeeAllPage.h"

#include "Reusable_Widget/WindowsTitleBar.h"
#include "aptitude_card.h"
#include "department_card.h"

#include "velnor/ui/back_button.h"
#include "velnor/ui/lazy_grid.h"
#include "velnor/ui/search_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velnor::app {

namespace {

// Department cards by their name, course cards by theirs; any other kind never passes.
bool passesFilter(const CatalogueCard &card, const QString &loweredQuery)
{
    if (const auto *department = dynamic_cast<const DepartmentCard *>(&card))
        return department->deptName().toLower().contains(loweredQuery);
    if (const auto *course = dynamic_cast<const AptitudeCard *>(&card))
        return course->courseName().toLower().contains(loweredQuery);
    return false;
}

} // namespace

class SeeAllPageState final
{
public:
    explicit SeeAllPageState(const CardList &cards) : m_cards(cards) { applyFilter(); }

    const QString &searchQuery() const { return m_searchQuery; }
    const QList<int> &shown() const { return m_shown; }

    // Kept as typed: blanks take part in the comparison.
    void setSearchQuery(const QString &query)
    {
        m_searchQuery = query;
        applyFilter();
    }

private:
    void applyFilter()
    {
        const QString lowered = m_searchQuery.toLower();
        m_shown.clear();
        for (qsizetype i = 0; i < m_cards.size(); ++i) {
            const CardRef &card = m_cards.at(i);
            if (card && passesFilter(*card, lowered))
                m_shown.append(int(i));
        }
    }

    const CardList &m_cards;
    QString m_searchQuery;
    QList<int> m_shown;
};

SeeAllPage::SeeAllPage(const AppServices &services, SharedCardList cards, QWidget *parent)
    : QWidget(parent), m_services(services),
      m_cards(cards ? std::move(cards) : std::make_shared<const CardList>())
{
    m_state = std::make_unique<SeeAllPageState>(*m_cards);

    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    m_searchField = new ui::SearchField(u"Search..."_s);
    m_searchField->setFilled(QColor::fromRgba(0xFFF5F5F5), 12);

    m_grid = new ui::LazyGrid;
    m_grid->setObjectName(u"cardGrid"_s);
    m_grid->setColumns(Columns);
    m_grid->setAspectRatio(CellWidthOverHeight);
    m_grid->setSpacing(CellSpacing, CellSpacing);
    m_grid->setBuilder([this](int index) -> QWidget * {
        const QList<int> &shown = m_state->shown();
        if (index < 0 || index >= shown.size())
            return nullptr;
        return m_cards->at(shown.at(index))->build(m_services);
    });
    m_grid->setCount(int(m_state->shown().size()));

    connect(m_searchField, &ui::TextField::textChanged, this, [this](const QString &text) {
        m_state->setSearchQuery(text);
        m_grid->setCount(int(m_state->shown().size()));
    });

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new ui::BackButton);
    row->addWidget(m_searchField, 1);
    column->addLayout(row);
    column->addWidget(m_grid, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(framedWithTitleBar(content));
}

SeeAllPage::~SeeAllPage() = default;

QString SeeAllPage::searchQuery() const
{
    return m_state->searchQuery();
}

const QList<int> &SeeAllPage::shownIndexes() const
{
    return m_state->shown();
}

} // namespace velnor::app
