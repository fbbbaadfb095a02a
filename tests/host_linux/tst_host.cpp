#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>

#include "window_manager.h"

#include <functional>

// The real program on this test's own X display.
class TestHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsItsWindowOnlyOnceReady_data();
    void showsItsWindowOnlyOnceReady();
    void missingApplicationLibraryExitsWithOne();
    void draggingTheTitleBarMovesTheWindow();
    void doubleClickOnTheDragAreaMaximisesAndRestores_data();
    void doubleClickOnTheDragAreaMaximisesAndRestores();
    void minimiseButtonIconifiesTheWindow();
    void failedCloudStartShowsNothingAndFails();

private:
    static QString binDir() { return qEnvironmentVariable("VELNOR_BIN_DIR"); }
    static QByteArray run(const QString &program, const QStringList &arguments);
    // Processes whose environment holds the marker: the program's own, and whatever it started.
    static QStringList processesCarrying(const QByteArray &marker);
    static QList<QRect> visibleWindows(qint64 pid);
    static QString firstVisibleWindow(qint64 pid);
    static QList<QRect> waitForWindow(const QProcess &velnor);
    // Starts the program on the test's display with its data in dataDir; its first visible window.
    static QRect startShown(QProcess &velnor, const QString &dataDir);
};

QRect TestHost::startShown(QProcess &velnor, const QString &dataDir)
{
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELNOR_DATA_DIR"), dataDir);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    velnor.setProcessEnvironment(env);
    velnor.start(binDir() + QStringLiteral("/velnor"), {});
    if (!velnor.waitForStarted())
        return {};
    const QList<QRect> seen = waitForWindow(velnor);
    // As a person would: the window has only just appeared, and input sent to it now would race its
    // own first frames on another program's clock.
    QTest::qWait(300);
    return seen.value(0);
}

QList<QRect> TestHost::waitForWindow(const QProcess &velnor)
{
    QList<QRect> seen;
    const bool seenOrEnded = QTest::qWaitFor(
        [&] {
            seen = visibleWindows(velnor.processId());
            return !seen.isEmpty() || velnor.state() != QProcess::Running;
        },
        20000);
    return seenOrEnded ? seen : QList<QRect>();
}

QStringList TestHost::processesCarrying(const QByteArray &marker)
{
    QStringList found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (const QString &pid : pids) {
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(marker)) {
            QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
            command.open(QIODevice::ReadOnly);
            found << pid + QLatin1Char(' ') + QString::fromLocal8Bit(command.readAll().replace('\0', ' '));
        }
    }
    return found;
}

QByteArray TestHost::run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(5000);
    return p.readAllStandardOutput();
}

QList<QRect> TestHost::visibleWindows(qint64 pid)
{
    QList<QRect> windows;
    const QList<QByteArray> ids =
        run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--pid"), QString::number(pid)})
            .split('\n');
    for (const QByteArray &id : ids) {
        if (id.trimmed().isEmpty())
            continue;
        // "X=.. Y=.. WIDTH=.. HEIGHT=.." lines
        const QByteArray shell =
            run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                                            QString::fromLatin1(id.trimmed())});
        QHash<QByteArray, int> values;
        for (const QByteArray &line : shell.split('\n')) {
            const int eq = line.indexOf('=');
            if (eq > 0)
                values.insert(line.left(eq), line.mid(eq + 1).toInt());
        }
        if (values.value("WIDTH") > 10)
            windows.append(
                QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT")));
    }
    return windows;
}

QString TestHost::firstVisibleWindow(qint64 pid)
{
    return QString::fromLatin1(
        run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--pid"), QString::number(pid)})
            .split('\n')
            .value(0)
            .trimmed());
}

void TestHost::showsItsWindowOnlyOnceReady_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QRect>("expected");
    // The screen is 1920 × 1080; the window is 900 × 600 logical pixels, centred.
    QTest::newRow("96 dpi") << QStringLiteral("1") << QRect(510, 240, 900, 600);
    QTest::newRow("144 dpi") << QStringLiteral("1.5") << QRect(285, 90, 1350, 900);
}

