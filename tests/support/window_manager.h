#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace velnor::testing {

// A window manager on the test's X display, for the cases that must go through one; stopped when
// this goes.
class WindowManager final
{
public:
    WindowManager() = default;
    ~WindowManager()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished();
        }
    }
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    static bool isInstalled(const QString &name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

    // Starts `name` with a configuration of its own and waits until it has taken over the screen,
    // which it shows by naming itself on the root window.
    bool start(const QString &name)
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        m_process.setProcessEnvironment(env);
        m_process.start(name, {});
        if (!m_process.waitForStarted())
            return false;
        return QTest::qWaitFor(
            [] {
                QProcess xprop;
                xprop.start(QStringLiteral("xprop"),
                            {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
                xprop.waitForFinished(5000);
                return xprop.readAllStandardOutput().contains("window id");
            },
            10000);
    }

private:
    QTemporaryDir m_config;
    QProcess m_process;
};

} // namespace velnor::testing
