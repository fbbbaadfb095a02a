/*
 * Starts the Authentication emulator from a pinned firebase-tools install as a child process, then
 * drives the cloud client against it over HTTP and checks its users and error codes. initTestCase
 * writes a firebase.json with fresh ports into a temporary directory and starts the emulator
 * there. It waits for the ready line, retrying up to three times, and stores the auth host in
 * m_host, which makeApp reads to build each test's client. Each test builds its own App and uses
 * addresses made unique per call, so rows do not share accounts. cleanupTestCase stops the
 * emulator if it is still running.
 */
#include "await_sync.h"
#include "missing_tool.h"

#include <velnor/cloud/app.h>
#include <velnor/cloud/error.h>
#include <velnor/cloud/http_transport.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <array>

using namespace Qt::StringLiterals;
using velnor::cloud::Error;

namespace {

// Part of the install path checked in initTestCase: the tool is expected under
// third_party/firebase-tools/<version>/node_modules/.bin.
const QString firebaseToolsVersion = u"13.35.1"_s;
// Valid password for the accounts the tests create as setup; failure rows pass their own where the
// password itself is under test.
const QString password = u"Secret#123"_s;

// Three different free ports, held together while they are chosen so that none repeats.
std::array<quint16, 3> freePorts()
{
    // Each server listens on a port the system picks (0); keeping all three open until return
    // stops the same port being handed out twice. They close when the array goes away, so others
    // can still take a port before the emulator binds it.
    std::array<QTcpServer, 3> probes;
    std::array<quint16, 3> ports{};
    for (std::size_t i = 0; i < probes.size(); ++i) {
        probes[i].listen(QHostAddress::LocalHost, 0);
        ports[i] = probes[i].serverPort();
    }
    return ports;
}

QString uniqueEmail(const QString &tag)
{
    // Appends the first 10 hex digits of a new UUID, e.g. tag "emu" gives emu.<10 hex
    // digits>@example.com.
    return tag + u'.' + QUuid::createUuid().toString(QUuid::Id128).left(10) + u"@example.com"_s;
}

} // namespace

// The client against the official Authentication emulator: the same codes and fields as against
// the local service.
class TestCloudEmulator final : public QObject
{
    Q_OBJECT

private:
    // Working directory and HOME for the emulator; it holds firebase.json and the tool's own
    // settings.
    QTemporaryDir m_dir;
    QProcess m_emulator;
    // host:port of the auth emulator, set only after the ready line was seen; makeApp passes it as
    // the auth host and an empty Firestore host.
    QString m_host;

