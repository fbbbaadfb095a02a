#include "name_index.h"

#include <QStringMatcher>

namespace velnor::app {

void NameIndex::append(const QString &loweredName)
{
    m_starts.append(int(m_names.size()));
    m_names.append(loweredName);
    m_names.append(QLatin1Char('\n')); // ends the name; a match never reaches past it
    for (const QChar c : loweredName) {
        if (c.unicode() < m_asciiCounts.size())
            ++m_asciiCounts[c.unicode()];
    }
}

void NameIndex::finish()
{
    m_starts.append(int(m_names.size()));
}

QStringView NameIndex::nameOf(int item) const
{
    return QStringView(m_names).mid(m_starts.at(item), m_starts.at(item + 1) - m_starts.at(item) - 1);
}

qsizetype NameIndex::countOf(QChar c) const
{
    return c.unicode() < m_asciiCounts.size() ? m_asciiCounts[c.unicode()] : 0; // others taken as rare
}

QList<int> NameIndex::search(const QString &lowered) const
{
    // Anchored on the query's rarest character: its places are found by a fast scan for one
    // character, and only there is the whole query compared.
    qsizetype anchor = 0;
    for (qsizetype k = 1; k < lowered.size(); ++k) {
        if (countOf(lowered.at(k)) < countOf(lowered.at(anchor)))
            anchor = k;
    }
    const QChar key = lowered.at(anchor);
    const QStringView names(m_names);
    QList<int> matches;
    int item = 0;
    for (qsizetype at = names.indexOf(key, anchor); at >= 0; at = names.indexOf(key, at + 1)) {
        while (m_starts.at(item + 1) <= at)
            ++item;
        const qsizetype start = at - anchor;
        const qsizetype end = m_starts.at(item + 1) - 1; // where the name's end mark stands
        if (start < m_starts.at(item) || start + lowered.size() > end ||
            names.sliced(start, lowered.size()) != lowered)
            continue;
        matches.append(item);
        at = end; // on to the next name
    }
    return matches;
}

QList<int> NameIndex::narrow(const QList<int> &candidates, const QString &lowered) const
{
    const QStringMatcher matcher(lowered); // prepared once, not for every name
    QList<int> matches;
    for (const int item : candidates) {
        if (matcher.indexIn(nameOf(item)) >= 0)
            matches.append(item);
    }
    return matches;
}

} // namespace velnor::app
