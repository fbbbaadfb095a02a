#include "SeeAllPage.h"

#include "RedirectedPages/name_index.h"

#include "Reusable_Widget/WindowsTitleBar.h"
#include "aptitude_card.h"
#include "department_card.h"

#include "velnor/ui/back_button.h"
#include "velnor/ui/lazy_grid.h"
#include "velnor/ui/search_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

namespace velnor::app {

namespace {

// The name a card is searched by, lower-cased: department cards by theirs, course cards by theirs; any
// other kind has none and never passes.
std::optional<QString> loweredName(const CatalogueCard *card)
{
    if (const auto *department = dynamic_cast<const DepartmentCard *>(card))
        return department->deptName().toLower();
    if (const auto *course = dynamic_cast<const AptitudeCard *>(card))
        return course->courseName().toLower();
    return std::nullopt;
}

} // namespace

class SeeAllPageState final
{
public:
    explicit SeeAllPageState(const CardList &cards)
    {
        // Lower-cased once: a keystroke then only searches.
        QList<int> searchable;
        for (qsizetype i = 0; i < cards.size(); ++i) {
            const std::optional<QString> name = loweredName(cards.at(i).get());
            m_names.append(name.value_or(QString()));
            if (name)
                searchable.append(int(i));
        }
        m_names.finish();
        m_steps.append({QString(), std::move(searchable)});
    }

    const QString &searchQuery() const { return m_searchQuery; }
    const QList<int> &shown() const { return m_steps.constLast().shown; }

    // Kept as typed: blanks take part in the comparison.
    void setSearchQuery(const QString &query)
    {
        m_searchQuery = query;
        const QString lowered = query.toLower();
        // Back to the longest earlier query the new one still holds: erasing finds its matches kept,
        // and a growing query only narrows them, since a name holding it holds that one too.
        while (m_steps.size() > 1 && !lowered.contains(m_steps.constLast().query))
            m_steps.removeLast();
        if (m_steps.constLast().query == lowered)
            return;
        const QList<int> &candidates = m_steps.constLast().shown;
        // Few candidates are compared one by one; many, and one pass over all names costs less.
        QList<int> matches = candidates.size() > m_names.size() / 4 ? m_names.search(lowered)
                                                                    : m_names.narrow(candidates, lowered);
        if (matches.size() == candidates.size())
            matches = candidates; // shares the list rather than keeping a second copy
        m_steps.append({lowered, std::move(matches)});
    }

private:
    struct Step
    {
        QString query; // lower-cased
        QList<int> shown;
    };

    NameIndex m_names; // by card index; a card without a name has an empty one, never found
    QString m_searchQuery;
    QList<Step> m_steps; // from nothing typed to the current query, each holding the one before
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
    m_grid->setAccessibleName(u"Search results"_s);
    m_grid->setColumns(Columns);
    m_grid->setAspectRatio(CellWidthOverHeight);
    m_grid->setSpacing(CellSpacing, CellSpacing);
    m_grid->setBuilder([this](int index) -> QWidget * {
        const QList<int> &shown = m_state->shown();
        if (index < 0 || index >= shown.size())
            return nullptr;
        return m_cards->at(shown.at(index))->build(m_services);
    });
    // A card that stays in view through a keystroke keeps its cell.
    m_grid->setKeyOf([this](int index) { return qint64(m_state->shown().value(index, -1)); });
    // A cell whose card left the view shows another card rather than being built anew.
    m_grid->setRebinder([this](QWidget *cell, int index) {
        const QList<int> &shown = m_state->shown();
        return index >= 0 && index < shown.size() && m_cards->at(shown.at(index))->rebind(cell, m_services);
    });
    m_grid->setCount(int(m_state->shown().size()));

    connect(m_searchField, &ui::TextField::textChanged, this, [this](const QString &text) {
        const QList<int> before = m_state->shown();
        m_state->setSearchQuery(text);
        // The same cards in the same places: nothing to rebuild, move or paint.
        if (!m_state->shown().isSharedWith(before) && m_state->shown() != before)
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
