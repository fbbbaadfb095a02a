/*
 * Runs the toolkit's cloud clients against the local cloud, authentication and document database
 * plugins, with each case awaiting asynchronous calls through awaitSync. The cases run in
 * declaration order and share one engine, one temporary data folder and one project id per run, so
 * the first case sees no app and each later case calls initialise() again, which returns the
 * existing app. Sign-in state is watched through StateLog callbacks, and document calls read
 * seeded content and write profiles and grievances. Failures arrive as CloudException values and
 * are compared by service, code and text.
 */
#include "await_sync.h"

#include "test_engine.h"

#include <velnor/plugins/authentication.h>
#include <velnor/plugins/cloud_core.h>
#include <velnor/plugins/document_db.h>
#include <velnor/toolkit/auth_client.h>
#include <velnor/toolkit/cloud_app.h>
#include <velnor/toolkit/cloud_exception.h>
#include <velnor/toolkit/document_db.h>

#include <QDir>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <memory>

using namespace Qt::StringLiterals;
using namespace velnor::toolkit;

namespace {

const QString password = u"Secret#123"_s;

QString uniqueEmail(const QString &tag)
{
    return tag + u'.' + QUuid::createUuid().toString(QUuid::Id128).left(10) + u"@example.com"_s;
}

// Turns the outcome of a task into a value. A CloudException thrown while awaiting becomes the
// result, a task that completes gives nullopt, and any other exception propagates.
template <typename T>
std::optional<CloudException> failureOf(QCoro::Task<T> task)
{
    try {
        awaitSync(std::move(task));
    } catch (const CloudException &e) {
        return e;
    }
    return std::nullopt;
}

// The project id is the only option that changes between calls, and initializeDefault refuses a
// different project once an app exists (see the duplicate-app check below).
CloudOptions demoOptions(const QString &projectId)
{
    CloudOptions o;
    o.apiKey = u"local-key"_s;
    o.projectId = projectId;
    o.appId = u"1:0:web:0"_s;
    return o;
}

// Collects the sign-in state events one subscriber sees.
struct StateLog
{
    QList<std::optional<AuthUser>> events;
    // Spins the event loop for up to 10 s until exactly count events have been logged, so callers
    // can then index events below count.
    void wait(qsizetype count) { QTRY_COMPARE_WITH_TIMEOUT(events.size(), count, 10000); }
};

} // namespace

class TestCloudClients final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<velnor::testing::TemporaryDataFolder> m_data;
    std::unique_ptr<velnor::testing::TestEngine> m_engine;
    // A new id on each run gives a fresh project, which is why the first sign-in state event is
    // expected to be "nobody signed in".
    QString m_projectId = u"demo-clients-"_s + QUuid::createUuid().toString(QUuid::Id128).left(10);

    UiMessengerRef messenger() const { return m_engine->appMessenger(); }

    void initialise() { awaitSync(CloudApp(messenger()).initializeDefault(demoOptions(m_projectId))); }

