/*
 * Tests the engine's view controller and instance against the fixture app library. The fixture's
 * entry point reports its arguments on the "fixture" channel and schedules frames. The tests check
 * argument passing, one run of the next-frame callback, one registrar per plugin name, that
 * answers given after shutdown are dropped, and the error messages printed on load failures.
 * StderrCapture redirects descriptor 2 into a temporary file so the engine's printed messages can
 * be compared exactly. laterFrameRan waits for one more frame, so a test can show that nothing
 * further happened after it.
 */
#include "ui_engine.h"
#include "velnor/engine/engine_view_controller.h"
#include "velnor/engine/method_channel.h"

#include <QCborArray>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QTest>

#include <optional>

#include <unistd.h>

using namespace velnor::engine;

namespace {

// Captures what is written to standard error while it lives.
class StderrCapture
{
public:
    // stderr is flushed before the redirect so output already buffered is not written into the
    // file, and dup keeps the original descriptor so it can be put back.
    StderrCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = dup(2);
        dup2(m_file.handle(), 2);
    }
    // Puts stderr back if text() was never called.
    ~StderrCapture() { restore(); }
    // Restores first, which flushes everything written so far into the file before it is read;
    // later output is no longer captured.
    QByteArray text()
    {
        restore();
        QFile f(m_file.fileName());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private:
    void restore()
    {
        // A value of -1 means stderr is already restored, so text() followed by the destructor
        // restores only once.
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

std::wstring fixtureLibrary()
{
    // FIXTURE_APP_PATH is read as UTF-8 and widened because EngineProject holds paths as wide
    // strings.
    return QString::fromUtf8(FIXTURE_APP_PATH).toStdWString();
}

EngineProject fixtureProject(std::vector<std::string> arguments)
{
    // Keeps the default paths under "data" (checked in projectPathsInsideDataFolder) and overrides
    // only the library and the arguments.
    EngineProject project = EngineProject::fromDataFolder(L"data");
    project.app_library_file = fixtureLibrary();
    project.entry_point_arguments = std::move(arguments);
    return project;
}

// Asks the engine for one more frame and waits until it has run: whatever was due before it has
// happened by then.
bool laterFrameRan(UiEngineRef engine)
{
    // Set by the post-frame callback; qWaitFor polls the event loop and returns false if its
    // default timeout passes first.
    bool ran = false;
    UiEngineScheduleFrame(engine);
    UiEngineAddPostFrameCallback(
        engine, [](void *flag) { *static_cast<bool *>(flag) = true; }, &ran);
    return QTest::qWaitFor([&ran] { return ran; });
}

} // namespace

class TestEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entryPointGetsItsArguments_data();
    void entryPointGetsItsArguments();
    void nextFrameCallbackRunsOnce();
    void registrarsAreOnePerName();
    void answerAfterTheEngineIsGoneIsDropped_data();
    void answerAfterTheEngineIsGoneIsDropped();
    void missingLibraryFailsTheViewController_data();
    void missingLibraryFailsTheViewController();
    void registrarWithoutEngineSaysSo();
    void projectPathsInsideDataFolder();
};

void TestEngine::entryPointGetsItsArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList();
    QTest::newRow("ascii") << QStringList{QStringLiteral("a"), QStringLiteral("b c")};
    QTest::newRow("non-ascii") << QStringList{QStringLiteral("ünïcødé"), QStringLiteral("日本")};
    // The empty middle argument must still arrive in its slot, giving three entries and not two.
    QTest::newRow("empty argument keeps its place")
        << QStringList{QStringLiteral("a"), QString(), QStringLiteral("z")};
}

void TestEngine::entryPointGetsItsArguments()
{
    QFETCH(QStringList, arguments);
    // entry_point_arguments takes UTF-8 bytes; the fixture sends each argv entry back as bytes,
    // which are decoded as UTF-8 below.
    std::vector<std::string> utf8;
    for (const QString &a : arguments)
        utf8.push_back(a.toStdString());

    EngineViewController controller(800, 600, fixtureProject(utf8));
    QVERIFY(controller.view());
    QVERIFY(controller.engine() && controller.engine()->handle());

    QList<QStringList> received;
    // The handler is set after the controller already exists; QTRY_COMPARE keeps the event loop
    // running until the fixture's started message is handled.
    MethodChannel fixture(controller.engine()->messenger(), QStringLiteral("fixture"));
    fixture.setMethodCallHandler([&](const MethodCall &call, MethodResult result) {
        QStringList got;
        const QCborArray list = call.arguments.toArray();
        for (const QCborValue &v : list)
            got.append(QString::fromUtf8(v.toByteArray()));
        received.append(got);
        result.success();
    });
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.first(), arguments);
    // The fixture sends its message only once, so after a later frame the count must still be one.
    QVERIFY(laterFrameRan(controller.engine()->handle()));
    QCOMPARE(received.size(), 1);
}

