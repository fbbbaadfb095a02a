#pragma once

#include <QTextStream>

// The see-all grid over many cards: keystroke to painted frame beside the same keystroke on an empty
// grid, and the page's memory beside its cards' own data.
void benchSeeAll(QTextStream &out);
