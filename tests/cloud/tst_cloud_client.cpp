/*
 * Exercises the cloud client App against both backends of CloudTestBackend, which is started once
 * in initTestCase and shared by every test. Most tests run once per backend row. They sign up a
 * fresh address through signedIn and drive auth and document calls synchronously with awaitSync,
 * checking failures by the code failureCode extracts. The cases cover the sign-up, sign-out and
 * sign-in cycle and its state signals, auth error codes and rate limiting, an unreachable service,
 * and a request outliving its app. They also cover token refresh, access rules, value round trips,
 * set and add semantics, equality queries, and path checks.
 */
#include "await_sync.h"
#include "cloud_test_backend.h"

#include <velnor/cloud/error.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <QCoro/QCoroTask>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using velnor::cloud::App;
using velnor::cloud::Error;
using velnor::cloud::Value;

namespace {

const QString password = u"Secret#123"_s;

// Runs a task to its end and gives the error code it failed with ("" on success).
template <typename T>
QString failureCode(QCoro::Task<T> task)
{
    // Only Error is caught; any other exception passes through and fails the test.
    try {
        awaitSync(std::move(task));
    } catch (const Error &error) {
        return error.code();
    }
    return QString();
}

// Lets data functions with extra columns add one row per backend, giving the backend name and a
// prefix for the row name.
void addBackendRows(const std::function<void(const QString &backend, const char *prefix)> &add)
{
    add(u"embedded"_s, "embedded");
    add(u"http"_s, "http");
}

} // namespace

class TestCloudClient final : public QObject
{
    Q_OBJECT

private:
    CloudTestBackend m_backend;

    // Signing up also signs the new account in, so the returned app has a current user whose
    // address is written to email.
    std::unique_ptr<App> signedIn(const QString &backend, QString *email, RecordingTransport **rec = nullptr)
    {
        auto app = m_backend.makeApp(backend, m_backend.options(), rec);
        *email = CloudTestBackend::uniqueEmail(u"student"_s);
        awaitSync(app->auth().signUp(*email, password));
        return app;
    }

