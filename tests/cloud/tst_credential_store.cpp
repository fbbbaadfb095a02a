#include "await_sync.h"
#include "console_capture.h"

#include "velnor/cloud/credential_store.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using velnor::cloud::CredentialStore;

// On a display without a session bus (a bare X session, a remote shell): the store must not make
// D-Bus auto-launch a bus and a keyring daemon that stay behind.
class TestCredentialStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noSessionBusLaunchesNothingAndSaysSoOnce();
};

void TestCredentialStore::noSessionBusLaunchesNothingAndSaysSoOnce()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X display, where D-Bus would auto-launch a bus (run through scripts/with-xvfb)");
    QTemporaryDir home;
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());

    CredentialStore store(u"velnor-test"_s);
    ConsoleCapture errors(stderr);
    QVERIFY(!awaitSync(store.read(u"refresh-token"_s)).has_value());
    QVERIFY(!awaitSync(store.write(u"refresh-token"_s, "secret")));
    awaitSync(store.remove(u"refresh-token"_s));
    QVERIFY(!awaitSync(store.read(u"refresh-token"_s)).has_value());
    const QStringList said = errors.lines().filter(u"not kept"_s);
    QCOMPARE(said.size(), 1);
    // An auto-launched bus announces itself on the display's root window.
    QProcess xprop;
    xprop.start(u"xprop"_s, {u"-root"_s, u"_DBUS_SESSION_BUS_ADDRESS"_s});
    QVERIFY(xprop.waitForFinished(5000));
    const QByteArray root = xprop.readAllStandardOutput();
    QVERIFY2(!root.contains('='), root.constData());
}

QTEST_GUILESS_MAIN(TestCredentialStore)
#include "tst_credential_store.moc"
