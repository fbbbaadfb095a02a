// The local service over HTTP against clients that hold its resources: replies never read, uploads
// that stall, heads that trickle, idle connections, a flood of sign-ups; and its stop on a signal.
#include "served_cloud.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>

#include <memory>
#include <signal.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The address sanitizer's quarantine keeps freed blocks resident on purpose: no memory figures there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Read only by the memory-growth check in unreadRepliesShareOneBudget. A true value there skips
// only the check on how much the server grew.
constexpr bool addressSanitized = true;
#else
constexpr bool addressSanitized = false;
#endif
#else
constexpr bool addressSanitized = false;
#endif

// Prefix for document requests. Callers append "/collection" or "/collection/id"; for example,
// docsPath + "/notes" lists the notes collection.
const QByteArray docsPath = "/v1/projects/demo-velnor/databases/(default)/documents";
// Account requests append a method and query string straight after the trailing colon, for example
// "signUp?key=k".
const QByteArray accountsPath = "/identitytoolkit.googleapis.com/v1/accounts:";

QByteArray httpRequest(const QByteArray &method, const QByteArray &path, const QByteArray &body = {},
                       const QByteArray &token = {})
{
    QByteArray bytes = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // An empty token adds no Authorization header, so the request goes out without sign-in.
    if (!token.isEmpty())
        bytes += "Authorization: Bearer " + token + "\r\n";
    // The length counts the body's bytes: a 20-byte body gives "Content-Length: 20". That tells
    // the server where the body ends.
    if (method == "POST" || method == "PATCH")
        bytes +=
            "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    // The extra CRLF closes the head. The body follows it byte for byte.
    return bytes + "\r\n" + body;
}

// Every account gets the same password, so a sign-in matches any earlier sign-up for the same
// address. The email is spliced in unescaped and must not contain a quote or a backslash.
QByteArray credentials(const QByteArray &email)
{
    return R"({"email":")" + email + R"(","password":"secret-12","returnSecureToken":true})";
}

QByteArray signUpRequest(const QByteArray &email)
{
    return httpRequest("POST", accountsPath + "signUp?key=k", credentials(email));
}

QByteArray signInRequest(const QByteArray &email)
{
    return httpRequest("POST", accountsPath + "signInWithPassword?key=k", credentials(email));
}

// A refusal for want of room: 503, a time to come back, and the service's error shape.
bool isBusyRefusal(const RawExchange &reply)
{
    // A missing Retry-After header reads as 0 and fails the test. All four conditions must hold at
    // once.
    return reply.status() == 503 && reply.header("Retry-After").toInt() > 0 &&
           reply.error().value(u"code").toInt() == 503 &&
           !reply.error().value(u"message").toString().isEmpty();
}

} // namespace

// init gives each test a fresh data directory and a freshly started server. Every exchange a test
// opens stays owned by m_calls until cleanup.
class tst_LocalcloudLimits : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stopSignalAnswersInFlightAndClosesTheStore_data();
    void stopSignalAnswersInFlightAndClosesTheStore();
    void unreadRepliesShareOneBudget();
    void heldBodyBudgetAnswersBusy();
    void passwordWorkIsBoundedAndSignInsGoFirst();
    void trickledHeadIsCutAtTheDeadline();
    void newClientIsAnsweredWhileConnectionsWait_data();
    void newClientIsAnsweredWhileConnectionsWait();

private:
    RawExchange *call(const QByteArray &bytes);
    int status(const QByteArray &bytes);
    bool refusedBusy(const QByteArray &bytes);
    QByteArray tokenFor(const QByteArray &email);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ServedCloud> m_server;
    // Keeping the exchanges alive here keeps the raw pointers that call() returns valid for the
    // whole test function.
    std::vector<std::unique_ptr<RawExchange>> m_calls;
};

// Runs before every test, so each test starts on an empty store. On failure it reports
// ServedCloud::tool().
void tst_LocalcloudLimits::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_server = std::make_unique<ServedCloud>();
    QVERIFY2(m_server->start(m_dir->path()), qPrintable(ServedCloud::tool()));
}

void tst_LocalcloudLimits::cleanup()
{
    // Connections are dropped first and the server second. The directory goes last, so the server
    // has stopped before its files are removed.
    m_calls.clear();
    m_server.reset();
    m_dir.reset();
}

