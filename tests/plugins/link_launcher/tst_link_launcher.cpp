/*
 * Tests the application's LinkLauncher client against the registered link launcher plugin. init
 * builds a fresh TestEngine with only that plugin and a launcher on its messenger, and cleanup
 * destroys the launcher before the engine it was built on. Each test constructs its own StubOpener
 * before calling the launcher and reads back from it what was opened. canLaunch answers are
 * compared directly, and refused launches must throw a CloudException with code "invalid-url".
 * Because the opener records asynchronously, a refusal is proven by launching a later allowed
 * address and finding only that one recorded.
 */
#include "await_sync.h"

#include "stub_opener.h"
#include "test_engine.h"

#include "velnor/plugins/link_launcher.h"
#include "velnor/toolkit/cloud_exception.h"
#include "velnor/toolkit/link_launcher.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using velnor::toolkit::CloudException;
using velnor::toolkit::LinkLauncher;

// The application's launcher client against the real plugin, with the desktop's opener replaced by a
// script that records what it was asked to open.
class TestLinkLauncher final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void onlyWebAndMailAddressesCanBeLaunched_data();
    void onlyWebAndMailAddressesCanBeLaunched();
    void launchHandsTheAddressToTheOpener();
    void onlyAllowedAddressesReachTheOpener_data();
    void onlyAllowedAddressesReachTheOpener();
    void anyOtherAddressNeverReachesTheOpener();
    void withoutAnOpenerNothingCanBeLaunched();

private:
    std::unique_ptr<velnor::testing::TestEngine> m_engine;
    std::unique_ptr<LinkLauncher> m_launcher;
};

void TestLinkLauncher::init()
{
    m_engine = std::make_unique<velnor::testing::TestEngine>(
        std::initializer_list<velnor::testing::TestEngine::Registration>{
            {"LinkLauncherPlugin", &LinkLauncherPluginRegisterWithRegistrar}});
    m_launcher = std::make_unique<LinkLauncher>(m_engine->appMessenger());
}

void TestLinkLauncher::cleanup()
{
    // The launcher goes first because it was made from the engine's messenger, so it never
    // outlives the engine.
    m_launcher.reset();
    m_engine.reset();
}

void TestLinkLauncher::onlyWebAndMailAddressesCanBeLaunched_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("expected");

    QTest::newRow("https") << u"https://example.com/legals"_s << true;
    QTest::newRow("http") << u"http://example.com"_s << true;
    QTest::newRow("mail") << u"mailto:support@example.com"_s << true;
    QTest::newRow("a local file") << u"file:///etc/passwd"_s << false;
    QTest::newRow("script") << u"javascript:alert(1)"_s << false;
    QTest::newRow("another scheme") << u"ftp://example.com/file"_s << false;
    QTest::newRow("no scheme") << u"example.com"_s << false;
    // A web scheme alone is not enough: an address without a host is refused.
    QTest::newRow("no host") << u"https://"_s << false;
    // A string starting with dashes is expected to be refused.
    QTest::newRow("an option in disguise") << u"--help"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestLinkLauncher::onlyWebAndMailAddressesCanBeLaunched()
{
    QFETCH(QString, address);
    QFETCH(bool, expected);
    // The opener is present but unused, so each answer depends on the address alone.
    // withoutAnOpenerNothingCanBeLaunched shows canLaunch turns false when there is no opener.
    StubOpener opener;
    QCOMPARE(awaitSync(m_launcher->canLaunch(address)), expected);
}

void TestLinkLauncher::launchHandsTheAddressToTheOpener()
{
    StubOpener opener;
    QVERIFY(awaitSync(m_launcher->launch(u"https://example.com/legals"_s)));
    // QTRY polls because the opener's record can come after launch has already returned true.
    QTRY_COMPARE(opener.opened(), QStringList{u"https://example.com/legals"_s});
    QVERIFY(awaitSync(m_launcher->launch(u"mailto:support@example.com"_s)));
    // The second launch appends to the list, so this also checks order and that the first entry is
    // kept.
    QTRY_COMPARE(opener.opened(),
                 (QStringList{u"https://example.com/legals"_s, u"mailto:support@example.com"_s}));
}

