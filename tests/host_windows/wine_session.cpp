#include "wine_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

const QString kThemeKey =
    QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize");

QString programFolder(const QTemporaryDir &dir)
{
    return dir.filePath(QStringLiteral("program"));
}

QString logPath(const QTemporaryDir &dir)
{
    return dir.filePath(QStringLiteral("program/log.txt"));
}

// Wine shows the Unix root as drive Z:.
QString windowsPath(const QString &unixPath)
{
    return QStringLiteral("Z:") + QString(unixPath).replace(u'/', u'\\');
}

bool copyInto(const QString &folder, const QString &file)
{
    const QString target = folder + u'/' + QFileInfo(file).fileName();
    QFile::remove(target);
    return QFile::copy(file, target);
}

} // namespace

WineSession::WineSession()
{
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("WINEPREFIX"), m_dir.filePath(QStringLiteral("prefix")));
    // Wine's own errors stay on: a failing run shows them in the test's output.
    m_environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("fixme-all"));
    // No Mono or Gecko installer at boot; the recording dwmapi.dll beside the program wins.
    m_environment.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml=;dwmapi=n,b"));
    m_environment.insert(QStringLiteral("VELNOR_TEST_LOG"), windowsPath(logPath(m_dir)));
}

WineSession::~WineSession()
{
    stopServer();
}

bool WineSession::start(QString *error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString folder = programFolder(m_dir);
    QDir().mkpath(folder);
    QStringList files{QStringLiteral(VELNOR_WINDOWS_BUILD_DIR "/bin/velnor_windows.exe")};
    const QDir parts(QStringLiteral(VELNOR_WINDOWS_BUILD_DIR "/test_parts/bin"));
    for (const QString &name :
         parts.entryList({QStringLiteral("*.dll"), QStringLiteral("*.exe")}, QDir::Files))
        files << parts.filePath(name);
    for (const QString &file : std::as_const(files)) {
        if (!copyInto(folder, file)) {
            *error = QStringLiteral("cannot copy ") + file;
            return false;
        }
    }
    startServer();
    if (wine({QStringLiteral("wineboot"), QStringLiteral("-i")}, 180000) != 0) {
        *error = QStringLiteral("wineboot failed");
        return false;
    }
    // A virtual desktop of a fixed size, large enough for the 2560 x 1440 window of 192 DPI (the
    // system keeps a new window within the screen), whatever the X display offers.
    const QString explorer = QStringLiteral("HKCU\\Software\\Wine\\Explorer");
    if (wine({QStringLiteral("reg"), QStringLiteral("add"), explorer, QStringLiteral("/v"),
              QStringLiteral("Desktop"), QStringLiteral("/d"), QStringLiteral("Default"),
              QStringLiteral("/f")},
             60000) != 0 ||
        wine({QStringLiteral("reg"), QStringLiteral("add"), explorer + QStringLiteral("\\Desktops"),
              QStringLiteral("/v"), QStringLiteral("Default"), QStringLiteral("/d"),
              QStringLiteral("2600x1500"), QStringLiteral("/f")},
             60000) != 0) {
        *error = QStringLiteral("cannot set up the virtual desktop");
        return false;
    }
    // The desktop takes its size when it starts: start the prefix's processes again.
    stopServer();
    startServer();
    return holdDesktop(error);
}

bool WineSession::holdDesktop(QString *error)
{
    // Wine closes the virtual desktop about a second after its last program ends; a run that starts
    // while it closes cannot make its window and ends with 1. One program holds it for the session.
    m_desktopKeeper = std::make_unique<QProcess>();
    m_desktopKeeper->setProcessEnvironment(m_environment);
    m_desktopKeeper->setWorkingDirectory(programFolder(m_dir));
    m_desktopKeeper->setReadChannel(QProcess::StandardOutput);
    m_desktopKeeper->start(QStringLiteral("wine"), {QStringLiteral("velnor_desktop_keeper.exe")});
    QByteArray said;
    while (!said.contains("desktop held") && m_desktopKeeper->waitForReadyRead(60000))
        said += m_desktopKeeper->readAllStandardOutput();
    if (said.contains("desktop held"))
        return true;
    *error = QStringLiteral("the desktop keeper did not start: ") +
             QString::fromLocal8Bit(said + m_desktopKeeper->readAllStandardError());
    return false;
}

void WineSession::startServer()
{
    // Persistent for the whole test program: each run then starts in about a second.
    QProcess server;
    server.setProcessEnvironment(m_environment);
    server.start(QStringLiteral("wineserver"), {QStringLiteral("-p")});
    server.waitForFinished(30000);
}

void WineSession::stopServer()
{
    for (const char *option : {"-k", "-w"}) {
        QProcess server;
        server.setProcessEnvironment(m_environment);
        server.start(QStringLiteral("wineserver"), {QString::fromLatin1(option)});
        server.waitForFinished(30000);
    }
}

int WineSession::wine(const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.setWorkingDirectory(programFolder(m_dir));
    process.start(QStringLiteral("wine"), arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

HostRun WineSession::run(const QStringList &arguments, const QProcessEnvironment &extra, Program program)
{
    QFile::remove(logPath(m_dir));
    QProcessEnvironment environment = m_environment;
    for (const QString &key : extra.keys())
        environment.insert(key, extra.value(key));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(programFolder(m_dir));
    const QString file = program == Program::Launcher      ? QStringLiteral("velnor_test_launcher.exe")
                         : program == Program::WindowProbe ? QStringLiteral("velnor_window_probe.exe")
                                                           : QStringLiteral("velnor_windows.exe");
    process.start(QStringLiteral("wine"), QStringList{file} + arguments);

    HostRun run;
    run.finished = process.waitForFinished(60000);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    } else if (process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
    }
    run.errorOutput = process.readAllStandardError();
    QFile log(logPath(m_dir));
    if (log.open(QIODevice::ReadOnly))
        run.log = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return run;
}

bool WineSession::setAppsUseLightTheme(std::optional<quint32> value)
{
    if (!value) {
        // Removing a value that is not there fails, and leaves the wanted state.
        wine({QStringLiteral("reg"), QStringLiteral("delete"), kThemeKey, QStringLiteral("/v"),
              QStringLiteral("AppsUseLightTheme"), QStringLiteral("/f")},
             60000);
        return true;
    }
    return wine({QStringLiteral("reg"), QStringLiteral("add"), kThemeKey, QStringLiteral("/v"),
                 QStringLiteral("AppsUseLightTheme"), QStringLiteral("/t"), QStringLiteral("REG_DWORD"),
                 QStringLiteral("/d"), QString::number(*value), QStringLiteral("/f")},
                60000) == 0;
}
