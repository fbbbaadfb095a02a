/*
 * Runs the real application library inside a real engine and records, on the host side, every call
 * it makes on the cloud-core and notification channels at start-up. Each data row sets whether the
 * cloud initialisation fails and whether notifications are allowed. It also lists the method names
 * expected in order and whether the application should end the run itself with an exit code. Both
 * handlers append to one shared list, so the test checks the order across the two channels. After
 * start-up the test checks the keys of the initialisation options, whether a root was built, and
 * the fields of the first notification channel.
 */
#include "ui_engine.h"
#include "velnor/engine/engine_view_controller.h"
#include "velnor/engine/method_channel.h"

#include <QCborArray>
#include <QCborMap>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

using namespace velnor::engine;

// The real application library's entry point, run by a real engine, with the host's side of the
// two channels it uses at start-up recorded.
class TestMain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stepsRunInOrder_data();
    void stepsRunInOrder();
};

void TestMain::stepsRunInOrder_data()
{
    QTest::addColumn<bool>("cloudFails");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("exitCode"); // 0: the run goes on
    const QString init = QStringLiteral("initializeApp");
    const QString notify = QStringLiteral("initialize");
    const QString query = QStringLiteral("isNotificationAllowed");
    const QString ask = QStringLiteral("requestPermission");
    // Cloud succeeds and permission is refused, so start-up makes all four calls, the last being
    // the permission request.
    QTest::newRow("not allowed: asks for permission")
        << false << false << QStringList{init, notify, query, ask} << 0;
    QTest::newRow("allowed: does not ask") << false << true << QStringList{init, notify, query} << 0;
    // The error reply to initializeApp stops start-up before the notification channel is touched,
    // and the application ends the event loop with 1.
    QTest::newRow("cloud fails: stops there") << true << false << QStringList{init} << 1;
}

void TestMain::stepsRunInOrder()
{
    QFETCH(bool, cloudFails);
    QFETCH(bool, allowed);
    QFETCH(QStringList, expected);
    QFETCH(int, exitCode);

    // The project comes from the data folder, but its library is swapped for the built app.so, so
    // the code under test is the real application entry point.
    EngineProject project = EngineProject::fromDataFolder(L"data");
    project.app_library_file =
        (qEnvironmentVariable("VELNOR_BIN_DIR") + QStringLiteral("/data/app.so")).toStdWString();
    EngineViewController controller(900, 600, project);
    QVERIFY(controller.view());
    // Children of this widget appear only once the application has built its root, which the
    // checks below use as the sign that start-up got through.
    auto *root = static_cast<QWidget *>(controller.view()->windowHandle());

    // These are declared before the channels, so they outlive the channels whose handlers capture
    // them by reference.
    QStringList calls;
    QCborMap options;
    QCborMap channel;
    MethodChannel core(controller.engine()->messenger(), QStringLiteral("CloudCoreChannel"));
    // Each call is recorded before it is answered, so even the failing initialisation shows up in
    // the list. Its arguments are kept for the key check.
    core.setMethodCallHandler([&](const MethodCall &call, MethodResult result) {
        calls.append(call.method);
        options = call.arguments.toMap();
        if (cloudFails)
            result.error(QStringLiteral("unavailable"), QStringLiteral("The cloud cannot be reached."));
        else
            result.success(true);
    });
    MethodChannel notifications(controller.engine()->messenger(), QStringLiteral("NotificationChannel"));
    notifications.setMethodCallHandler([&](const MethodCall &call, MethodResult result) {
        calls.append(call.method);
        if (call.method == QLatin1String("initialize"))
            channel = call.arguments.toMap().value(QStringLiteral("channels")).toArray().first().toMap();
        // Only the permission query gets the row's answer; every other notification call is
        // answered true.
        result.success(call.method == QLatin1String("isNotificationAllowed") ? allowed : true);
    });

    if (exitCode != 0) {
        // The application ends the run itself when its start-up fails; the timer only bounds a hang.
        QEventLoop loop;
        // On a hang the loop ends with -1, which fails the comparison instead of blocking the
        // test.
        QTimer::singleShot(60000, &loop, [&] { loop.exit(-1); });
        QCOMPARE(loop.exec(), exitCode);
        QCOMPARE(calls, expected);
    } else {
        // A start-up that gets through ends by building the root; the permission request before it
        // is not awaited, so its call may come in just after.
        QTRY_VERIFY_WITH_TIMEOUT(!root->findChildren<QWidget *>().isEmpty(), 60000);
        // This is retried until it matches, because the unawaited permission request can arrive
        // after the root exists.
        QTRY_COMPARE(calls, expected);
    }
    const QStringList keys{QStringLiteral("apiKey"),        QStringLiteral("authDomain"),
                           QStringLiteral("databaseURL"),   QStringLiteral("projectId"),
                           QStringLiteral("storageBucket"), QStringLiteral("messagingSenderId"),
                           QStringLiteral("appId"),         QStringLiteral("measurementId")};
    QStringList given;
    // Both lists are sorted, so only the set of option keys is compared, not their order. The
    // failing row also sends its options, so this check holds in every row.
    for (const auto &key : options.keys())
        given.append(key.toString());
    given.sort();
    QStringList sortedKeys = keys;
    sortedKeys.sort();
    QCOMPARE(given, sortedKeys);

    // Only a start-up that got through builds a root.
    QCOMPARE(root->findChildren<QWidget *>().isEmpty(), cloudFails);
    // The channel map is filled only when initialize was called, which the failing row never
    // reaches.
    if (!cloudFails) {
        QCOMPARE(channel.value(QStringLiteral("channelKey")).toString(), QStringLiteral("basic_channel"));
        QCOMPARE(channel.value(QStringLiteral("channelName")).toString(),
                 QStringLiteral("Basic Notifications"));
        QCOMPARE(channel.value(QStringLiteral("channelDescription")).toString(),
                 QStringLiteral("Notification channel for basic tests"));
        QCOMPARE(channel.value(QStringLiteral("channelGroupKey")).toString(),
                 QStringLiteral("basic_channel_group"));
        QCOMPARE(channel.value(QStringLiteral("defaultColor")).toInteger(), qint64(0xFF9D50DD));
        QCOMPARE(channel.value(QStringLiteral("ledColor")).toInteger(), qint64(0xFFFFFFFF));
    }
}

QTEST_MAIN(TestMain)
#include "tst_main.moc"
