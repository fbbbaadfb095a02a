/*
 * Tests that a signed-in session outlives the app that created it by being kept in a real Secret
 * Service, and that overlapping credential-store requests each resolve to their own answer.
 * initTestCase writes and removes a probe entry to find out whether a Secret Service answers. It
 * then starts the shared CloudTestBackend, whose options and apps both tests use. The restart test
 * builds apps one after another against the same project options: the first signs up, the second
 * must be signed in at once, an app for another project must not be, and after sign-out a third
 * run starts signed out.
 */
#include "await_sync.h"
#include "cloud_test_backend.h"
#include "missing_tool.h"

#include <velnor/cloud/credential_store.h>

#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;

// The signed-in session across runs, kept in a real Secret Service (see with-keyring).
class TestCloudSession final : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase and shared by every row of every test, so each sign-up uses a
    // unique email rather than a fresh backend.
    CloudTestBackend m_backend;

private Q_SLOTS:
    void initTestCase()
    {
        // A separately named store, written and then removed, shows whether a Secret Service
        // answers at all; a failed write is reported through the missing-tool macro with the
        // message below.
        velnor::cloud::CredentialStore probe(u"velnor-cloud-probe"_s);
        if (!awaitSync(probe.write(u"probe"_s, "1")))
            VELNOR_SKIP_MISSING_TOOL("no Secret Service here; run under scripts/with-keyring");
        awaitSync(probe.remove(u"probe"_s));
        QString error;
        // If the backend fails to start, the case fails with the error text that start filled in.
        QVERIFY2(m_backend.start(&error), qPrintable(error));
    }

    // The same restart scenario runs once against the embedded app and once against the http one.
    void restartKeepsTheStudentSignedIn_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("embedded") << u"embedded"_s;
        QTest::newRow("http") << u"http"_s;
    }

    void restartKeepsTheStudentSignedIn()
    {
        QFETCH(QString, backend);
        // Taken once so the first, second and third runs all point at the same project and
        // therefore share one kept entry.
        const velnor::cloud::Options options = m_backend.options();
        const QString email = CloudTestBackend::uniqueEmail(u"Kept"_s);
        velnor::cloud::User user;
        {
            // The first app lives only inside this block, so it is destroyed before the second is
            // made; the second can then know the user only from what the store kept.
            auto first = m_backend.makeApp(backend, options);
            awaitSync(first->initialize());
            QVERIFY(!first->auth().currentUser());
            user = awaitSync(first->auth().signUp(email, u"Secret#123"_s));
        }

        // The next run: signed in at once, and its requests work from the kept session alone.
        RecordingTransport *recorder = nullptr;
        // makeApp fills in the recorder, which counts the second app's requests by matching text:
        // no accounts requests, and exactly one securetoken request.
        auto second = m_backend.makeApp(backend, options, &recorder);
        awaitSync(second->initialize());
        QCOMPARE(second->auth().currentUser(), std::optional<velnor::cloud::User>(user));
        // No such document exists, so an empty result is expected; the point is that the request
        // is answered using only the kept session.
        QVERIFY(!awaitSync(second->firestore().getDocument(u"users/"_s + user.email)).has_value());
        QCOMPARE(recorder->count(u"accounts:"_s), 0);
        QCOMPARE(recorder->count(u"securetoken"_s), 1);

        // Another project keeps its own entry.
        auto elsewhere = m_backend.makeApp(backend, m_backend.options(CloudTestBackend::freshProjectId()));
        awaitSync(elsewhere->initialize());
        QVERIFY(!elsewhere->auth().currentUser());

        // Signing out forgets the session for the runs after.
        awaitSync(second->auth().signOut());
        // The second app is destroyed before the third is made, so the third sees only what
        // sign-out left in the store.
        second.reset();
        auto third = m_backend.makeApp(backend, options);
        awaitSync(third->initialize());
        QVERIFY(!third->auth().currentUser());
    }

    // Requests started together, before any has answered, each get their own answer.
    void overlappingStoreRequestsKeepTheirAnswers()
    {
        // Named apart from the probe's store so the two do not share entries.
        velnor::cloud::CredentialStore store(u"velnor-cloud-overlap"_s);
        const QList<QString> keys{u"a"_s, u"b"_s, u"c"_s};
        // All three write tasks are created before the first co_await, so every write is issued
        // before any answer is awaited.
        const auto writeAll = [&]() -> QCoro::Task<QList<bool>> {
            std::vector<QCoro::Task<bool>> writes;
            for (const QString &key : keys)
                writes.push_back(store.write(key, "secret-" + key.toUtf8()));
            QList<bool> written;
            for (auto &write : writes)
                written.append(co_await std::move(write));
            co_return written;
        };
        QCOMPARE(awaitSync(writeAll()), QList<bool>({true, true, true}));

        const auto readAll = [&]() -> QCoro::Task<QList<std::optional<QByteArray>>> {
            std::vector<QCoro::Task<std::optional<QByteArray>>> reads;
            // A key that was never written is added and must read as nullopt, not as an error or
            // another key's value.
            for (const QString &key : keys + QList<QString>{u"never-written"_s})
                reads.push_back(store.read(key));
            QList<std::optional<QByteArray>> values;
            for (auto &read : reads)
                values.append(co_await std::move(read));
            co_return values;
        };
        const QList<std::optional<QByteArray>> values = awaitSync(readAll());
        QCOMPARE(values,
                 (QList<std::optional<QByteArray>>{"secret-a", "secret-b", "secret-c", std::nullopt}));

        // The keys are removed so later runs start empty, and the read of b that follows checks
        // that removal took effect.
        for (const QString &key : keys)
            awaitSync(store.remove(key));
        QVERIFY(!awaitSync(store.read(u"b"_s)).has_value());
    }
};

QTEST_MAIN(TestCloudSession)
#include "tst_cloud_session.moc"