void TestHost::showsItsWindowOnlyOnceReady()
{
    QFETCH(QString, scale);
    QFETCH(QRect, expected);
    QTemporaryDir data;
    QTemporaryDir elsewhere;
    QProcess velnor;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    env.insert(QStringLiteral("VELNOR_DATA_DIR"), data.path());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // A display without a session bus: nothing may auto-launch one that outlives the program.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), elsewhere.path());
    const QByteArray marker = "VELNOR_TEST_RUN=" + QByteArray::number(QCoreApplication::applicationPid()) +
                              '-' + QTest::currentDataTag();
    env.insert(QString::fromLatin1(marker.left(marker.indexOf('='))),
               QString::fromLatin1(marker.mid(marker.indexOf('=') + 1)));
    velnor.setProcessEnvironment(env);
    // Started from another folder: the program finds its data beside itself.
    velnor.setWorkingDirectory(elsewhere.path());
    velnor.start(binDir() + QStringLiteral("/velnor"), {QStringLiteral("--an-argument")});
    QVERIFY(velnor.waitForStarted());

    const QList<QRect> seen = waitForWindow(velnor);
    QVERIFY2(!seen.isEmpty(), velnor.readAllStandardError().constData());
    // The first time it can be seen, it is already at its final place and size, with its caption
    // and the minimum size the application gave it.
    QCOMPARE(seen.first(), expected);
    const QString id = firstVisibleWindow(velnor.processId());
    QCOMPARE(run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id}).trimmed(),
             QByteArray("VELNOR"));
    const QByteArray hints =
        run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("WM_NORMAL_HINTS")});
    const QByteArray minimum =
        QStringLiteral("minimum size: %1 by %2").arg(expected.width()).arg(expected.height()).toLatin1();
    QVERIFY2(hints.contains(minimum), hints.constData());

    // The close button: the rightmost 46 × 30 logical pixels of the title bar.
    const double s = scale.toDouble();
    const int x = expected.right() - int(23 * s);
    const int y = expected.top() + int(15 * s);
    QTest::qWait(300); // as a person would: the window has only just appeared (see startShown)
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
    QTest::qWait(100); // the pointer rests on the button before the click, as a hand's would
    run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
    QVERIFY(velnor.waitForFinished(10000));
    QCOMPARE(velnor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(velnor.exitCode(), 0);
    const QStringList leftBehind = processesCarrying(marker);
    QVERIFY2(leftBehind.isEmpty(), qPrintable(leftBehind.join(QStringLiteral("; "))));
}

void TestHost::missingApplicationLibraryExitsWithOne()
{
    // The program beside its libraries, with a data folder that has no application library.
    QTemporaryDir install;
    const QDir bin(binDir());
    QVERIFY(QFile::copy(bin.filePath(QStringLiteral("velnor")), install.filePath(QStringLiteral("velnor"))));
    QFile::setPermissions(install.filePath(QStringLiteral("velnor")), QFile::ExeOwner | QFile::ReadOwner);
    const QStringList libraries = bin.entryList({QStringLiteral("*.so*")}, QDir::Files);
    for (const QString &library : libraries)
        QVERIFY(QFile::link(bin.filePath(library), install.filePath(library)));
    QDir(install.path()).mkpath(QStringLiteral("data/ui_assets"));
    QFile icu(install.filePath(QStringLiteral("data/icudtl.dat")));
    QVERIFY(icu.open(QIODevice::WriteOnly));
    icu.close();

    QProcess velnor;
    velnor.start(install.filePath(QStringLiteral("velnor")), {});
    QVERIFY(velnor.waitForFinished(10000));
    QCOMPARE(velnor.exitCode(), 1);
    QVERIFY(velnor.readAllStandardError().contains("Failed to create view controller."));
}

void TestHost::draggingTheTitleBarMovesTheWindow()
{
    QTemporaryDir data;
    QProcess velnor;
    const QRect before = startShown(velnor, data.path());
    QVERIFY(before.isValid());
    // Between the product name and the caption buttons lies the drag area.
    const auto xdotool = [](QStringList arguments) { run(QStringLiteral("xdotool"), arguments); };
    // Paced as a hand moves: a drag is a gesture in time, and its moves must not reach the program
    // as one coalesced jump before it has taken the press.
    xdotool({QStringLiteral("mousemove"), QString::number(before.left() + 400),
             QString::number(before.top() + 15)});
    QTest::qWait(100);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    QTest::qWait(100);
    for (int step = 1; step <= 5; ++step) {
        xdotool({QStringLiteral("mousemove"), QString::number(before.left() + 400 + step * 20),
                 QString::number(before.top() + 15 + step * 10)});
        QTest::qWait(30);
    }
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QTRY_COMPARE(visibleWindows(velnor.processId()).value(0).topLeft(), before.topLeft() + QPoint(100, 50));
    QCOMPARE(visibleWindows(velnor.processId()).value(0).size(), before.size());
    velnor.kill();
    velnor.waitForFinished();
}

