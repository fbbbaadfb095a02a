#include "SeeAllPage.h"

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
        // Lower-cased once: a keystroke then only compares.
        m_names.reserve(cards.size());
        for (qsizetype i = 0; i < cards.size(); ++i) {
            if (std::optional<QString> name = loweredName(cards.at(i).get())) {
                m_names.append(std::move(*name));
                m_searchable.append(int(i));
            }
        }
        m_shown = m_searchable;
    }

    const QString &searchQuery() const { return m_searchQuery; }
    const QList<int> &shown() const { return m_shown; }

    // Kept as typed: blanks take part in the comparison.
    void setSearchQuery(const QString &query)
    {
        const QString lowered = query.toLower();
        // A name holding the new text holds the old one too: a growing query only narrows.
        const bool narrows = lowered.contains(m_loweredQuery);
        const QList<int> candidates = narrows ? std::exchange(m_shown, {}) : m_searchable;
        m_searchQuery = query;
        m_loweredQuery = lowered;
        m_shown.clear();
        m_shown.reserve(candidates.size());
        for (qsizetype k = 0, n = 0; k < candidates.size(); ++k) {
            const int index = candidates.at(k);
            // Both lists ascend, so the name of an index is found by walking forward.
            while (m_searchable.at(n) != index)
                ++n;
            if (m_names.at(n).contains(lowered))
                m_shown.append(index);
        }
    }

private:
    QList<int> m_searchable; // indexes of the cards with a name, ascending
    QStringList m_names;     // their names, lower-cased, in the same order
    QString m_searchQuery;
    QString m_loweredQuery;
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