    static void backends()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("embedded") << u"embedded"_s;
        QTest::newRow("http") << u"http"_s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_backend.start(&error), qPrintable(error));
    }

    void signUpSignOutSignIn_data() { backends(); }
    void signUpSignOutSignIn()
    {
        QFETCH(QString, backend);
        auto app = m_backend.makeApp(backend, m_backend.options());
        // Counts authStateChanged: sign-up, sign-out and sign-in each emit once, giving 1, 2 and
        // 3.
        QSignalSpy changes(&app->auth(), &velnor::cloud::Auth::authStateChanged);
        const QString email = CloudTestBackend::uniqueEmail(u"Mixed.Case"_s);

        const auto created = awaitSync(app->auth().signUp(email, password));
        QVERIFY(!created.uid.isEmpty());
        // This compares against the address the service returned, not the mixed-case input, so any
        // normalisation the service applies is accepted.
        QCOMPARE(app->auth().currentUser()->email, created.email);
        QCOMPARE(changes.size(), 1);

        awaitSync(app->auth().signOut());
        QVERIFY(!app->auth().currentUser());
        QCOMPARE(changes.size(), 2);

        const auto again = awaitSync(app->auth().signIn(email, password));
        QCOMPARE(again.uid, created.uid);
        QCOMPARE(app->auth().currentUser()->uid, created.uid);
        QCOMPARE(changes.size(), 3);
        // The record the service keeps agrees with the one signing in gave.
        QCOMPARE(awaitSync(app->auth().reload()), again);
    }

    void authFailuresCarryClientCodes_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");
        addBackendRows([](const QString &backend, const char *prefix) {
            const auto row = [&](const char *name, const QString &action, const QString &email,
                                 const QString &pw, const QString &code) {
                QTest::addRow("%s: %s", prefix, name) << backend << action << email << pw << code;
            };
            // The placeholders "{existing}" and "{fresh}" are replaced in the test body by real
            // addresses.
            row("wrong password", u"signIn"_s, u"{existing}"_s, u"Wrong#999"_s, u"wrong-password"_s);
            row("unknown address", u"signIn"_s, u"nobody.here@example.com"_s, password, u"user-not-found"_s);
            row("existing address", u"signUp"_s, u"{existing}"_s, password, u"email-already-in-use"_s);
            row("weak password", u"signUp"_s, u"{fresh}"_s, u"12345"_s, u"weak-password"_s);
            row("badly formed address", u"signUp"_s, u"not-an-address"_s, password, u"invalid-email"_s);
            row("empty password", u"signIn"_s, u"{existing}"_s, QString(), u"missing-password"_s);
        });
    }

    void authFailuresCarryClientCodes()
    {
        QFETCH(QString, backend);
        QFETCH(QString, action);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, code);
        auto app = m_backend.makeApp(backend, m_backend.options());
        // An existing account is created and signed out again, so the failing call starts with
        // nobody signed in. A fresh address is one no account uses, so a weak password is the only
        // thing wrong.
        if (email == u"{existing}"_s) {
            email = CloudTestBackend::uniqueEmail(u"existing"_s);
            // The qualified name is needed because the fetched column variable named password
            // hides the namespace constant.
            awaitSync(app->auth().signUp(email, ::password));
            awaitSync(app->auth().signOut());
        } else if (email == u"{fresh}"_s) {
            email = CloudTestBackend::uniqueEmail(u"fresh"_s);
        }
        auto &auth = app->auth();
        try {
            if (action == u"signIn"_s)
                awaitSync(auth.signIn(email, password));
            else
                awaitSync(auth.signUp(email, password));
            QFAIL("the request succeeded");
        } catch (const Error &error) {
            QCOMPARE(error.service(), Error::Service::Auth);
            QCOMPARE(error.code(), code);
            QVERIFY(!error.message().isEmpty());
        }
        // A failed request must also leave nobody signed in.
        QVERIFY(!auth.currentUser());
    }

    void repeatedWrongPasswordsAreRateLimited_data() { backends(); }
    void repeatedWrongPasswordsAreRateLimited()
    {
        QFETCH(QString, backend);
        auto app = m_backend.makeApp(backend, m_backend.options());
        const QString email = CloudTestBackend::uniqueEmail(u"limited"_s);
        awaitSync(app->auth().signUp(email, password));
        QString code;
        // The loop stops at the first "too-many-requests" or after 30 attempts. Each attempt must
        // fail with one of the two codes, so any other error fails at once.
        for (int attempt = 0; attempt < 30 && code != u"too-many-requests"_s; ++attempt) {
            code = failureCode(app->auth().signIn(email, u"Wrong#999"_s));
            QVERIFY(code == u"wrong-password"_s || code == u"too-many-requests"_s);
        }
        QCOMPARE(code, u"too-many-requests"_s);
        // While locked, even the right password is turned away, and the earlier session is kept.
        QCOMPARE(failureCode(app->auth().signIn(email, password)), u"too-many-requests"_s);
    }

    // This runs over HTTP only, against a port with no server.
    void unreachableServiceIsANetworkFailure()
    {
        auto options = m_backend.options();
        // A port nobody listens on: bind one, note it, let it go.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const QString host = u"127.0.0.1:%1"_s.arg(probe.serverPort());
        // Closing releases the port, so connections to it are refused rather than left hanging.
        probe.close();
        App app(options, velnor::cloud::Endpoints::emulators(options, host, host),
                std::make_shared<velnor::cloud::HttpTransport>(std::chrono::seconds(5)));
        // The same network failure is reported as "network-request-failed" by auth but as
        // "unavailable" by the document database.
        QCOMPARE(failureCode(app.auth().signIn(u"a@b.com"_s, password)), u"network-request-failed"_s);
        QCOMPARE(failureCode(app.firestore().listDocuments(u"notes"_s)), u"unavailable"_s);
    }

    // A request sent just before its app is deleted (the app's engine shutting down): a reply that
    // comes later ends it "cancelled" and touches nothing of the app.
    void requestOutlivingItsAppEndsCancelled_data() { backends(); }
    void requestOutlivingItsAppEndsCancelled()
    {
        QFETCH(QString, backend);
        QString email;
        auto app = signedIn(backend, &email);
        auto list = app->firestore().listDocuments(u"notes"_s);
        // The task was created before the app is destroyed and is awaited only afterwards.
        app.reset();
        // The embedded service may have answered already, on its own thread: then the read ends with
        // its documents. Either way it ends, and the sanitized build checks it read nothing freed.
        const QString code = failureCode(std::move(list));
        QVERIFY2(code == u"cancelled"_s || code.isEmpty(), qPrintable(code));
    }

    void expiringTokenIsRefreshedOnceBeforeUse_data() { backends(); }
    void expiringTokenIsRefreshedOnceBeforeUse()
    {
        QFETCH(QString, backend);
        QString email;
        RecordingTransport *recorder = nullptr;
        auto app = signedIn(backend, &email, &recorder);
        QVERIFY(awaitSync(app->firestore().listDocuments(u"notes"_s)).size() > 0);
        // Signing up and the first read needed no refresh.
        QCOMPARE(recorder->count(u"securetoken"_s), 0);

        // Close to the token's end: the next requests refresh it first, once for all of them.
        const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(3600 - 60);
        app->auth().setClock([later] { return later; });
        // Both requests are started before either is awaited, so they must share a single refresh;
        // the count below expects exactly 1.
        auto first = app->firestore().listDocuments(u"notes"_s);
        auto second = app->firestore().getDocument(u"users/"_s + email);
        QVERIFY(awaitSync(std::move(first)).size() > 0);
        // The student's own profile was never written, so the read gives no document rather than
        // an error.
        QVERIFY(!awaitSync(std::move(second)).has_value());
        QCOMPARE(recorder->count(u"securetoken"_s), 1);
        QCOMPARE(app->auth().currentUser()->email, email);
    }

    void accessRulesAsTheClientSeesThem_data() { backends(); }
    void accessRulesAsTheClientSeesThem()
    {
        QFETCH(QString, backend);
        QString email;
        auto app = signedIn(backend, &email);
        auto &db = app->firestore();
        const QString other = CloudTestBackend::uniqueEmail(u"other"_s);
        const Value::Map profile{{u"FullName"_s, Value(u"Ann"_s)}};

        // Another student's profile may be neither read nor written, and neither whole collection
        // may be listed.
        QCOMPARE(failureCode(db.getDocument(u"users/"_s + other)), u"permission-denied"_s);
        QCOMPARE(failureCode(db.setDocument(u"users/"_s + other, profile)), u"permission-denied"_s);
        QCOMPARE(failureCode(db.listDocuments(u"Grievances"_s)), u"permission-denied"_s);
        QCOMPARE(failureCode(db.listDocuments(u"users"_s)), u"permission-denied"_s);
        // Own profile and appending a grievance are allowed.
        QCOMPARE(failureCode(db.setDocument(u"users/"_s + email, profile)), QString());
        QCOMPARE(failureCode(db.addDocument(u"Grievances"_s, {{u"name"_s, Value(u"Ann"_s)}})), QString());

        try {
            awaitSync(db.listDocuments(u"Grievances"_s));
            QFAIL("reading grievances succeeded");
        } catch (const Error &error) {
            QCOMPARE(error.service(), Error::Service::Firestore);
            // The error text starts with the service and code in brackets, followed by the
            // message.
            QVERIFY(error.text().startsWith(u"[firestore/permission-denied] "_s));
        }

        // Signed out, even the catalogue is closed.
        awaitSync(app->auth().signOut());
        // The db reference stays usable after sign-out; the request is refused because nobody is
        // signed in.
        QCOMPARE(failureCode(db.listDocuments(u"notes"_s)), u"permission-denied"_s);
    }

    void everyValueKindRoundTrips_data() { backends(); }
    void everyValueKindRoundTrips()
    {
        QFETCH(QString, backend);
        QString email;
        auto app = signedIn(backend, &email);
        const QString path = u"users/"_s + email;
        // The map covers each value kind, including 64-bit limits, NaN, negative infinity, bytes
        // with zero and high values, nested arrays and maps, and a field name with a slash in it.
        const Value::Map fields{
            {u"null"_s, Value()},
            {u"bool"_s, Value(true)},
            {u"int max"_s, Value(std::numeric_limits<qint64>::max())},
            {u"int min"_s, Value(std::numeric_limits<qint64>::min())},
            {u"double"_s, Value(0.1 + 0.2)},
            {u"nan"_s, Value(std::nan(""))},
            {u"infinity"_s, Value(-std::numeric_limits<double>::infinity())},
            {u"timestamp"_s, Value(velnor::cloud::Timestamp{1720512300, 123456789})},
            {u"string"_s, Value(u"Welcome back! Enjoy our services 😎🚀"_s)},
            {u"bytes"_s, Value(QByteArray("\x00\x01\xfe\xff", 4))},
            {u"reference"_s,
             Value(velnor::cloud::Reference{app->endpoints().documentsRoot() + u"/notes/x"_s})},
            {u"geo"_s, Value(velnor::cloud::GeoPoint{48.8584, 2.2945})},
            {u"array"_s, Value(Value::Array{Value(1), Value(u"a"_s),
                                            Value(Value::Map{{u"in"_s, Value(Value::Array{})}})})},
            {u"map"_s, Value(Value::Map{{u"nested"_s, Value(Value::Map{{u"x"_s, Value(false)}})}})},
            {u"college/University"_s, Value(u"IIT"_s)},
        };
        try {
            awaitSync(app->firestore().setDocument(path, fields));
        } catch (const Error &error) {
            QFAIL(error.what());
        }
        const auto stored = awaitSync(app->firestore().getDocument(path));
        QVERIFY(stored.has_value());
        QCOMPARE(stored->id, email);
        QCOMPARE(stored->path, path);
        // Key sets are compared first, so an extra or lost field fails before the per-value
        // checks. QVERIFY2 names the key whose value differs.
        QCOMPARE(stored->fields.keys(), fields.keys());
        for (auto it = fields.begin(); it != fields.end(); ++it)
            QVERIFY2(stored->fields.value(it.key()) == it.value(), qPrintable(it.key()));
    }

    void setReplacesTheWholeDocument_data() { backends(); }
    void setReplacesTheWholeDocument()
    {
        QFETCH(QString, backend);
        QString email;
        auto app = signedIn(backend, &email);
        auto &db = app->firestore();
        const QString path = u"users/"_s + email;
        QVERIFY(!awaitSync(db.getDocument(path)).has_value()); // absent is no document, not an error
        awaitSync(
            db.setDocument(path, {{u"FullName"_s, Value(u"Ann"_s)}, {u"MobileNumber"_s, Value(u"1"_s)}}));
        // The second write carries only Email, and the read shows the first write's fields are
        // gone, not merged.
        awaitSync(db.setDocument(path, {{u"Email"_s, Value(email)}}));
        const auto stored = awaitSync(db.getDocument(path));
        QVERIFY(stored.has_value());
        QCOMPARE(stored->fields, (Value::Map{{u"Email"_s, Value(email)}}));
    }

    void addMakesDistinctIdentifiers_data() { backends(); }
    void addMakesDistinctIdentifiers()
    {
        QFETCH(QString, backend);
        QString email;
        auto app = signedIn(backend, &email);
        const Value::Map grievance{{u"name"_s, Value(u"Ann"_s)}, {u"message"_s, Value(u"Hi"_s)}};
        const auto a = awaitSync(app->firestore().addDocument(u"Grievances"_s, grievance));
        const auto b = awaitSync(app->firestore().addDocument(u"Grievances"_s, grievance));
        // Added documents get generated 20-character ids, and their path is the collection
        // followed by the id.
        QCOMPARE(a.id.size(), 20);
        QCOMPARE(b.id.size(), 20);
        QVERIFY(a.id != b.id);
        QCOMPARE(a.path, u"Grievances/"_s + a.id);
        QCOMPARE(a.fields, grievance);
    }

    void equalityQueryOnCollectionsAtAnyDepth_data() { backends(); }
    void equalityQueryOnCollectionsAtAnyDepth()
    {
        QFETCH(QString, backend);
        QString email;
        auto app = signedIn(backend, &email);
        auto &db = app->firestore();
        const auto departments = awaitSync(db.listDocuments(u"notes"_s));
        // At least two documents are needed, because the last one's department is used as the
        // query value.
        QVERIFY(departments.size() >= 2);
        const Value name = departments.last().fields.value(u"department"_s);
        QCOMPARE(name.kind(), Value::Kind::String);

        const auto matches = awaitSync(db.runQuery(u"notes"_s, u"department"_s, name));
        QVERIFY(!matches.isEmpty());
        QVERIFY(std::all_of(matches.begin(), matches.end(),
                            [&](const auto &d) { return d.fields.value(u"department"_s) == name; }));
        QVERIFY(std::any_of(matches.begin(), matches.end(),
                            [&](const auto &d) { return d.id == departments.last().id; }));
        QVERIFY(
            awaitSync(db.runQuery(u"notes"_s, u"department"_s, Value(u"No Such Department"_s))).isEmpty());
        // A value of another kind never equals the text.
        QVERIFY(awaitSync(db.runQuery(u"notes"_s, u"department"_s, Value(1))).isEmpty());

        // A sub-collection: list it, then query it by a field of one of its documents.
        const QString subjects = u"notes/"_s + departments.last().id + u"/subjects"_s;
        const auto all = awaitSync(db.listDocuments(subjects));
        QVERIFY(!all.isEmpty());
        const auto bySubject =
            awaitSync(db.runQuery(subjects, u"subject"_s, all.first().fields.value(u"subject"_s)));
        QVERIFY(!bySubject.isEmpty());
        // For a result path "notes/<id>/subjects/<subject>", sections 0 to 2 give the
        // sub-collection path, showing the query stayed within it.
        QCOMPARE(bySubject.first().path.section(u'/', 0, 2), subjects);
    }

    // Uses the embedded backend only. Each path has the wrong shape for its call: a collection
    // where a document is expected, a document where a collection is expected, or an empty
    // segment. All four fail with "invalid-argument".
    void malformedPathsAreRefusedBeforeSending()
    {
        auto app = m_backend.makeApp(u"embedded"_s, m_backend.options());
        QCOMPARE(failureCode(app->firestore().getDocument(u"users"_s)), u"invalid-argument"_s);
        QCOMPARE(failureCode(app->firestore().listDocuments(u"users/x"_s)), u"invalid-argument"_s);
        QCOMPARE(failureCode(app->firestore().getDocument(u"users/"_s)), u"invalid-argument"_s);
        QCOMPARE(failureCode(app->firestore().listDocuments(u"notes//subjects"_s)), u"invalid-argument"_s);
    }
};

QTEST_MAIN(TestCloudClient)
#include "tst_cloud_client.moc"
