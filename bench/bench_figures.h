#pragma once

#include <QString>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <vector>

// What the benchmarks share: order statistics, the heap in use, and the one line every figure ends in.
namespace velnor::bench {

// The value at fraction q (0..1) of the sorted samples: 0.5 is the median, 0.95 the 95th percentile.
inline double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at =
        std::size_t(std::clamp(std::ceil(q * double(values.size())) - 1, 0.0, double(values.size() - 1)));
    return values[at];
}

inline double median(std::vector<double> values)
{
    return quantile(std::move(values), 0.5);
}

inline qint64 heapInUse()
{
    return qint64(mallinfo2().uordblks);
}

// "<bench>: <measure> <value> <unit>; floor <value>; ratio <r> (goal <g>)"
inline QString figure(const QString &bench, const QString &measure, double value, const QString &unit,
                      double floor, const QString &goal, int decimals = 2)
{
    return QStringLiteral("%1: %2 %3 %4; floor %5; ratio %6 (goal %7)\n")
        .arg(bench, measure)
        .arg(value, 0, 'f', decimals)
        .arg(unit)
        .arg(floor, 0, 'f', decimals)
        .arg(floor > 0 ? value / floor : 0, 0, 'f', 2)
        .arg(goal);
}

// The heap a screen holds with few and with many cards, beside the heap of the cards' own data.
struct HeapGrowth
{
    QString screen; // "dashboard", "see-all"
    int few = 0;
    int many = 0;
    qint64 screenFew = 0;
    qint64 screenMany = 0;
    qint64 cardsFew = 0;
    qint64 cardsMany = 0;
};

// The two heaps, then the figure: the screen's growth from few to many cards beside the cards' growth.
inline QString heapFigures(const QString &bench, const HeapGrowth &h, const QString &goal)
{
    const auto kib = [](qint64 bytes) { return QString::number(bytes / 1024.0, 'f', 0); };
    return QStringLiteral(
               "  %1 heap: %2 KiB with %3 cards, %4 KiB with %5; the cards' own data %6 / %7 KiB\n")
               .arg(h.screen, kib(h.screenFew))
               .arg(h.few)
               .arg(kib(h.screenMany))
               .arg(h.many)
               .arg(kib(h.cardsFew), kib(h.cardsMany)) +
           figure(bench,
                  QStringLiteral("%1 heap growth from %2 to %3 cards").arg(h.screen).arg(h.few).arg(h.many),
                  (h.screenMany - h.screenFew) / 1024.0, QStringLiteral("KiB"),
                  (h.cardsMany - h.cardsFew) / 1024.0, goal, 0);
}

} // namespace velnor::bench