void TestEngine::nextFrameCallbackRunsOnce()
{
    EngineViewController controller(800, 600, fixtureProject({}));
    QVERIFY(controller.engine());
    int runs = 0;
    // The fixture scheduled two frames before the first one ran; this callback must run for one
    // frame only, and a later frame must not run it again.
    controller.engine()->setNextFrameCallback([&] { ++runs; });
    QTRY_COMPARE(runs, 1);
    QVERIFY(laterFrameRan(controller.engine()->handle()));
    QCOMPARE(runs, 1);
}

void TestEngine::registrarsAreOnePerName()
{
    EngineViewController controller(800, 600, fixtureProject({}));
    EngineInstance *engine = controller.engine();
    QVERIFY(engine);
    UiPluginRegistrarRef a = engine->registrarForPlugin("APlugin");
    QVERIFY(a);
    // A repeated name returns the same registrar, a new name returns a different one, and each
    // registrar shares the engine's messenger.
    QCOMPARE(engine->registrarForPlugin("APlugin"), a);
    QVERIFY(engine->registrarForPlugin("BPlugin") != a);
    QCOMPARE(UiPluginRegistrarMessenger(a), engine->messenger());
    QVERIFY(UiPluginRegistrarView(a));
}

void TestEngine::answerAfterTheEngineIsGoneIsDropped_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("answered") << true;
    QTest::newRow("left unanswered") << false;
}

// A plugin's request still running when the engine shuts down (a network reply, say) answers into
// a messenger that is gone: nothing may reach it.
void TestEngine::answerAfterTheEngineIsGoneIsDropped()
{
    QFETCH(bool, answer);
    std::optional<MethodResult> kept;
    {
        // The controller is scoped so the engine is gone before the kept result is answered or
        // destroyed.
        EngineViewController controller(800, 600, fixtureProject({}));
        UiPluginRegistrarRef registrar = controller.engine()->registrarForPlugin("SlowPlugin");
        // Heap-allocated and deleted by the registrar's destroy callback, so the channel dies with
        // the engine; its handler catches the fixture's started message and keeps the result
        // without answering.
        auto *channel = new MethodChannel(UiPluginRegistrarMessenger(registrar), QStringLiteral("fixture"));
        channel->setMethodCallHandler([&](const MethodCall &, MethodResult result) { kept = result; });
        UiPluginRegistrarOnDestroy(
            registrar, [](void *data) { delete static_cast<MethodChannel *>(data); }, channel);
        QTRY_VERIFY(kept);
        QVERIFY(!kept->answered());
    }
    // In the answered row the reply is sent after shutdown; in the other row the result is never
    // answered and only destroyed.
    if (answer)
        kept->success(QCborValue(1));
    // Destroys the last copy of the result after the engine has gone.
    kept.reset();
}

void TestEngine::missingLibraryFailsTheViewController_data()
{
    QTest::addColumn<QString>("library");
    QTest::newRow("missing file") << QStringLiteral("/nonexistent/app.so");
    // A library file that exists but, as the row says, has no entry point.
    QTest::newRow("no entry point") << QString::fromUtf8(ENGINE_LIBRARY_PATH);
}

void TestEngine::missingLibraryFailsTheViewController()
{
    QFETCH(QString, library);
    EngineProject project = fixtureProject({});
    project.app_library_file = library.toStdWString();
    StderrCapture capture;
    EngineViewController controller(800, 600, project);
    // Read before the checks so stderr is restored before QTest prints anything.
    const QByteArray text = capture.text();
    QVERIFY(!controller.view());
    // Only the end is compared, because other lines may be printed before the final message.
    QVERIFY2(text.endsWith("Failed to create view controller.\n"), text.constData());
}

void TestEngine::registrarWithoutEngineSaysSo()
{
    EngineProject project = fixtureProject({});
    project.app_library_file = L"/nonexistent/app.so";
    // The first capture swallows the load failure message, so the second sees only the registrar
    // message; engine() is still non-null even though the view failed.
    StderrCapture quiet;
    EngineViewController controller(800, 600, project);
    (void)quiet.text();
    StderrCapture capture;
    QVERIFY(!controller.engine()->registrarForPlugin("APlugin"));
    QCOMPARE(capture.text(),
             QByteArray("Cannot get plugin registrar on an engine that isn't running; call Run first.\n"));
}

void TestEngine::projectPathsInsideDataFolder()
{
    // Paths stay relative and are joined to the folder exactly as it was given.
    const EngineProject project = EngineProject::fromDataFolder(L"data");
    QCOMPARE(QString::fromStdWString(project.app_library_file), QStringLiteral("data/app.so"));
    QCOMPARE(QString::fromStdWString(project.icu_data_file), QStringLiteral("data/icudtl.dat"));
    QVERIFY(QString::fromStdWString(project.asset_folder).startsWith(QStringLiteral("data/")));
    QVERIFY(project.entry_point_name.empty());
}

QTEST_MAIN(TestEngine)
#include "tst_engine.moc"
