/*
 * Checks the cloud client's protocol pieces without any network: how auth and Firestore error
 * replies become client codes and texts, how service URLs are built for real, emulated and local
 * targets, how Firestore field paths are quoted and what generated document ids look like. Most
 * cases pair a _data function that fills rows with a test that fetches them and calls one static
 * entry point. Endpoints are built from Options made by the local helper and, where the
 * environment matters, an explicit QProcessEnvironment instead of the process's own.
 */
#include <velnor/cloud/endpoints.h>
#include <velnor/cloud/error.h>
#include <velnor/cloud/firestore.h>

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using velnor::cloud::Endpoints;
using velnor::cloud::Error;
using velnor::cloud::Firestore;
using velnor::cloud::Options;

namespace {

// Options with only the key and project id set; every other field keeps its default.
Options options(const QString &apiKey, const QString &projectId)
{
    Options o;
    o.apiKey = apiKey;
    o.projectId = projectId;
    return o;
}

} // namespace

class TestCloudProtocol final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void authErrorsBecomeClientCodes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // Wraps a message in the auth service's error body; the expected code comes from the part
        // of the message before any " : " detail.
        const auto reply = [](const char *message) {
            return "{\"error\":{\"code\":400,\"message\":\"" + QByteArray(message) + "\",\"errors\":[]}}";
        };
        // Known codes map to fixed names and stock texts, e.g. EMAIL_NOT_FOUND becomes
        // user-not-found.
        QTest::newRow("unknown address")
            << reply("EMAIL_NOT_FOUND") << u"user-not-found"_s
            << u"There is no user record corresponding to this identifier. The user may "
               u"have been deleted."_s;
        QTest::newRow("wrong password") << reply("INVALID_PASSWORD") << u"wrong-password"_s
                                        << u"The password is invalid or the user does not have a password."_s;
        QTest::newRow("existing address") << reply("EMAIL_EXISTS") << u"email-already-in-use"_s
                                          << u"The email address is already in use by another account."_s;
        // With a " : " suffix, the text after it becomes the message, while the code still comes
        // from the part before it.
        QTest::newRow("rate limited with detail")
            << reply("TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled.")
            << u"too-many-requests"_s << u"Access to this account has been temporarily disabled."_s;
        QTest::newRow("bad credentials")
            << reply("INVALID_LOGIN_CREDENTIALS") << u"invalid-credential"_s
            << u"The supplied auth credential is incorrect, malformed or has expired."_s;
        QTest::newRow("weak password keeps its detail")
            << reply("WEAK_PASSWORD : Password should be at least 6 characters") << u"weak-password"_s
            << u"Password should be at least 6 characters"_s;
        // A code without its own name is lower-cased with underscores turned into hyphens:
        // INVALID_EMAIL gives invalid-email, here with its own stock text.
        QTest::newRow("other codes are kebab-cased")
            << reply("INVALID_EMAIL") << u"invalid-email"_s << u"The email address is badly formatted."_s;
        // An unknown code is still kebab-cased, SOMETHING_NEW to something-new, and falls back to
        // the generic internal-error text.
        QTest::newRow("unknown code without a text")
            << reply("SOMETHING_NEW") << u"something-new"_s << u"An internal error has occurred."_s;
        // A body that is not JSON yields internal-error.
        QTest::newRow("not JSON") << QByteArray("<html>502</html>") << u"internal-error"_s
                                  << u"An internal error has occurred."_s;
    }

    void authErrorsBecomeClientCodes()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, code);
        QFETCH(QString, message);
        const Error error = Error::fromAuthReply(reply);
        QCOMPARE(error.service(), Error::Service::Auth);
        QCOMPARE(error.code(), code);
        QCOMPARE(error.message(), message);
        // text is "[auth/<code>] <message>", e.g. "[auth/email-already-in-use] The email address
        // is already in use by another account.", and what() must carry the same text as UTF-8.
        QCOMPARE(error.text(), u"[auth/%1] %2"_s.arg(code, message));
        QCOMPARE(QString::fromUtf8(error.what()), error.text());
    }

    void firestoreErrorsUseTheCanonicalStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        // The reply's status field is kebab-cased into the code, PERMISSION_DENIED to
        // permission-denied, and its message is kept.
        QTest::newRow("permission denied")
            << 403
            << QByteArray(
                   R"({"error":{"code":403,"message":"Missing or insufficient permissions.","status":"PERMISSION_DENIED"}})")
            << u"[firestore/permission-denied] Missing or insufficient permissions."_s;
        // Without a status the HTTP code is mapped instead: 401 gives unauthenticated, with a
        // message that quotes the number.
        QTest::newRow("status from HTTP when missing")
            << 401 << QByteArray("{}")
            << u"[firestore/unauthenticated] The service answered with HTTP status 401."_s;
    }

    void firestoreErrorsUseTheCanonicalStatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        QCOMPARE(Error::fromFirestoreReply(status, reply).text(), text);
    }

    void networkFailuresOfAuthUseOneCode()
    {
        // Transport failures of auth all use network-request-failed whatever the underlying text;
        // the message must still be non-empty.
        const Error error = Error::networkFailure(Error::Service::Auth, u"Connection refused"_s);
        QCOMPARE(error.code(), u"network-request-failed"_s);
        QVERIFY(!error.message().isEmpty());
    }

    void documentUrlsEncodeEverySegment_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("encodedPath");
        // Each path segment is percent-encoded on its own while the separating slashes stay, so a
        // blank becomes %20.
        QTest::newRow("blank") << u"Carousel Ads"_s
                               << QByteArray(
                                      "/v1/projects/demo-x/databases/(default)/documents/Carousel%20Ads");
        // + and @ are encoded as %2B and %40 even though a URL path may carry them raw.
        QTest::newRow("address as id")
            << u"users/Ann.B+1@x.com"_s
            << QByteArray("/v1/projects/demo-x/databases/(default)/documents/users/Ann.B%2B1%40x.com");
        // é is encoded as its UTF-8 bytes %C3%A9, and ?, # and % as %3F, %23 and %25, so none can
        // end the path or start an escape.
        QTest::newRow("non-ASCII and reserved")
            << u"notes/é?#%/content"_s
            << QByteArray("/v1/projects/demo-x/databases/(default)/documents/notes/%C3%A9%3F%23%25/content");
    }

    void documentUrlsEncodeEverySegment()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, encodedPath);
        const Endpoints endpoints =
            Endpoints::emulators(options(u"k"_s, u"demo-x"_s), {}, u"127.0.0.1:8080"_s);
        const QUrl url = endpoints.documentsUrl(path);
        QCOMPARE(url.path(QUrl::FullyEncoded).toUtf8(), encodedPath);
        // The full encoded URL must be exactly scheme and host followed by that path, with nothing
        // added.
        QCOMPARE(url.toEncoded(), "http://127.0.0.1:8080" + encodedPath);
    }

    void endpointsFollowTheEnvironment_data()
    {
        QTest::addColumn<QString>("projectId");
        QTest::addColumn<QString>("authHost");
        QTest::addColumn<QString>("firestoreHost");
        QTest::addColumn<QByteArray>("signInUrl");
        QTest::addColumn<QByteArray>("tokenUrl");
        QTest::addColumn<QByteArray>("documentsUrl");
        // With no emulator variables a real project uses the https production hosts; the key K+1
        // appears in the query as K%2B1.
        QTest::newRow("real project")
            << u"velnor-prod"_s << QString() << QString()
            << QByteArray("https://identitytoolkit.googleapis.com/v1/accounts:signInWithPassword?key=K%2B1")
            << QByteArray("https://securetoken.googleapis.com/v1/token?key=K%2B1")
            << QByteArray("https://firestore.googleapis.com/v1/projects/velnor-prod/databases/(default)/"
                          "documents/notes");
        // For auth, the emulator host comes first over http and the production host name becomes
        // the first path segment; the Firestore emulator path has no such segment.
        QTest::newRow("emulators")
            << u"velnor-prod"_s << u"127.0.0.1:9099"_s << u"localhost:8080"_s
            << QByteArray("http://127.0.0.1:9099/identitytoolkit.googleapis.com/v1/"
                          "accounts:signInWithPassword?key=K%2B1")
            << QByteArray("http://127.0.0.1:9099/securetoken.googleapis.com/v1/token?key=K%2B1")
            << QByteArray(
                   "http://localhost:8080/v1/projects/velnor-prod/databases/(default)/documents/notes");
        // Each service follows its own variable, so only auth moves to the emulator here.
        QTest::newRow("auth emulator only")
            << u"velnor-prod"_s << u"127.0.0.1:9099"_s << QString()
            << QByteArray("http://127.0.0.1:9099/identitytoolkit.googleapis.com/v1/"
                          "accounts:signInWithPassword?key=K%2B1")
            << QByteArray("http://127.0.0.1:9099/securetoken.googleapis.com/v1/token?key=K%2B1")
            << QByteArray("https://firestore.googleapis.com/v1/projects/velnor-prod/databases/(default)/"
                          "documents/notes");
    }

    void endpointsFollowTheEnvironment()
    {
        QFETCH(QString, projectId);
        QFETCH(QString, authHost);
        QFETCH(QString, firestoreHost);
        QFETCH(QByteArray, signInUrl);
        QFETCH(QByteArray, tokenUrl);
        QFETCH(QByteArray, documentsUrl);
        // Starts empty and holds only the row's variables, so the result does not depend on the
        // machine running the test.
        QProcessEnvironment env;
        if (!authHost.isEmpty())
            env.insert(u"FIREBASE_AUTH_EMULATOR_HOST"_s, authHost);
        if (!firestoreHost.isEmpty())
            env.insert(u"FIRESTORE_EMULATOR_HOST"_s, firestoreHost);
        const Endpoints e = Endpoints::select(options(u"K+1"_s, projectId), env);
        QCOMPARE(e.accountsUrl(u"signInWithPassword"_s).toEncoded(), signInUrl);
        QCOMPARE(e.tokenUrl().toEncoded(), tokenUrl);
        QCOMPARE(e.documentsUrl(u"notes"_s).toEncoded(), documentsUrl);
    }

    void withoutARealProjectTheLocalServiceServes_data()
    {
        QTest::addColumn<QString>("apiKey");
        QTest::addColumn<QString>("projectId");
        // A demo- project id, or an empty API key with any project id, must select the local
        // service for both auth and Firestore when no emulator variables are set.
        QTest::newRow("demo project") << u"key"_s << u"demo-velnor"_s;
        QTest::newRow("no API key") << QString() << u"velnor"_s;
    }

    void withoutARealProjectTheLocalServiceServes()
    {
        QFETCH(QString, apiKey);
        QFETCH(QString, projectId);
        const Endpoints e = Endpoints::select(options(apiKey, projectId), QProcessEnvironment());
        QCOMPARE(e.authTarget(), Endpoints::Target::Local);
        QCOMPARE(e.firestoreTarget(), Endpoints::Target::Local);
        // The local target keeps the auth emulator's path layout, with the production host name as
        // the first segment.
        QCOMPARE(e.accountsUrl(u"signUp"_s).path(), u"/identitytoolkit.googleapis.com/v1/accounts:signUp"_s);
    }

    void fieldPathsAreQuotedWhenNotSimple_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("quoted");
        // A simple name passes unchanged; anything else is wrapped in backticks.
        QTest::newRow("simple") << u"course_name"_s << u"course_name"_s;
        QTest::newRow("slash") << u"college/University"_s << u"`college/University`"_s;
        // A backtick inside is escaped with a backslash: a `b becomes `a \`b`.
        QTest::newRow("blank and backtick") << u"a `b"_s << u"`a \\`b`"_s;
        // A leading digit also forces quoting, though the name is otherwise only letters and
        // digits.
        QTest::newRow("leading digit") << u"1st"_s << u"`1st`"_s;
    }

    void fieldPathsAreQuotedWhenNotSimple()
    {
        QFETCH(QString, field);
        QFETCH(QString, quoted);
        QCOMPARE(Firestore::quoteFieldPath(field), quoted);
    }

    void generatedIdsAreTwentyAlphanumerics()
    {
        QSet<QString> seen;
        // All 200 ids must have 20 characters, each an ASCII letter or digit, and no two may
        // repeat.
        for (int i = 0; i < 200; ++i) {
            const QString id = Firestore::generateId();
            QCOMPARE(id.size(), 20);
            // isLetterOrNumber alone also accepts non-ASCII letters, so the code point must also
            // be below 128.
            QVERIFY(std::all_of(id.begin(), id.end(),
                                [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; }));
            seen.insert(id);
        }
        // A set of 200 means no id came up twice.
        QCOMPARE(seen.size(), 200);
    }
};

QTEST_GUILESS_MAIN(TestCloudProtocol)
#include "tst_cloud_protocol.moc"
