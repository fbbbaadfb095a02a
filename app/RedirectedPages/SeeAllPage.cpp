#include "SeeAllPage.h"

#include "Reusable_Widget/WindowsTitleBar.h"
#include "aptitude_card.h"
#include "department_card.h"

#include "velnor/ui/back_button.h"
#include "velnor/ui/lazy_grid.h"
#include "velnor/ui/search_field.h"

#include <QHBoxLayout>
#include <QStringMatcher>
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
        // Lower-cased once, one after another in one text: a keystroke then only searches it.
        m_starts.reserve(cards.size() + 1);
        QList<int> searchable;
        for (qsizetype i = 0; i < cards.size(); ++i) {
            m_starts.append(m_names.size());
            if (std::optional<QString> name = loweredName(cards.at(i).get())) {
                m_names.append(*name);
                searchable.append(int(i));
            }
            m_names.append(QLatin1Char('\n')); // ends the name; a match never reaches past it
        }
        m_starts.append(m_names.size());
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
        QList<int> matches =
            candidates.size() > (m_starts.size() - 1) / 4 ? search(lowered) : narrow(candidates, lowered);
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

    QStringView nameOf(int card) const
    {
        return QStringView(m_names).mid(m_starts.at(card), m_starts.at(card + 1) - m_starts.at(card) - 1);
    }

    // The cards among `candidates` whose name holds `lowered`.
    QList<int> narrow(const QList<int> &candidates, const QString &lowered) const
    {
        const QStringMatcher matcher(lowered); // prepared once, not for every name
        QList<int> matches;
        for (const int card : candidates) {
            if (matcher.indexIn(nameOf(card)) >= 0)
                matches.append(card);
        }
        return matches;
    }

    // Every card whose name holds `lowered` (never empty), in one pass over all the names.
    QList<int> search(const QString &lowered) const
    {
        QList<int> matches;
        const QStringView names(m_names);
        int card = 0;
        for (qsizetype at = names.indexOf(lowered); at >= 0; at = names.indexOf(lowered, at)) {
            while (m_starts.at(card + 1) <= at)
                ++card;
            const qsizetype end = m_starts.at(card + 1) - 1; // where the name's end mark stands
            if (at + lowered.size() <= end) {
                matches.append(card);
                at = end + 1;
            } else {
                ++at; // it ran into the next name
            }
        }
        return matches;
    }

    QString m_names;     // every card's name, lower-cased, each followed by an end mark
    QList<int> m_starts; // where each card's name starts in m_names, and the end of the last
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
