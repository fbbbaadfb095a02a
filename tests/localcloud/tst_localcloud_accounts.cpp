#include "cloud_caller.h"
#include "full_disk.h"

#include "accounts.h"
#include "clock.h"
#include "database.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;
using velnor::localcloud::Service;
using velnor::localcloud::detail::Clock;

class tst_LocalcloudAccounts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void signUpAnswersASession();
    void signUpErrors_data();
    void signUpErrors();
    void signIn_data();
    void signIn();
    void repeatedFailuresLockTheAddress();
    void expiredTokenIsRefusedAndRefreshIssuesANewOne();
    void refreshErrors_data();
    void refreshErrors();
    void foreignOrTamperedTokensAreRefused();
    void secretsAreNotStoredInTheClear();
    void onlyTheNewestRefreshTokensStay();
    void failedSignInsOfThePastAreForgotten();
    void storeIsPrivateToItsOwner();
    void fullDiskStoresNothingHalfDone_data();
    void fullDiskStoresNothingHalfDone();

private:
    QJsonObject credentials(const QString &email, const QString &password) const
    {
        return {{u"email"_s, email}, {u"password"_s, password}, {u"returnSecureToken"_s, true}};
    }
    // Built by hand because the refresh endpoint takes a form-encoded body, while
    // CloudCaller::call sends its body without a Content-Type header. No Authorization header is
    // sent: the refresh token in the form identifies the session.
    CloudReply refresh(const QByteArray &form)
    {
        velnor::localcloud::Request request;
        request.method = "POST";
        request.path = "/securetoken.googleapis.com/v1/token";
        request.headers.append(
            {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded")});
        request.body = form;
        const auto response = m_service->handle(request);
        return {response.status, QJsonDocument::fromJson(response.body)};
    }

    // Declared first, so the FullDisk is constructed before the service opens its database and
    // destroyed last. Every store file therefore goes through the wrapper, and the service closes
    // its files before the wrapper is unregistered.
    FullDisk m_disk; // before the service opens its files
    QTemporaryDir m_dir;
    std::unique_ptr<Service> m_service;
    std::unique_ptr<CloudCaller> m_cloud;
};

void tst_LocalcloudAccounts::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_service = std::make_unique<Service>(m_dir.path());
    QVERIFY2(m_service->isOpen(), qPrintable(m_service->errorString()));
    m_cloud = std::make_unique<CloudCaller>(*m_service);
    // signIn, foreignOrTamperedTokensAreRefused, secretsAreNotStoredInTheClear and
    // fullDiskStoresNothingHalfDone all expect this account to exist with password secret-1.
    QCOMPARE(m_cloud->auth("signUp", credentials(u"taken@example.com"_s, u"secret-1"_s)).status, 200);
}

void tst_LocalcloudAccounts::cleanup()
{
    // Without this reset, a test that moves the clock ahead would leave the following tests with
    // expired tokens or lapsed lockouts. Freeing the disk also covers a full-disk test that
    // returned early from a failed check.
    Clock::setOffsetSecondsForTesting(0);
    m_disk.free();
}

void tst_LocalcloudAccounts::signUpAnswersASession()
{
    // Leading spaces and mixed case go in; the reply must show the address trimmed and lowercased.
    const CloudReply reply =
        m_cloud->auth("signUp", credentials(u"  New.Student@Example.COM"_s, u"abcdef"_s));
    QCOMPARE(reply.status, 200);
    const QJsonObject o = reply.object();
    QCOMPARE(o.value(u"kind").toString(), u"identitytoolkit#SignupNewUserResponse"_s);
    QCOMPARE(o.value(u"email").toString(), u"new.student@example.com"_s);
    QCOMPARE(o.value(u"expiresIn").toString(), u"3600"_s);
    QVERIFY(!o.value(u"localId").toString().isEmpty());
    QVERIFY(!o.value(u"refreshToken").toString().isEmpty());
    // Two dots means three dot-separated parts in the ID token.
    QCOMPARE(o.value(u"idToken").toString().count(u'.'), 2);

    // The new ID token must work at once: lookup returns the same localId and the normalized
    // address.
    const CloudReply lookup = m_cloud->auth("lookup", {{u"idToken"_s, o.value(u"idToken")}});
    QCOMPARE(lookup.status, 200);
    const QJsonObject user = lookup.object().value(u"users").toArray().at(0).toObject();
    QCOMPARE(user.value(u"localId"), o.value(u"localId"));
    QCOMPARE(user.value(u"email").toString(), u"new.student@example.com"_s);
}

