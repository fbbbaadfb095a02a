// The screens' speed and memory at scale, each figure beside its floor measured in the same run and
// ending in one line "bench-ui: <measure> <value> <unit>; floor <value>; ratio <r> (goal <g>)".
#include "carousel_bench.h"
#include "dashboard_bench.h"
#include "see_all_bench.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList only = app.arguments().mid(1); // e.g. "dashboard see-all carousel"
    const auto wanted = [&only](const QString &name) { return only.isEmpty() || only.contains(name); };
    if (wanted(QStringLiteral("dashboard")))
        benchDashboard(out);
    if (wanted(QStringLiteral("see-all")))
        benchSeeAll(out);
    if (wanted(QStringLiteral("carousel")))
        benchCarousel(out);
    return 0;
}