void TestHost::doubleClickOnTheDragAreaMaximisesAndRestores_data()
{
    QTest::addColumn<QString>("windowManager");
    QTest::newRow("no window manager") << QString();
    // A window manager takes the pointer for a system move; the second click must still arrive.
    QTest::newRow("openbox") << QStringLiteral("openbox");
}

void TestHost::doubleClickOnTheDragAreaMaximisesAndRestores()
{
    QFETCH(QString, windowManager);
    velnor::testing::WindowManager manager;
    if (!windowManager.isEmpty()) {
        if (!velnor::testing::WindowManager::isInstalled(windowManager))
            QSKIP("no window manager installed (scripts/bootstrap installs one)");
        QVERIFY(manager.start(windowManager));
    }
    QTemporaryDir data;
    QProcess velnor;
    const QRect restored = startShown(velnor, data.path());
    QVERIFY(restored.isValid());
    // Double-clicks at p until the window's place passes `reached`. A loaded machine may stretch the two
    // clicks past the double-click interval, so up to three tries; a click that never arrives fails all.
    const auto doubleClickUntil = [&velnor](QPoint p, const std::function<bool(QRect)> &reached) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            run(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                 QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                 QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
            if (QTest::qWaitFor([&] { return reached(visibleWindows(velnor.processId()).value(0)); }, 5000))
                return true;
        }
        return false;
    };
    QVERIFY(doubleClickUntil(restored.topLeft() + QPoint(400, 15),
                             [](QRect window) { return window == QRect(0, 0, 1920, 1080); }));
    // The maximised window settles and the double-click interval passes: the next pair must not be
    // read as the third and fourth clicks.
    QTest::qWait(300);
    QVERIFY(
        doubleClickUntil(QPoint(800, 15), [&](QRect window) { return window.size() == restored.size(); }));
    velnor.kill();
    velnor.waitForFinished();
}

void TestHost::minimiseButtonIconifiesTheWindow()
{
    // Only a window manager iconifies a window.
    velnor::testing::WindowManager manager;
    if (!velnor::testing::WindowManager::isInstalled(QStringLiteral("openbox")))
        QSKIP("no window manager installed (scripts/bootstrap installs one)");
    QVERIFY(manager.start(QStringLiteral("openbox")));
    QTemporaryDir data;
    QProcess velnor;
    const QRect shown = startShown(velnor, data.path());
    QVERIFY(shown.isValid());
    const QString id = firstVisibleWindow(velnor.processId());
    const auto state = [&id] {
        return run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("WM_STATE")});
    };
    QVERIFY2(state().contains("Normal"), state().constData());
    // The minimise button: third from the right of the 46 wide caption buttons.
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(shown.right() - 115), QString::number(shown.top() + 15),
         QStringLiteral("click"), QStringLiteral("1")});
    QTRY_VERIFY2_WITH_TIMEOUT(state().contains("Iconic"), state().constData(), 10000);
    QVERIFY(visibleWindows(velnor.processId()).isEmpty());
    QCOMPARE(velnor.state(), QProcess::Running);
    velnor.kill();
    velnor.waitForFinished();
}

void TestHost::failedCloudStartShowsNothingAndFails()
{
    // A data folder that cannot be made: the local service cannot open its store.
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QProcess velnor;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELNOR_DATA_DIR"), blocker.fileName() + QStringLiteral("/data"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    velnor.setProcessEnvironment(env);
    velnor.start(binDir() + QStringLiteral("/velnor"), {});
    QVERIFY(velnor.waitForStarted());
    bool everSeen = false;
    while (velnor.state() == QProcess::Running && !velnor.waitForFinished(20))
        everSeen = everSeen || !visibleWindows(velnor.processId()).isEmpty();
    QVERIFY(!everSeen);
    QCOMPARE(velnor.exitCode(), 1);
    const QByteArray error = velnor.readAllStandardError();
    QVERIFY2(error.contains("Unhandled error in main: "), error.constData());
}

QTEST_GUILESS_MAIN(TestHost)
#include "tst_host.moc"