// Each address either reaches the opener as one argument, as given (its scheme in lower case), or is
// refused by both calls and never reaches it.
void TestLinkLauncher::onlyAllowedAddressesReachTheOpener_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("opened"); // empty when refused

    QTest::newRow("a scheme that starts like http") << u"httpx://example.com/"_s << QString();
    QTest::newRow("http with a suffix") << u"http-foo://example.com/"_s << QString();
    QTest::newRow("https with a suffix") << u"https+x://example.com/"_s << QString();
    QTest::newRow("http inside a scheme") << u"xhttp://example.com/"_s << QString();
    QTest::newRow("a scheme that starts like mailto") << u"mailtox:support@example.com"_s << QString();
    QTest::newRow("http without a host") << u"http:///legals"_s << QString();
    QTest::newRow("https with a path for a host") << u"https:example.com/legals"_s << QString();
    QTest::newRow("mail to nobody") << u"mailto:"_s << QString();
    QTest::newRow("script") << u"JavaScript:alert(1)"_s << QString();
    QTest::newRow("file") << u"file:///home"_s << QString();
    QTest::newRow("data") << u"data:text/html,<b>hi</b>"_s << QString();
    QTest::newRow("starts with a dash") << u"-https://example.com/"_s << QString();
    QTest::newRow("an option") << u"--version"_s << QString();

    const QString page = u"https://example.com/legals?lang=en&a=b#top"_s;
    QTest::newRow("https with query and fragment") << page << page;
    QTest::newRow("upper-case scheme") << u"HTTPS://example.com/legals"_s << u"https://example.com/legals"_s;
    QTest::newRow("mixed-case http") << u"Http://example.com/"_s << u"http://example.com/"_s;
    QTest::newRow("upper-case mailto") << u"MAILTO:support@example.com"_s << u"mailto:support@example.com"_s;
    QTest::newRow("an encoded space") << u"https://example.com/a%20b?subject=Hi%20there"_s
                                      << u"https://example.com/a%20b?subject=Hi%20there"_s;
}

void TestLinkLauncher::onlyAllowedAddressesReachTheOpener()
{
    QFETCH(QString, address);
    QFETCH(QString, opened);
    // An empty expected string marks a refused row. Allowed rows always give the non-empty address
    // the opener must receive.
    const bool allowed = !opened.isEmpty();
    StubOpener opener;
    QCOMPARE(awaitSync(m_launcher->canLaunch(address)), allowed);
    if (allowed) {
        QVERIFY(awaitSync(m_launcher->launch(address)));
        QTRY_VERIFY(!opener.opened().isEmpty());
        QCOMPARE(opener.opened(), QStringList{opened});
        return;
    }
    // A refused address must throw rather than return. Any returned result ends the row with
    // "launched".
    try {
        awaitSync(m_launcher->launch(address));
        QFAIL("launched");
    } catch (const CloudException &error) {
        QCOMPARE(error.code(), u"invalid-url"_s);
    }
    // Had it been started, it would have been recorded before this later one.
    const QString later = u"https://example.com/later"_s;
    QVERIFY(awaitSync(m_launcher->launch(later)));
    QTRY_VERIFY(!opener.opened().isEmpty());
    QCOMPARE(opener.opened(), QStringList{later});
}

void TestLinkLauncher::anyOtherAddressNeverReachesTheOpener()
{
    StubOpener opener;
    // A file address, an option and a bare program path, each of which must throw invalid-url.
    for (const QString &address : {u"file:///etc/passwd"_s, u"--help"_s, u"/usr/bin/xterm"_s}) {
        try {
            awaitSync(m_launcher->launch(address));
            QFAIL(qPrintable(u"launched "_s + address));
        } catch (const CloudException &error) {
            QCOMPARE(error.code(), u"invalid-url"_s);
        }
    }
    // Had any of them been started, it would have been recorded before this later one.
    QVERIFY(awaitSync(m_launcher->launch(u"https://example.com"_s)));
    QTRY_VERIFY(!opener.opened().isEmpty());
    QCOMPARE(opener.opened(), QStringList{u"https://example.com"_s});
}

void TestLinkLauncher::withoutAnOpenerNothingCanBeLaunched()
{
    // In NoOpener mode both calls are expected to return false rather than throw, unlike refused
    // addresses.
    StubOpener none(StubOpener::Mode::NoOpener);
    QVERIFY(!awaitSync(m_launcher->canLaunch(u"https://example.com"_s)));
    QVERIFY(!awaitSync(m_launcher->launch(u"https://example.com"_s)));
}

QTEST_MAIN(TestLinkLauncher)
#include "tst_link_launcher.moc"