private Q_SLOTS:
    void initTestCase()
    {
        // Cleared before the engine exists so that host settings in the shell's environment cannot
        // change where the plugins connect.
        qunsetenv("FIREBASE_AUTH_EMULATOR_HOST");
        qunsetenv("FIRESTORE_EMULATOR_HOST");
        m_data = std::make_unique<velnor::testing::TemporaryDataFolder>();
        m_engine = std::make_unique<velnor::testing::TestEngine>(
            std::initializer_list<velnor::testing::TestEngine::Registration>{
                {"cloud_core", &CloudCorePluginRegisterWithRegistrar},
                {"authentication", &AuthenticationPluginRegisterWithRegistrar},
                {"document_db", &DocumentDbPluginRegisterWithRegistrar}});
    }

    void cleanupTestCase()
    {
        // The engine goes before the data folder it was given.
        m_engine.reset();
        m_data.reset();
    }

    // Runs first, before any app exists.
    void requestsBeforeInitialisationAreRefused()
    {
        // AuthClient fails with service "core" here, not an auth failure, because no app has been
        // initialised yet.
        const auto failure = failureOf(AuthClient(messenger()).currentUser());
        QVERIFY(failure);
        QCOMPARE(failure->code(), u"no-app"_s);
        QCOMPARE(failure->service(), u"core"_s);
        QVERIFY(!failure->isAuthFailure());
        QCOMPARE(failureOf(DocumentDb(messenger()).collection(u"notes"_s).get())->code(), u"no-app"_s);
    }

    void initialisationOpensTheLocalServiceWithDemoContent()
    {
        // This is the first initialise; every later case repeats it and relies on this same app.
        initialise();
        // Again with the same project: the same app, no failure.
        QVERIFY(!failureOf(CloudApp(messenger()).initializeDefault(demoOptions(m_projectId))));
        const auto other = failureOf(CloudApp(messenger()).initializeDefault(demoOptions(u"demo-other"_s)));
        QVERIFY(other);
        QCOMPARE(other->code(), u"duplicate-app"_s);
        // The seed went into the temporary folder, not the user's data.
        QVERIFY(!QDir(m_data->path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
    }

    void signInStateStreamAndAccountCalls()
    {
        initialise(); // the same app again when an earlier case made it
        AuthClient auth(messenger());
        QObject context;
        StateLog log;
        auto subscription =
            auth.authStateChanges(&context, [&](std::optional<AuthUser> u) { log.events.append(u); });
        log.wait(1);
        QVERIFY(!log.events.at(0)); // nobody signed in on a fresh project

        const QString email = uniqueEmail(u"Ann.Lee"_s);
        // Creating the account also signs it in, which accounts for the second event and the
        // currentUser result below.
        const AuthUser created = awaitSync(auth.createUserWithEmailAndPassword(email, password));
        QCOMPARE(created.email.value_or(QString()).toLower(), email.toLower());
        log.wait(2);
        QCOMPARE(log.events.at(1), std::optional<AuthUser>(created));
        QCOMPARE(awaitSync(auth.currentUser()), std::optional<AuthUser>(created));

        // A second listener's first event is the state now.
        StateLog late;
        auto second =
            auth.authStateChanges(&context, [&](std::optional<AuthUser> u) { late.events.append(u); });
        late.wait(1);
        QCOMPARE(late.events.at(0), std::optional<AuthUser>(created));
        // Cancelling only the second subscription leaves the first one receiving events.
        second.cancel();

        awaitSync(auth.signOut());
        log.wait(3);
        // Signing out is reported as nullopt.
        QVERIFY(!log.events.at(2));
        QVERIFY(!awaitSync(auth.currentUser()));

        awaitSync(auth.signInWithEmailAndPassword(email, password));
        log.wait(4);
        QCOMPARE(log.events.at(3), std::optional<AuthUser>(created));
        QCOMPARE(late.events.size(), 1); // cancelled: nothing more

        subscription.cancel();
        awaitSync(auth.signOut());
        // A round trip through the plugin: its answer comes after any event it sent before.
        QVERIFY(!awaitSync(auth.currentUser()));
        // Because of the round trip just above, any event from the last signOut would already be
        // here, so a count of 4 shows the cancelled subscription stayed silent.
        QCOMPARE(log.events.size(), 4);
    }

    void clientsOnOneEngineShareTheStream()
    {
        initialise(); // the same app again when an earlier case made it
        // The plugin serves one listener per engine; two clients must both keep their events.
        AuthClient gate(messenger());
        AuthClient other(messenger());
        QObject context;
        StateLog first, second;
        auto a = gate.authStateChanges(&context, [&](std::optional<AuthUser> u) { first.events.append(u); });
        first.wait(1);
        auto b =
            other.authStateChanges(&context, [&](std::optional<AuthUser> u) { second.events.append(u); });
        second.wait(1);
        const AuthUser user =
            awaitSync(gate.createUserWithEmailAndPassword(uniqueEmail(u"shared"_s), password));
        first.wait(2);
        second.wait(2);
        QCOMPARE(first.events.at(1), std::optional<AuthUser>(user));
        QCOMPARE(second.events.at(1), std::optional<AuthUser>(user));
        // A sign-out through the other client reaches both logs, so the sign-in state is shared
        // across clients on one engine.
        awaitSync(other.signOut());
        first.wait(3);
        second.wait(3);
    }

    void eventsStopWhenTheContextGoes()
    {
        initialise(); // the same app again when an earlier case made it
        AuthClient auth(messenger());
        auto context = std::make_unique<QObject>();
        StateLog log;
        auto subscription =
            auth.authStateChanges(context.get(), [&](std::optional<AuthUser> u) { log.events.append(u); });
        log.wait(1);
        // Destroying the context before the account is created means the callback must not run
        // again.
        context.reset();
        const AuthUser created =
            awaitSync(auth.createUserWithEmailAndPassword(uniqueEmail(u"gone"_s), password));
        // A round trip through the plugin: its answer comes after any event it sent before.
        QCOMPARE(awaitSync(auth.currentUser()), std::optional<AuthUser>(created));
        // Only the initial event was recorded.
        QCOMPARE(log.events.size(), 1);
        awaitSync(auth.signOut());
    }

    void authFailuresKeepTheServiceCodes_data()
    {
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");
        // "{existing}" and "{fresh}" are placeholders. The test replaces them with a newly made
        // account or an unused address, so rows never depend on one another's accounts.
        QTest::newRow("wrong password") << false << u"{existing}"_s << u"Wrong#999"_s << u"wrong-password"_s;
        QTest::newRow("unknown address")
            << false << u"nobody@example.com"_s << password << u"user-not-found"_s;
        QTest::newRow("existing address") << true << u"{existing}"_s << password << u"email-already-in-use"_s;
        QTest::newRow("weak password") << true << u"{fresh}"_s << u"abc"_s << u"weak-password"_s;
    }

    void authFailuresKeepTheServiceCodes()
    {
        initialise(); // the same app again when an earlier case made it
        QFETCH(bool, create);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, code);
        AuthClient auth(messenger());
        // An existing address is created and then signed out, so the failing call runs with nobody
        // signed in.
        if (email == u"{existing}"_s) {
            email = uniqueEmail(u"existing"_s);
            // ::password names the shared valid password, because the local QFETCH variable of the
            // same name holds the row's password.
            awaitSync(auth.createUserWithEmailAndPassword(email, ::password));
            awaitSync(auth.signOut());
        } else if (email == u"{fresh}"_s) {
            email = uniqueEmail(u"fresh"_s);
        }
        const auto failure = failureOf(create ? auth.createUserWithEmailAndPassword(email, password)
                                              : auth.signInWithEmailAndPassword(email, password));
        QVERIFY(failure);
        QVERIFY(failure->isAuthFailure());
        QCOMPARE(failure->code(), code);
        QVERIFY(!failure->message().isEmpty());
        // For example, code "wrong-password" with message M must give "[auth/wrong-password] M".
        QCOMPARE(failure->text(), u"[auth/%1] %2"_s.arg(code, failure->message()));
    }

    void documentReadsAndWrites()
    {
        initialise(); // the same app again when an earlier case made it
        AuthClient auth(messenger());
        DocumentDb db(messenger());
        const QString email = uniqueEmail(u"Reader"_s);
        // Document reads here need a signed-in user, and this account's email is also the id of
        // the profile document.
        awaitSync(auth.createUserWithEmailAndPassword(email, password));

        const QuerySnapshot departments = awaitSync(db.collection(u"notes"_s).get());
        // The collection is non-empty only because of the seeded demo content.
        QVERIFY(!departments.docs.isEmpty());
        const DocumentSnapshot first = departments.docs.first();
        const Value name = first.fields.value(u"department"_s);
        QVERIFY(name.isString());

        // The filter uses a department value that is read back from the data, so it is sure to
        // match at least the first document.
        const QuerySnapshot found = awaitSync(db.collection(u"notes"_s).where(u"department"_s, name).get());
        QVERIFY(!found.docs.isEmpty());
        QCOMPARE(found.docs.first().fields.value(u"department"_s), name);
        const QuerySnapshot subjects =
            awaitSync(db.collection(u"notes"_s).doc(found.docs.first().id).collection(u"subjects"_s).get());
        QVERIFY(!subjects.docs.isEmpty());
        QVERIFY(!subjects.docs.first().id.isEmpty());

        // The profile: absent, then written whole, then replaced whole.
        const DocumentReference profile = db.collection(u"users"_s).doc(email);
        const DocumentSnapshot absent = awaitSync(profile.get());
        QVERIFY(!absent.exists);
        QCOMPARE(absent.id, email);
        // Every value kind appears once, including null, nested arrays, a reference and raw bytes
        // with a zero, so the equality check below covers the encoding and decoding of each kind.
        const FieldMap fields{{u"FullName"_s, Value(u"Ann Lee"_s)},
                              {u"Email"_s, Value(email)},
                              {u"MobileNumber"_s, Value(u"9876543210"_s)},
                              {u"college/University"_s, Value(u"IIT"_s)},
                              {u"joined"_s, Value(Timestamp{1720512300, 123456789})},
                              {u"where"_s, Value(GeoPoint{12.5, -7.25})},
                              {u"tags"_s, Value(Value::Array{Value(1), Value(2.5), Value(), Value(true)})},
                              {u"link"_s, Value(Reference{u"notes/"_s + first.id})},
                              {u"blob"_s, Value(QByteArray("\x00\x01", 2))}};
        awaitSync(profile.set(fields));
        DocumentSnapshot stored = awaitSync(profile.get());
        QVERIFY(stored.exists);
        QCOMPARE(stored.fields, fields);
        // set replaces the document: after this write only FullName remains, not a merge with the
        // earlier fields.
        awaitSync(profile.set({{u"FullName"_s, Value(u"Ann"_s)}}));
        stored = awaitSync(profile.get());
        QCOMPARE(stored.fields, (FieldMap{{u"FullName"_s, Value(u"Ann"_s)}}));

        // Grievances: appended under fresh identifiers, never readable.
        const FieldMap grievance{{u"name"_s, Value(u"Ann"_s)}, {u"message"_s, Value(u"Hello"_s)}};
        const DocumentReference a = awaitSync(db.collection(u"Grievances"_s).add(grievance));
        const DocumentReference b = awaitSync(db.collection(u"Grievances"_s).add(grievance));
        // Generated ids are 20 characters long and differ on each call.
        QCOMPARE(a.id().size(), 20);
        QVERIFY(a.id() != b.id());
        QCOMPARE(a.path(), u"Grievances/"_s + a.id());
        // Adding to Grievances succeeds but reading it is refused, so the collection is write-only
        // for this user.
        const auto refused = failureOf(db.collection(u"Grievances"_s).get());
        QVERIFY(refused);
        QCOMPARE(refused->service(), u"firestore"_s);
        QCOMPARE(refused->code(), u"permission-denied"_s);
        QCOMPARE(refused->text(), u"[firestore/permission-denied] "_s + refused->message());
        // Another student's profile is closed too.
        QCOMPARE(failureOf(db.collection(u"users"_s).doc(uniqueEmail(u"other"_s)).get())->code(),
                 u"permission-denied"_s);
        awaitSync(auth.signOut());
    }

    void documentRepliesResumeTheCallerOnItsThread()
    {
        initialise(); // the same app again when an earlier case made it
        AuthClient auth(messenger());
        awaitSync(auth.createUserWithEmailAndPassword(uniqueEmail(u"Threads"_s), password));
        // Replies are decoded on a background thread; the caller must still resume on the UI thread,
        // after a success as after a failure.
        const auto resumedOn = [](DocumentDb db) -> QCoro::Task<QList<QThread *>> {
            QList<QThread *> threads;
            const CollectionReference notes = db.collection(u"notes"_s);
            const QuerySnapshot all = co_await notes.get();
            threads << QThread::currentThread();
            co_await notes.where(u"department"_s, all.docs.first().fields.value(u"department"_s)).get();
            threads << QThread::currentThread();
            co_await notes.doc(all.docs.first().id).get();
            threads << QThread::currentThread();
            try {
                co_await db.collection(u"Grievances"_s).get();
            } catch (const CloudException &) {
                threads << QThread::currentThread();
            }
            co_return threads;
        };
        const QList<QThread *> threads = awaitSync(resumedOn(DocumentDb(messenger())));
        // All four entries must be the test's own thread.
        QCOMPARE(threads, QList<QThread *>(4, QThread::currentThread()));
        awaitSync(auth.signOut());
    }

    // No initialise or sign-in is needed, because doc() without an id returns a reference at once,
    // with nothing to await.
    void generatedDocumentReferencesAreFresh()
    {
        const CollectionReference users = DocumentDb(messenger()).collection(u"users"_s);
        const DocumentReference a = users.doc();
        QCOMPARE(a.id().size(), 20);
        QVERIFY(a.id() != users.doc().id());
        QCOMPARE(a.path(), u"users/"_s + a.id());
    }
};

// QTEST_MAIN builds the application object and runs the slots in declaration order, which the
// first case relies on.
QTEST_MAIN(TestCloudClients)
#include "tst_cloud_clients.moc"