RawExchange *tst_LocalcloudLimits::call(const QByteArray &bytes)
{
    // Starts the exchange without waiting for it. Callers decide when to wait.
    m_calls.push_back(std::make_unique<RawExchange>(m_server->port(), bytes));
    return m_calls.back().get();
}

int tst_LocalcloudLimits::status(const QByteArray &bytes)
{
    RawExchange *reply = call(bytes);
    reply->wait();
    return reply->status();
}

bool tst_LocalcloudLimits::refusedBusy(const QByteArray &bytes)
{
    RawExchange *reply = call(bytes);
    reply->wait();
    return isBusyRefusal(*reply);
}

// Signs up a new account and returns its idToken. The result is empty when the reply has none,
// which is why callers test it with isEmpty.
QByteArray tst_LocalcloudLimits::tokenFor(const QByteArray &email)
{
    RawExchange *reply = call(signUpRequest(email));
    reply->wait();
    return QJsonDocument::fromJson(reply->body()).object().value(u"idToken").toString().toLatin1();
}

void tst_LocalcloudLimits::stopSignalAnswersInFlightAndClosesTheStore_data()
{
    // Each row checks that its signal gives the same clean stop.
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

void tst_LocalcloudLimits::stopSignalAnswersInFlightAndClosesTheStore()
{
    QFETCH(int, signal);
    const QByteArray token = tokenFor("stop@example.com");
    // Twenty successful writes to one document leave pages in the store's write-ahead log, so the
    // checkpoint at the stop can be seen.
    for (int i = 1; i <= 20; ++i) {
        const QByteArray body = R"({"fields":{"n":{"integerValue":")" + QByteArray::number(i) + R"("}}})";
        QCOMPARE(status(httpRequest("PATCH", docsPath + "/users/stop@example.com", body, token)), 200);
    }
    const QString log = m_dir->path() + u"/cloud.sqlite3-wal"_s;
    QVERIFY(QFileInfo(log).size() > 0);
    // Password work runs one at a time: while the first sign-up answers, the second is in flight.
    RawExchange *first = call(signUpRequest("first@example.com"));
    RawExchange *second = call(signUpRequest("second@example.com"));
    QVERIFY(first->wait());
    QCOMPARE(first->status(), 200);
    ::kill(pid_t(m_server->process().processId()), signal);

    // The second sign-up was already in flight when the signal came, so it must still be answered
    // with 200 and not cut off.
    QVERIFY(second->wait());
    QCOMPARE(second->status(), 200);
    // The stop may take up to 30 s. Exit code 0 with a normal exit means the signal was handled
    // and did not kill the process.
    QVERIFY(m_server->process().waitForFinished(30000));
    QCOMPARE(m_server->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_server->process().exitCode(), 0);
    // An empty write-ahead log after the exit shows that its pages were written back into the
    // store.
    QVERIFY2(QFileInfo(log).size() == 0, "the store's log was not checkpointed");

    // A restart on the same directory proves the second account was committed. Signing in to it
    // would fail otherwise.
    QVERIFY(m_server->start(m_dir->path()));
    QCOMPARE(status(signInRequest("second@example.com")), 200);
}

void tst_LocalcloudLimits::unreadRepliesShareOneBudget()
{
    // A catalogue whose listing is a reply of several MiB.
    QTemporaryFile catalogue;
    QVERIFY(catalogue.open());
    catalogue.write("{");
    // Five entries of 900 KiB each, lettered 'a' to 'e', with commas only from the second entry
    // on. That is 4,608,000 bytes of text, so the listing passes the 4 MiB (4,194,304 bytes)
    // checked below.
    for (int i = 0; i < 5; ++i)
        catalogue.write((i ? ",\"notes/big" : "\"notes/big") + QByteArray::number(i) + R"(":{"text":")" +
                        QByteArray(900 * 1024, 'a' + char(i)) + "\"}");
    catalogue.write("}");
    catalogue.close();
    QProcess import;
    import.start(ServedCloud::tool(), {u"import"_s, catalogue.fileName(), u"--data"_s, m_dir->path()});
    QVERIFY(import.waitForFinished(60000));
    QCOMPARE(import.exitCode(), 0);
    const QByteArray token = tokenFor("reader@example.com");
    const QByteArray listing = httpRequest("GET", docsPath + "/notes", {}, token);
    RawExchange *whole = call(listing);
    QVERIFY(whole->wait());
    QCOMPARE(whole->status(), 200);
    QVERIFY(whole->body().size() > 4 * 1024 * 1024);

    // Baseline for the memory growth checked below.
    const double before = m_server->residentMiB();
    std::vector<std::unique_ptr<StalledClient>> stalled;
    // Twenty connections each ask for the ~4.4 MiB listing and never read it. Held whole, their
    // replies would come to about 88 MiB.
    for (int i = 0; i < 20; ++i) {
        stalled.push_back(std::make_unique<StalledClient>(m_server->port()));
        QVERIFY(stalled.back()->write(listing));
    }
    // Once the replies nobody reads fill the budget, a large reply is refused; small ones are
    // still answered.
    QVERIFY(QTest::qWaitFor([&] { return m_server->residentMiB() - before > 50; }, 120000));
    // Retried for up to 120 s. Each attempt adds another exchange to m_calls.
    QVERIFY(QTest::qWaitFor([&] { return refusedBusy(listing); }, 120000));
    QCOMPARE(status(httpRequest("GET", docsPath + "/Carousel%20Ads", {}, token)), 200);
    const double growth = m_server->residentMiB() - before;
    // 150 MiB caps the growth even with twenty unread replies. The cap is waived under the address
    // sanitizer.
    QVERIFY2(addressSanitized || growth < 150, qPrintable(u"the server grew by %1 MiB"_s.arg(growth)));

    stalled.clear(); // their replies are dropped with them, and the budget is free again
    // The budget is freed as the stalled connections close, so the full listing is retried until
    // it succeeds again.
    QTRY_COMPARE_WITH_TIMEOUT(status(listing), 200, 120000);
}

void tst_LocalcloudLimits::heldBodyBudgetAnswersBusy()
{
    const QByteArray token = tokenFor("writer@example.com");
    // The token must be fetched before the uploads fill the budget, because sign-ups are among the
    // requests refused below.
    QVERIFY(!token.isEmpty());
    // Eight uploads of nearly the largest body each, stalled before their last byte, hold the
    // whole budget for bodies.
    const qsizetype largest = 4 * 1024 * 1024;
    std::vector<std::unique_ptr<StalledClient>> uploads;
    for (int i = 0; i < 8; ++i) {
        uploads.push_back(std::make_unique<StalledClient>(m_server->port()));
        // Each upload declares 4 MiB but sends one byte less. The server then waits for a last
        // byte that never comes: 8 × 4 MiB held at once.
        QVERIFY(uploads.back()->write(
            "PATCH " + docsPath + "/users/writer@example.com HTTP/1.1\r\nHost: x\r\nContent-Length: " +
            QByteArray::number(largest) + "\r\n\r\n" + QByteArray(largest - 1, ' ')));
    }
    const QByteArray grievance = R"({"fields":{"message":{"stringValue":"hello"}}})";
    // Each with the refusal its client understands: an account error code, or a document status.
    const QList<std::pair<QByteArray, QString>> ordinary{
        {signInRequest("writer@example.com"), u"TOO_MANY_ATTEMPTS_TRY_LATER"_s},
        {signUpRequest("newcomer@example.com"), u"TOO_MANY_ATTEMPTS_TRY_LATER"_s},
        {httpRequest("PATCH", docsPath + "/users/writer@example.com", grievance, token), u"UNAVAILABLE"_s},
        {httpRequest("POST", docsPath + "/Grievances", grievance, token), u"UNAVAILABLE"_s},
    };
    // The uploads may still be streaming in, so a refusal is awaited first, for up to 30 s.
    QTRY_VERIFY_WITH_TIMEOUT(refusedBusy(ordinary[0].first), 30000);
    // Four rounds of four requests: all sixteen must be busy refusals.
    for (int round = 0; round < 4; ++round) {
        for (const auto &[request, code] : ordinary) {
            RawExchange *reply = call(request);
            QVERIFY(reply->wait());
            QVERIFY2(isBusyRefusal(*reply), reply->body().constData());
            const QJsonObject error = reply->error();
            // Account replies carry the code as the start of the message, and document replies
            // carry it as the status. Either one passes for each request.
            QVERIFY2(error.value(u"message").toString().startsWith(code) || error.value(u"status") == code,
                     reply->body().constData());
        }
    }

    uploads.clear();
    // Closing the uploads frees the budget, and the sign-in is retried until it gets 200.
    QTRY_COMPARE_WITH_TIMEOUT(status(ordinary[0].first), 200, 30000);
}

void tst_LocalcloudLimits::passwordWorkIsBoundedAndSignInsGoFirst()
{
    // The account signed in to below exists before the flood starts, so that sign-in does not add
    // password work of its own beforehand.
    QVERIFY(!tokenFor("student@example.com").isEmpty());
    std::vector<RawExchange *> flood;
    for (int i = 0; i < 40; ++i)
        flood.push_back(call(signUpRequest("flood" + QByteArray::number(i) + "@example.com")));
    // The excess is refused at once instead of queueing behind the rest.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::any_of(flood.begin(), flood.end(), [](auto *r) { return isBusyRefusal(*r); }), 10000);
    RawExchange *signIn = call(signInRequest("student@example.com"));
    QVERIFY(signIn->wait());
    QCOMPARE(signIn->status(), 200);
    // Counts the sign-ups still unanswered at the moment the sign-in got its 200. One or more
    // means the sign-in went ahead of queued work.
    const auto waiting = std::count_if(flood.begin(), flood.end(), [](auto *r) { return !r->finished(); });
    QVERIFY2(waiting > 0, "the sign-in waited for every sign-up queued before it");
    for (RawExchange *reply : flood) {
        QVERIFY(reply->wait());
        // Each sign-up ends either accepted or refused as busy. None hangs or fails in another
        // way.
        QVERIFY2(reply->status() == 200 || isBusyRefusal(*reply), reply->body().constData());
    }
}

void tst_LocalcloudLimits::trickledHeadIsCutAtTheDeadline()
{
    StalledClient trickle(m_server->port());
    // The request line is complete, but the head never ends: each "X" extends an unfinished header
    // line.
    QVERIFY(trickle.write("GET " + docsPath + "/notes HTTP/1.1\r\n"));
    QTimer drip;
    // drip is declared after trickle and so is destroyed first. The timer stops before the client
    // it writes to is gone.
    QObject::connect(&drip, &QTimer::timeout, [&trickle] { trickle.write("X"); });
    // One byte every 500 ms means about 24 bytes arrive within the 12 s allowed.
    drip.start(500);
    // Each byte would reset an idle timer; the head's deadline holds however the bytes come.
    QTRY_VERIFY_WITH_TIMEOUT(trickle.closedByServer(), 12000);
}

void tst_LocalcloudLimits::newClientIsAnsweredWhileConnectionsWait_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("sent");
    // A head left open on an unfinished header line, on 300 connections.
    QTest::newRow("heads sent in part") << 300 << "GET " + docsPath + "/notes HTTP/1.1\r\nX-Slow: ";
    // 1100 connections that send nothing. Only this row passes the 1024 tested below.
    QTest::newRow("idle, more than there are slots") << 1100 << QByteArray();
}

void tst_LocalcloudLimits::newClientIsAnsweredWhileConnectionsWait()
{
    QFETCH(int, count);
    QFETCH(QByteArray, sent);
    // The token is fetched before the holders connect, so its sign-up does not compete with them.
    const QByteArray token = tokenFor("newcomer@example.com");
    std::vector<std::unique_ptr<StalledClient>> holders;
    for (int i = 0; i < count; ++i) {
        holders.push_back(std::make_unique<StalledClient>(m_server->port()));
        // Every holder must connect, or the row would not load the server as intended.
        QVERIFY(holders.back()->isConnected());
        if (!sent.isEmpty())
            QVERIFY(holders.back()->write(sent));
    }
    // Well before any of them could time out.
    RawExchange *reply = call(httpRequest("GET", docsPath + "/notes", {}, token));
    // 4 s is short of any timeout that could free a holder, so the answer must come while all of
    // them still wait.
    QVERIFY(reply->wait(4000));
    QCOMPARE(reply->status(), 200);
    if (count > 1024)
        QTRY_VERIFY_WITH_TIMEOUT(holders.front()->closedByServer(), 4000); // the longest waiting goes first
}

QTEST_GUILESS_MAIN(tst_LocalcloudLimits)
#include "tst_localcloud_limits.moc"
