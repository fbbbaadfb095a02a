#pragma once

#include <QList>
#include <QString>

#include <array>

namespace velnor::app {

// Names, lower-cased once and kept one after another in one text, searched for a piece of text: a
// keystroke in a search field then costs one pass over that text, not a comparison per name.
class NameIndex final
{
public:
    // The next item: its name lower-cased, or null when it has none (never found).
    void append(const QString &loweredName);
    void finish();

    int size() const { return int(m_starts.size()) - 1; }

    // Every item whose name holds `lowered` (not empty), in order.
    QList<int> search(const QString &lowered) const;
    // The items among `candidates` whose name holds `lowered`.
    QList<int> narrow(const QList<int> &candidates, const QString &lowered) const;

private:
    QStringView nameOf(int item) const;
    qsizetype countOf(QChar c) const;

    QString m_names;     // every name, each followed by an end mark
    QList<int> m_starts; // where each item's name starts in m_names, then the end of the last
    std::array<qsizetype, 128> m_asciiCounts{}; // how often each ASCII character stands in m_names
};

} // namespace velnor::app
