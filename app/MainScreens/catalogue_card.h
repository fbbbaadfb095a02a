#pragma once

#include "services.h"

#include <QList>

#include <memory>

class QWidget;

namespace velnor::app {

// A card of the catalogue: an immutable value that draws itself wherever it is shown. The dashboard's
// rows and the see-all grid show the very same card objects, each place with a view of its own.
class CatalogueCard
{
public:
    virtual ~CatalogueCard() = default;

    // A new view of this card; the caller owns it.
    virtual QWidget *build(const AppServices &services) const = 0;
    // Shows this card in a view that a card of the same kind built, instead of building a new one;
    // false when the view is of another kind.
    virtual bool rebind(QWidget *view, const AppServices &services) const = 0;
};

using CardRef = std::shared_ptr<const CatalogueCard>;
using CardList = QList<CardRef>;
// The list object itself travels from the dashboard to the see-all page, never a copy of it.
using SharedCardList = std::shared_ptr<const CardList>;

} // namespace velnor::app