void tst_LocalcloudAccounts::signUpErrors_data()
{
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("message");
    // Differs from the existing account only in letter case, so address matching ignores case and
    // this counts as a duplicate.
    QTest::newRow("existing address, other case")
        << credentials(u"Taken@Example.com"_s, u"another1"_s) << u"EMAIL_EXISTS"_s;
    QTest::newRow("no address") << QJsonObject{{u"password"_s, u"secret-1"_s}} << u"MISSING_EMAIL"_s;
    QTest::newRow("not an address") << credentials(u"nobody.example.com"_s, u"secret-1"_s)
                                    << u"INVALID_EMAIL"_s;
    QTest::newRow("two @") << credentials(u"a@b@example.com"_s, u"secret-1"_s) << u"INVALID_EMAIL"_s;
    // Look-alikes of other students' addresses never become accounts.
    QTest::newRow("long s") << credentials(u"\u017Fam@school.edu"_s, u"secret-1"_s) << u"INVALID_EMAIL"_s;
    // A character outside ASCII that lowercases to an ASCII letter must be refused, not folded
    // into an address that already exists.
    QTest::newRow("Kelvin sign") << credentials(u"\u212Aim@school.edu"_s, u"secret-1"_s)
                                 << u"INVALID_EMAIL"_s;
    QTest::newRow("space inside") << credentials(u"a b@school.edu"_s, u"secret-1"_s) << u"INVALID_EMAIL"_s;
    QTest::newRow("empty domain label")
        << credentials(u"ab@school..edu"_s, u"secret-1"_s) << u"INVALID_EMAIL"_s;
    QTest::newRow("leading dot") << credentials(u".ab@school.edu"_s, u"secret-1"_s) << u"INVALID_EMAIL"_s;
    QTest::newRow("no password") << credentials(u"fresh@example.com"_s, QString()) << u"MISSING_PASSWORD"_s;
    // Five characters is one below the six-character minimum named in the message.
    QTest::newRow("five characters") << credentials(u"fresh@example.com"_s, u"abcde"_s)
                                     << u"WEAK_PASSWORD : Password should be at least 6 characters"_s;
}

void tst_LocalcloudAccounts::signUpErrors()
{
    QFETCH(QJsonObject, body);
    QFETCH(QString, message);
    const CloudReply reply = m_cloud->auth("signUp", body);
    // Both the top-level error and the first entry of its errors array carry the same message,
    // with domain "global" and reason "invalid", for every row.
    QCOMPARE(reply.status, 400);
    const QJsonObject error = reply.object().value(u"error").toObject();
    QCOMPARE(error.value(u"code").toInt(), 400);
    QCOMPARE(error.value(u"message").toString(), message);
    const QJsonObject detail = error.value(u"errors").toArray().at(0).toObject();
    QCOMPARE(detail.value(u"message").toString(), message);
    QCOMPARE(detail.value(u"domain").toString(), u"global"_s);
    QCOMPARE(detail.value(u"reason").toString(), u"invalid"_s);
}

void tst_LocalcloudAccounts::signIn_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message"); // empty: success
    QTest::newRow("right password") << u"taken@example.com"_s << u"secret-1"_s << QString();
    // Sign-in ignores the case of the address; the reply gives back the stored lowercase form.
    QTest::newRow("address in capitals") << u"TAKEN@example.com"_s << u"secret-1"_s << QString();
    QTest::newRow("wrong password") << u"taken@example.com"_s << u"secret-2"_s << u"INVALID_PASSWORD"_s;
    // Only the address is case-folded; the password must match exactly.
    QTest::newRow("password case matters")
        << u"taken@example.com"_s << u"SECRET-1"_s << u"INVALID_PASSWORD"_s;
    QTest::newRow("unknown address") << u"ghost@example.com"_s << u"secret-1"_s << u"EMAIL_NOT_FOUND"_s;
    QTest::newRow("no password") << u"taken@example.com"_s << QString() << u"MISSING_PASSWORD"_s;
}