    // Fresh client per test with a fake key and the same demo- project id the emulator is started
    // with, talking through a real HttpTransport.
    std::unique_ptr<velnor::cloud::App> makeApp()
    {
        velnor::cloud::Options options;
        options.apiKey = u"fake-api-key"_s;
        options.projectId = u"demo-velnor"_s;
        return std::make_unique<velnor::cloud::App>(options,
                                                    velnor::cloud::Endpoints::emulators(options, m_host, {}),
                                                    std::make_shared<velnor::cloud::HttpTransport>());
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString firebase = qEnvironmentVariable("VELNOR_SOURCE_DIR") +
                                 u"/third_party/firebase-tools/"_s + firebaseToolsVersion +
                                 u"/node_modules/.bin/firebase"_s;
        if (!QFile::exists(firebase))
            VELNOR_SKIP_MISSING_TOOL(
                "firebase-tools is not installed (scripts/bootstrap installs it into third_party/)");
        // Other tests take ports at the same time: a port taken between the choice and the
        // emulator's start fails that start, so it is tried again on new ports.
        QByteArray out;
        quint16 port = 0;
        // Stops after three attempts or as soon as the ready line has been read; out keeps the
        // last attempt's output for the skip message.
        for (int attempt = 0; attempt < 3 && !out.contains("All emulators ready"); ++attempt) {
            const auto ports = freePorts();
            port = ports[0];
            // ports[0] is the auth port the client uses; the hub and logging get the other two,
            // and the UI is switched off.
            const QString config =
                uR"({"emulators":{"auth":{"host":"127.0.0.1","port":%1},"hub":{"host":"127.0.0.1","port":%2},)"
                uR"("logging":{"host":"127.0.0.1","port":%3},"ui":{"enabled":false}}})"_s.arg(ports[0])
                    .arg(ports[1])
                    .arg(ports[2]);
            QFile file(m_dir.filePath(u"firebase.json"_s));
            // Truncate so a retry replaces the previous attempt's config.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(config.toUtf8());
            file.close();

            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"HOME"_s, m_dir.path()); // the tool keeps its own settings under HOME
            m_emulator.setProcessEnvironment(env);
            m_emulator.setWorkingDirectory(m_dir.path());
            m_emulator.setProcessChannelMode(QProcess::MergedChannels);
            m_emulator.start(
                firebase, {u"emulators:start"_s, u"--only"_s, u"auth"_s, u"--project"_s, u"demo-velnor"_s});
            // A process that cannot start at all is not a port clash, so the whole case is skipped
            // instead of retried.
            if (!m_emulator.waitForStarted(20000))
                VELNOR_SKIP_MISSING_TOOL("the Authentication emulator could not be started");
            out.clear();
            // Reads until the ready line appears; a 60 s silence or the process exiting ends the
            // loop without it.
            while (!out.contains("All emulators ready") && m_emulator.waitForReadyRead(60000))
                out += m_emulator.readAll();
            // A process still running but not ready is killed so the next attempt can reuse
            // m_emulator.
            if (!out.contains("All emulators ready") && m_emulator.state() != QProcess::NotRunning) {
                m_emulator.kill();
                m_emulator.waitForFinished(15000);
            }
        }
        if (!out.contains("All emulators ready"))
            VELNOR_SKIP_MISSING_TOOL(u"the Authentication emulator did not come up: "_s +
                                     QString::fromUtf8(out.right(400)));
        // port holds the auth port of the attempt that came up.
        m_host = u"127.0.0.1:%1"_s.arg(port);
    }

    void cleanupTestCase()
    {
        // Nothing to stop when setup skipped before a start or the emulator has exited.
        if (m_emulator.state() == QProcess::NotRunning)
            return;
        // Asks the tool to shut down and kills it only if it has not exited after 15 s.
        m_emulator.terminate();
        if (!m_emulator.waitForFinished(15000))
            m_emulator.kill();
    }

    void signUpSignInAndRefresh()
    {
        auto app = makeApp();
        const QString email = uniqueEmail(u"emu"_s);
        const auto created = awaitSync(app->auth().signUp(email, password));
        QVERIFY(!created.uid.isEmpty());
        // The returned address is expected in lower case.
        QCOMPARE(created.email, email.toLower());
        awaitSync(app->auth().signOut());
        // With no current user left, the signIn below cannot pass on a cached session.
        QVERIFY(!app->auth().currentUser());
        const auto user = awaitSync(app->auth().signIn(email, password));
        // signIn must return the same user record that signUp did.
        QCOMPARE(user, created);

        // A token near its end is refreshed through the secure-token endpoint, form-encoded.
        const QString before = awaitSync(app->auth().idToken());
        // Moving the client's clock an hour ahead makes the cached token look near its end, so
        // idToken must fetch a new one.
        const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(3600);
        app->auth().setClock([later] { return later; });
        QTest::qWait(1100); // a new token differs only by its issue time, in seconds
        const QString after = awaitSync(app->auth().idToken());
        QVERIFY(!after.isEmpty());
        QVERIFY(after != before);
        // After the refresh the session must still load the same user.
        QCOMPARE(awaitSync(app->auth().reload()), created);
    }

    void failuresCarryTheSameCodes_data()
    {
        // The placeholders {existing} and {fresh} are replaced by the test with a unique address;
        // an existing one is signed up first.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");
        QTest::newRow("wrong password")
            << u"signIn"_s << u"{existing}"_s << u"Wrong#999"_s << u"wrong-password"_s;
        QTest::newRow("unknown address")
            << u"signIn"_s << u"nobody.here@example.com"_s << password << u"user-not-found"_s;
        QTest::newRow("existing address")
            << u"signUp"_s << u"{existing}"_s << password << u"email-already-in-use"_s;
        QTest::newRow("weak password") << u"signUp"_s << u"{fresh}"_s << u"12345"_s << u"weak-password"_s;
        QTest::newRow("badly formed address")
            << u"signUp"_s << u"not-an-address"_s << password << u"invalid-email"_s;
        // An empty password on sign-in must fail as missing-password rather than wrong-password.
        QTest::newRow("empty password")
            << u"signIn"_s << u"{existing}"_s << QString() << u"missing-password"_s;
    }

    void failuresCarryTheSameCodes()
    {
        QFETCH(QString, action);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, code);
        auto app = makeApp();
        if (email == u"{existing}"_s) {
            email = uniqueEmail(u"existing"_s);
            // ::password is the file-scope password, since the fetched column named password hides
            // it here.
            awaitSync(app->auth().signUp(email, ::password));
            awaitSync(app->auth().signOut());
        } else if (email == u"{fresh}"_s) {
            email = uniqueEmail(u"fresh"_s);
        }
        try {
            if (action == u"signIn"_s)
                awaitSync(app->auth().signIn(email, password));
            else
                awaitSync(app->auth().signUp(email, password));
            // Reaching this line means no Error was thrown.
            QFAIL("the request succeeded");
        } catch (const Error &error) {
            QCOMPARE(error.code(), code);
            QVERIFY(!error.message().isEmpty());
        }
        // A failed request must leave no signed-in user; the setup account was signed out before
        // it.
        QVERIFY(!app->auth().currentUser());
    }
};

QTEST_GUILESS_MAIN(TestCloudEmulator)
#include "tst_cloud_emulator.moc"
