#pragma once

#include "host_run.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// A private Wine prefix for one test program, booted once, and a program folder holding the
// cross-built velnor_windows.exe beside the test builds of the libraries it loads.
class WineSession final
{
public:
    WineSession();
    ~WineSession();
    WineSession(const WineSession &) = delete;
    WineSession &operator=(const WineSession &) = delete;

    // Boots the prefix and fills the program folder; false with a reason when it cannot.
    bool start(QString *error);

    enum class Program {
        Host,        // velnor_windows.exe
        Launcher,    // starts velnor_windows.exe; "\uD800" in an argument stands for that surrogate
        WindowProbe, // drives the host's window classes outside the program
    };

    // Runs a program of the folder with the arguments and the extra environment of the test libraries.
    HostRun run(const QStringList &arguments, const QProcessEnvironment &extra = {},
                Program program = Program::Host);

    // Sets or (with no value) removes the user's AppsUseLightTheme value in the prefix's registry.
    bool setAppsUseLightTheme(std::optional<quint32> value);

private:
    int wine(const QStringList &arguments, int timeoutMs);
    void startServer();
    void stopServer();
    bool holdDesktop(QString *error);

    QTemporaryDir m_dir;
    QProcessEnvironment m_environment;
    // Declared last, so it goes first: ends with the server, before the folder goes.
    std::unique_ptr<QProcess> m_desktopKeeper;
};