void tst_LocalcloudAccounts::signIn()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, message);
    const CloudReply reply = m_cloud->auth("signInWithPassword", credentials(email, password));
    if (message.isEmpty()) {
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.object().value(u"registered").toBool(), true);
        QCOMPARE(reply.object().value(u"email").toString(), u"taken@example.com"_s);
        QCOMPARE(reply.object().value(u"kind").toString(), u"identitytoolkit#VerifyPasswordResponse"_s);
    } else {
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.errorMessage(), message);
    }
}

void tst_LocalcloudAccounts::repeatedFailuresLockTheAddress()
{
    QCOMPARE(m_cloud->auth("signUp", credentials(u"locked@example.com"_s, u"right-1"_s)).status, 200);
    QCOMPARE(m_cloud->auth("signUp", credentials(u"bystander@example.com"_s, u"right-1"_s)).status, 200);
    // Each of the five wrong attempts is still answered INVALID_PASSWORD; the lock shows only on
    // the next attempt.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(m_cloud->auth("signInWithPassword", credentials(u"locked@example.com"_s, u"wrong"_s))
                     .errorMessage(),
                 u"INVALID_PASSWORD"_s);
    // Locked now, even with the right password; other addresses are not affected.
    QCOMPARE(m_cloud->auth("signInWithPassword", credentials(u"LOCKED@example.com"_s, u"right-1"_s))
                 .errorMessage(),
             u"TOO_MANY_ATTEMPTS_TRY_LATER"_s);
    QCOMPARE(
        m_cloud->auth("signInWithPassword", credentials(u"bystander@example.com"_s, u"right-1"_s)).status,
        200);

    // Moving the clock 660 seconds ahead lifts the lock, so the right password is accepted again.
    Clock::setOffsetSecondsForTesting(11 * 60);
    QCOMPARE(m_cloud->auth("signInWithPassword", credentials(u"locked@example.com"_s, u"right-1"_s)).status,
             200);
}

void tst_LocalcloudAccounts::expiredTokenIsRefusedAndRefreshIssuesANewOne()
{
    const CloudReply session = m_cloud->auth("signUp", credentials(u"expiring@example.com"_s, u"secret-1"_s));
    const QString idToken = session.object().value(u"idToken").toString();
    const QByteArray profile = CloudCaller::documents() + "/users/expiring@example.com";
    // 404 means the token was accepted and the profile simply does not exist; this sets up the 403
    // that follows once the token has expired.
    QCOMPARE(m_cloud->call("GET", profile, {}, idToken).status, 404);

    // 3601 is one second past the 3600-second lifetime that the reply's expiresIn gave.
    Clock::setOffsetSecondsForTesting(3601);
    QCOMPARE(m_cloud->call("GET", profile, {}, idToken).status, 403);
    QCOMPARE(m_cloud->auth("lookup", {{u"idToken"_s, idToken}}).errorMessage(), u"TOKEN_EXPIRED"_s);

    const QByteArray refreshToken = session.object().value(u"refreshToken").toString().toLatin1();
    const CloudReply renewed = refresh("grant_type=refresh_token&refresh_token=" + refreshToken);
    QCOMPARE(renewed.status, 200);
    const QJsonObject o = renewed.object();
    QCOMPARE(o.value(u"token_type").toString(), u"Bearer"_s);
    QCOMPARE(o.value(u"expires_in").toString(), u"3600"_s);
    // Refreshing hands back the same refresh token; only the ID token is new.
    QCOMPARE(o.value(u"refresh_token").toString().toLatin1(), refreshToken);
    QCOMPARE(o.value(u"user_id"), session.object().value(u"localId"));
    QCOMPARE(o.value(u"access_token"), o.value(u"id_token"));
    QVERIFY(!o.value(u"project_id").toString().isEmpty());
    // The renewed ID token passes even though the clock is still offset by 3601 seconds, since its
    // lifetime starts from the shifted time.
    QCOMPARE(m_cloud->call("GET", profile, {}, o.value(u"id_token").toString()).status, 404);
}

