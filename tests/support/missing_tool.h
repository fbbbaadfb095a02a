#pragma once

#include <QString>
#include <QTest>

namespace velnor::testing {
inline QString missingToolText(const char *why)
{
    return QStringLiteral("missing tool: ") + QString::fromUtf8(why);
}
inline QString missingToolText(const QString &why)
{
    return QStringLiteral("missing tool: ") + why;
}
} // namespace velnor::testing

// Skips a test whose outside tool (the emulator, a credential store) is missing here. CI installs
// every such tool, so there (VELNOR_REQUIRE_ALL_TOOLS=1, set by scripts/test when CI=true) the same
// case fails instead of passing unnoticed as a skip.
#define VELNOR_SKIP_MISSING_TOOL(why)                                                                        \
    do {                                                                                                     \
        const QString velnorMissingTool = velnor::testing::missingToolText(why);                             \
        if (qEnvironmentVariableIntValue("VELNOR_REQUIRE_ALL_TOOLS") == 1)                                   \
            QFAIL(qPrintable(velnorMissingTool + QStringLiteral(" (VELNOR_REQUIRE_ALL_TOOLS is set)")));     \
        QSKIP(qPrintable(velnorMissingTool));                                                                \
    } while (false)