void tst_LocalcloudAccounts::refreshErrors_data()
{
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown token") << QByteArray("grant_type=refresh_token&refresh_token=AAAA")
                                   << u"INVALID_REFRESH_TOKEN"_s;
    QTest::newRow("no token") << QByteArray("grant_type=refresh_token") << u"MISSING_REFRESH_TOKEN"_s;
    // A token is present but the grant type is wrong, so the grant type is rejected first.
    QTest::newRow("other grant") << QByteArray("grant_type=password&refresh_token=AAAA")
                                 << u"INVALID_GRANT_TYPE"_s;
    QTest::newRow("no grant") << QByteArray("refresh_token=AAAA") << u"MISSING_GRANT_TYPE"_s;
}

void tst_LocalcloudAccounts::refreshErrors()
{
    QFETCH(QByteArray, form);
    QFETCH(QString, message);
    const CloudReply reply = refresh(form);
    QCOMPARE(reply.status, 400);
    QCOMPARE(reply.errorMessage(), message);
}

void tst_LocalcloudAccounts::foreignOrTamperedTokensAreRefused()
{
    QTemporaryDir otherDir;
    // A second store in its own folder, where the same address and password produce a token of its
    // own.
    Service other(otherDir.path());
    QVERIFY(other.isOpen());
    // Same account on another store: its token must not open this one.
    const QString foreign = CloudCaller(other).tokenFor(u"taken@example.com"_s);
    QVERIFY(!foreign.isEmpty());
    const QString own = m_cloud->tokenFor(u"taken@example.com"_s);
    QString tampered = own;
    // Switches the second-to-last character between 'A' and 'B', so the signature decodes to
    // different bytes.
    tampered[tampered.size() - 2] = tampered.at(tampered.size() - 2) == u'A' ? u'B' : u'A';
    // The signature's last character carries two unused bits: flipping one decodes to the same bytes.
    const QString alphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"_s;
    QString unusedBits = own;
    // XOR 1 on the alphabet index swaps neighbours; for example, '0' (index 52) becomes '1' (index
    // 53). The store must still refuse this token, even though its signature decodes to the same
    // bytes.
    unusedBits.back() = alphabet.at(alphabet.indexOf(own.back()) ^ 1);

    const QByteArray ownProfile = CloudCaller::documents() + "/users/taken@example.com";
    // All four tokens, including one that is not even token-shaped, must get 403 on documents and
    // INVALID_ID_TOKEN on lookup.
    for (const QString &token : {foreign, tampered, unusedBits, u"not-a-token"_s}) {
        QCOMPARE(m_cloud->call("GET", ownProfile, {}, token).status, 403);
        QCOMPARE(m_cloud->auth("lookup", {{u"idToken"_s, token}}).errorMessage(), u"INVALID_ID_TOKEN"_s);
    }
}

void tst_LocalcloudAccounts::secretsAreNotStoredInTheClear()
{
    const CloudReply session =
        m_cloud->auth("signInWithPassword", credentials(u"taken@example.com"_s, u"secret-1"_s));
    const QByteArray refreshToken = session.object().value(u"refreshToken").toString().toLatin1();

    sqlite3 *db = nullptr;
    // Opened read-only with plain SQLite beside the running service, to see exactly what is
    // written on disk.
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(m_dir.filePath(u"cloud.sqlite3"_s)).constData(), &db,
                             SQLITE_OPEN_READONLY, nullptr),
             SQLITE_OK);
    QByteArray dump;
    for (const char *sql :
         {"SELECT email || ' ' || password_hash FROM accounts", "SELECT token_hash FROM refresh_tokens"}) {
        sqlite3_stmt *st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW)
            dump += QByteArray(static_cast<const char *>(sqlite3_column_blob(st, 0)),
                               sqlite3_column_bytes(st, 0)) +
                    '\n';
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    QVERIFY(dump.contains("taken@example.com $argon2id$"));
    QVERIFY(!dump.contains("secret-1"));
    // The refresh token from this very sign-in must not appear anywhere among the stored token
    // hashes.
    QVERIFY(!dump.contains(refreshToken));
}

void tst_LocalcloudAccounts::onlyTheNewestRefreshTokensStay()
{
    using velnor::localcloud::detail::Accounts;
    QCOMPARE(m_cloud->auth("signUp", credentials(u"many@example.com"_s, u"secret-1"_s)).status, 200);
    QList<QByteArray> tokens;
    // Signs in five more times than the limit allows. For example, with a limit of 10 there are 15
    // tokens: indices 0 to 4 no longer refresh, while 5 to 14 still do.
    for (int i = 0; i < Accounts::maxRefreshTokens + 5; ++i) {
        const CloudReply reply =
            m_cloud->auth("signInWithPassword", credentials(u"many@example.com"_s, u"secret-1"_s));
        QCOMPARE(reply.status, 200);
        tokens.append(reply.object().value(u"refreshToken").toString().toLatin1());
    }
    const auto works = [this](const QByteArray &token) {
        return refresh("grant_type=refresh_token&refresh_token=" + token).status == 200;
    };
    QVERIFY(!works(tokens.first()));
    // This is the newest token that was dropped, one place older than the oldest token that is
    // kept.
    QVERIFY(!works(tokens.at(tokens.size() - Accounts::maxRefreshTokens - 1)));
    QVERIFY(works(tokens.at(tokens.size() - Accounts::maxRefreshTokens)));
    QVERIFY(works(tokens.last()));
    // Other accounts' sessions are not touched.
    QCOMPARE(m_cloud->tokenFor(u"taken@example.com"_s).isEmpty(), false);
}

void tst_LocalcloudAccounts::failedSignInsOfThePastAreForgotten()
{
    using velnor::localcloud::detail::Accounts;
    using velnor::localcloud::detail::Database;
    // Uses its own Database and Accounts, without a Service, so trackedFailures can be read and
    // the shared store keeps none of these failures.
    QTemporaryDir dir;
    Database db(dir.filePath(u"cloud.sqlite3"_s));
    QVERIFY(db.isOpen());
    Accounts accounts(db);
    QString error;
    const auto failMany = [&](const QString &tag) {
        // Each of the 3000 distinct unknown addresses fails once. The error text is ignored; only
        // the tracked count matters.
        for (int i = 0; i < 3000; ++i)
            accounts.signIn(u"%1-%2@example.com"_s.arg(tag).arg(i), u"secret-1"_s, &error);
    };
    failMany(u"early"_s);
    QVERIFY(accounts.trackedFailures() >= 3000);
    // Moves the clock past the failure window, so the failures recorded by the first batch fall
    // outside it.
    Clock::setOffsetSecondsForTesting(Accounts::failureWindowSeconds + 1);
    failMany(u"late"_s);
    // Only the addresses that failed within the window are still held.
    QVERIFY2(accounts.trackedFailures() <= 2 * 3000, qPrintable(QString::number(accounts.trackedFailures())));
    QVERIFY(accounts.trackedFailures() >= 3000);
}

void tst_LocalcloudAccounts::storeIsPrivateToItsOwner()
{
#ifdef Q_OS_WIN
    // The folder and file permission checks below are POSIX modes and do not apply on Windows.
    QSKIP("The per-user application-data folder keeps other users out.");
#else
    // Qt sets the User flags to match the Owner flags for a file the current user owns, so an
    // owner-only folder shows both sets.
    const QFileDevice::Permissions ownerFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                                 QFileDevice::WriteUser | QFileDevice::ExeUser;
    const QFileDevice::Permissions ownerFile =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    // In Qt's permission flags this is read-write for the owner and user, plus read for group and
    // others.
    const QFileDevice::Permissions everyone = QFileDevice::Permissions(0x6644);
    QTemporaryDir parent;
    // A new store, and an older one left readable by everyone: both end up private, while a file
    // of the owner's beside the older one keeps its mode.
    const QString fresh = parent.filePath(u"fresh"_s), loose = parent.filePath(u"loose"_s);
    // A temporary Service creates the store files and closes them again, so their modes can be
    // loosened before the store is reopened.
    QVERIFY(Service(loose).isOpen());
    QFile old(loose + u"/leftover.txt"_s);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    // Loosens the folder itself to the executable-style mode that lets everyone list it.
    QVERIFY(QFile::setPermissions(loose, QFileDevice::Permissions(0x7755)));
    QVERIFY(old.setPermissions(everyone));
    QVERIFY(QFile::setPermissions(loose + u"/cloud.sqlite3"_s, everyone));
    // Both folders must end up owner-only after a store is opened and written in them: the new one
    // and the reopened loose one.
    for (const QString &dir : {fresh, loose}) {
        Service service(dir);
        QVERIFY2(service.isOpen(), qPrintable(service.errorString()));
        QCOMPARE(CloudCaller(service).auth("signUp", credentials(u"p@example.com"_s, u"secret-1"_s)).status,
                 200);
        QCOMPARE(QFileInfo(dir).permissions(), ownerFolder);
        const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden);
        QVERIFY(files.size() >= 2);
        // Only the store's own files are tightened; leftover.txt must keep the loose mode it was
        // given.
        for (const QFileInfo &file : files)
            QVERIFY2(file.permissions() == (file.fileName() == u"leftover.txt" ? everyone : ownerFile),
                     qPrintable(file.fileName()));
    }
#endif
}

void tst_LocalcloudAccounts::fullDiskStoresNothingHalfDone_data()
{
    QTest::addColumn<QByteArray>("step");
    QTest::newRow("sign-up") << QByteArray("signUp");
    QTest::newRow("sign-in") << QByteArray("signInWithPassword");
    QTest::newRow("profile write") << QByteArray("patch");
}

void tst_LocalcloudAccounts::fullDiskStoresNothingHalfDone()
{
    QFETCH(QByteArray, step);
    const QString email = u"%1@example.com"_s.arg(QString::fromLatin1(step).toLower());
    const QJsonObject student = credentials(email, u"secret-1"_s);
    QString idToken;
    // The sign-up row must start with no account. The other rows create one first and keep its ID
    // token for the profile write.
    if (step != "signUp") {
        const CloudReply made = m_cloud->auth("signUp", student);
        QCOMPARE(made.status, 200);
        idToken = made.object().value(u"idToken").toString();
    }
    const QByteArray profile = "users/" + email.toUtf8();
    const auto attempt = [&] {
        if (step == "patch")
            return m_cloud->patch(profile, {{u"FullName"_s, QJsonObject{{u"stringValue"_s, u"A"_s}}}},
                                  idToken);
        return m_cloud->auth(step, student);
    };
    // Opens a session for the existing account before the disk fills, to check that renewing a
    // session still works while full.
    const QByteArray open =
        m_cloud->auth("signInWithPassword", credentials(u"taken@example.com"_s, u"secret-1"_s))
            .object()
            .value(u"refreshToken")
            .toString()
            .toLatin1();
    QVERIFY(!open.isEmpty());

    // The disk is freed before any comparison runs, so a failing check returns with the disk
    // already writable again.
    m_disk.fill();
    const CloudReply refused = attempt();
    // A session already open goes on: renewing it only reads.
    const int renewal = refresh("grant_type=refresh_token&refresh_token=" + open).status;
    m_disk.free();

    // A full disk is reported as a server error with a message naming it, and no session is handed
    // out.
    QCOMPARE(refused.status, 500);
    QVERIFY2(refused.errorMessage().contains(u"the disk holding the store is full"_s),
             qPrintable(refused.errorMessage()));
    QVERIFY(!refused.object().contains(u"refreshToken"));
    QCOMPARE(renewal, 200);
    // 404 shows the profile write left no document behind.
    if (step == "patch")
        QCOMPARE(m_cloud->call("GET", CloudCaller::documents() + '/' + profile, {}, idToken).status, 404);

    // Once there is room the same step succeeds without a restart: a sign-up left no account behind.
    const CloudReply again = attempt();
    // The same step now succeeds in the same Service, without reopening the store.
    QCOMPARE(again.status, 200);
    // The fresh refresh token must work, so it was really stored this time.
    if (step != "patch") {
        const QByteArray token = again.object().value(u"refreshToken").toString().toLatin1();
        QVERIFY(!token.isEmpty());
        QCOMPARE(refresh("grant_type=refresh_token&refresh_token=" + token).status, 200);
    }
}

// Runs the tests with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_LocalcloudAccounts)
#include "tst_localcloud_accounts.moc"
