// Requests per second and latency of an equality query and a document get on a collection of
// 10,000 documents: embedded, over HTTP, and a bare SQLite lookup of the same rows as the floor. The
// runs take turns in short batches (floor, embedded, HTTP, floor, ...) so that a noisy machine slows
// them alike. Each figure ends in one line
// "bench-cloud: <measure> <value> <unit>; floor <value>; ratio <r> (goal <g>)".
#include <velnor/localcloud/service.h>

#include "database.h"
#include "document_store.h"
#include "value_codec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;
using namespace velnor::localcloud;

namespace {

// Documents get ids 100000 to 109999, one per index, both in the service's store and in the floor
// table.
constexpr int documentCount = 10000;
constexpr int departmentCount = 1000; // ten documents per department
// These requests are recorded per run; the warm-up requests come on top.
constexpr int requestCount = 20000;   // of each kind
// Each batch is requestCount / batchCount = 500 requests, so every run needs all 40 turns to reach
// 20000.
constexpr int batchCount = 40;        // turns each kind takes

// The results of one run: throughput over the summed batch times, and the median and
// 99th-percentile single-request times in microseconds. All are zero when nothing was measured.
struct Figures
{
    double perSecond = 0;
    double p50Micros = 0;
    double p99Micros = 0;
};

// One kind of request, measured in turns with the others.
class Run
{
public:
    using Once = std::function<bool(int)>;
    Run(const char *name, Once once) : m_name(name), m_once(std::move(once))
    {
        m_samples.reserve(requestCount);
    }

    // Runs the next batch; false when a request failed.
    bool batch()
    {
        // Only the first batch warms up, with 200 unrecorded requests at indices 0 to 199, which
        // are measured again right after.
        if (m_next == 0) {
            for (int i = 0; i < 200; ++i) // warm-up
                m_once(i);
        }
        // m_next persists across batches, so each index from 0 to 19999 is measured once; the
        // first batch covers 0 to 499.
        const int end = m_next + requestCount / batchCount;
        // The batch's wall time, timer overhead included, feeds requests per second; the
        // per-request timers feed the percentiles.
        QElapsedTimer total;
        total.start();
        for (; m_next < end; ++m_next) {
            QElapsedTimer t;
            t.start();
            // One failure ends the batch without adding its time, and main then stops the whole
            // benchmark.
            if (!m_once(m_next)) {
                std::fprintf(stderr, "%s: request %d failed\n", m_name, m_next);
                return false;
            }
            m_samples.append(t.nsecsElapsed());
        }
        m_nanos += total.nsecsElapsed();
        return true;
    }

    // With 20000 samples the median is sorted[10000] and the 99th percentile sorted[19800]; 20000
    // requests over a summed 0.5 s give 40000 req/s.
    Figures figures() const
    {
        if (m_samples.isEmpty() || m_nanos == 0)
            return {};
        QList<qint64> sorted = m_samples;
        std::sort(sorted.begin(), sorted.end());
        return {sorted.size() / (double(m_nanos) / 1e9), double(sorted[sorted.size() / 2]) / 1000.0,
                double(sorted[sorted.size() * 99 / 100]) / 1000.0};
    }

private:
    const char *m_name;
    Once m_once;
    QList<qint64> m_samples;
    qint64 m_nanos = 0;
    // The next request index, kept across batches.
    int m_next = 0;
};

// i % 1000 spreads consecutive indices over all departments; each name is shared by the ten
// indices i, i+1000, ..., i+9000 below documentCount.
QByteArray departmentOf(int i)
{
    return "Department " + QByteArray::number(i % departmentCount);
}

// 7919 has no common factor with 10000, so any 10000 consecutive i map to distinct ids covering
// 100000 to 109999. For example, i = 1 gives 107919 and i = 2 gives 105838, so successive gets
// jump about the table instead of walking it in order.
QByteArray docIdOf(int i)
{
    return QByteArray::number(100000 + (i * 7919) % documentCount);
}

// A runQuery on notes whose department string equals departmentOf(i), matching the ten documents
// written with that name.
QByteArray queryBody(int i)
{
    return R"({"structuredQuery":{"from":[{"collectionId":"notes"}],"where":{"fieldFilter":{"field":{"fieldPath":)"
           R"("department"},"op":"EQUAL","value":{"stringValue":")" +
           departmentOf(i) + R"("}}}}})";
}

// The project the service answers for, as the app's default.
const QByteArray docs = "/v1/projects/" + QString::fromUtf16(Service::defaultProjectId).toLatin1() +
                        "/databases/(default)/documents";

// One TCP connection serves every request, so connection set-up is not timed; each request waits
// for its whole reply.
class HttpClient
{
public:
    bool connect(quint16 port)
    {
        m_socket.connectToHost(u"127.0.0.1"_s, port);
        return m_socket.waitForConnected(5000);
    }
    bool request(const QByteArray &method, const QByteArray &path, const QByteArray &token,
                 const QByteArray &body)
    {
        // Content-Length is always sent, zero for a GET, so the server knows where each body ends
        // on the kept-alive HTTP/1.1 connection.
        m_socket.write(method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                       token + "\r\nContent-Type: application/json\r\nContent-Length: " +
                       QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QByteArray in;
        qsizetype headerEnd = -1, length = -1;
        while (true) {
            // Once the blank line ending the headers is in, the body length is read from
            // Content-Length.
            if (headerEnd < 0 && (headerEnd = in.indexOf("\r\n\r\n")) >= 0) {
                const qsizetype at = in.indexOf("Content-Length: ");
                length = in.mid(at + 16, in.indexOf('\r', at) - at - 16).toLongLong();
            }
            // With headers ending at 80 and a length of 120, the reply is complete at 204 bytes.
            // Success means only the 200 status line; the body is not parsed.
            if (headerEnd >= 0 && in.size() >= headerEnd + 4 + length)
                return in.startsWith("HTTP/1.1 200");
            // Five seconds of silence fails the request, which stops the benchmark.
            if (!m_socket.waitForReadyRead(5000))
                return false;
            in += m_socket.readAll();
        }
    }

private:
    QTcpSocket m_socket;
};

// One table row. The last column is the floor's throughput divided by this run's: 50000 against
// 12500 req/s gives 4.00x. A run with no figures shows 0.
void print(const char *what, const char *how, const Figures &f, const Figures &floor)
{
    std::printf("%-16s %-10s %10.0f %9.1f %9.1f %8.2fx\n", what, how, f.perSecond, f.p50Micros, f.p99Micros,
                f.perSecond > 0 ? floor.perSecond / f.perSecond : 0);
}

// The standard line: the median time a request takes, beside the floor's. The median, since a loaded
// machine's stalls land on the mean of whichever run they happen to hit.
void figure(const char *what, const char *how, const Figures &f, const Figures &floor, const char *goal)
{
    // A median of 30.0 us against a floor of 10.0 us gives 3.00, just meeting a goal of "<= 3".
    std::printf("bench-cloud: %s %s, median time a request %.1f us; floor %.1f; ratio %.2f (goal %s)\n", what,
                how, f.p50Micros, floor.p50Micros, floor.p50Micros > 0 ? f.p50Micros / floor.p50Micros : 0,
                goal);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The temporary directory holds both databases and goes away when main returns.
    QTemporaryDir dir;
    Service service(dir.path());
    if (!service.isOpen()) {
        std::fprintf(stderr, "cannot open the store: %s\n", qPrintable(service.errorString()));
        return 1;
    }

    // The collection, written straight into the store in one transaction.
    QList<std::pair<QByteArray, QByteArray>> rows; // id, fields JSON, for the floor
    {
        // A second Database on the same file writes the documents directly, bypassing the REST
        // layer, under its lock and one transaction, so the 10000 writes commit together.
        detail::Database db(dir.filePath(u"cloud.sqlite3"_s));
        detail::DocumentStore store(db);
        QMutexLocker lock(&db.lock());
        detail::Transaction tx(db);
        for (int i = 0; i < documentCount; ++i) {
            const QJsonObject fields{
                {u"department"_s, QJsonObject{{u"stringValue"_s, QString::fromLatin1(departmentOf(i))}}},
                {u"bannerUrl"_s, QJsonObject{{u"stringValue"_s, u"file:///banner.png"_s}}},
                {u"rank"_s, QJsonObject{{u"integerValue"_s, QString::number(i)}}}};
            // Ids follow i, so rows[i] lines up with departmentOf(i) when the floor table is
            // filled below.
            const QByteArray id = QByteArray::number(100000 + i);
            store.write(u"notes"_s, QString::fromLatin1(id), fields, false, nullptr);
            rows.append({id, QJsonDocument(fields).toJson(QJsonDocument::Compact)});
        }
        tx.commit();
    }

    // The floor: the same rows in a plain indexed table, read with prepared statements.
    sqlite3 *floorDb = nullptr;
    sqlite3_open(dir.filePath(u"floor.sqlite3"_s).toUtf8().constData(), &floorDb);
    // The floor uses WAL journaling, a WITHOUT ROWID table keyed by id, and an index on
    // (department, id) that serves both the equality filter and its ORDER BY id. BEGIN opens the
    // transaction that COMMIT closes after the inserts.
    sqlite3_exec(
        floorDb,
        "PRAGMA journal_mode=WAL; CREATE TABLE rows(id TEXT PRIMARY KEY, department TEXT, fields TEXT)"
        " WITHOUT ROWID; CREATE INDEX rows_department ON rows(department, id); BEGIN",
        nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(floorDb, "INSERT INTO rows VALUES(?, ?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < documentCount; ++i) {
        const QByteArray dept = departmentOf(i);
        // SQLITE_TRANSIENT makes SQLite copy each value at bind time, since dept is freed every
        // iteration.
        sqlite3_bind_text(insert, 1, rows[i].first.constData(), int(rows[i].first.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, dept.constData(), int(dept.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, rows[i].second.constData(), int(rows[i].second.size()),
                          SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // Reset lets the one prepared insert run again; the next binds replace these values.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(floorDb, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt *floorQuery = nullptr, *floorGet = nullptr;
    sqlite3_prepare_v2(floorDb, "SELECT id, fields FROM rows WHERE department = ? ORDER BY id", -1,
                       &floorQuery, nullptr);
    sqlite3_prepare_v2(floorDb, "SELECT id, fields FROM rows WHERE id = ?", -1, &floorGet, nullptr);
    // Steps every matching row and copies id and fields out, as a reader of the data would. It
    // returns true only when at least one non-empty row came back, so an unknown key counts as a
    // failed request.
    const auto readAll = [](sqlite3_stmt *st, const QByteArray &key) {
        sqlite3_bind_text(st, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        int n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QByteArray id(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)),
                                sqlite3_column_bytes(st, 0));
            const QByteArray fields(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)),
                                    sqlite3_column_bytes(st, 1));
            n += int(id.size() + fields.size()) > 0;
        }
        // Resetting lets the next call rebind and rerun the same prepared statement.
        sqlite3_reset(st);
        return n > 0;
    };

    // A student's token for the embedded and HTTP runs (same store, same signing secret).
    Request signUp;
    signUp.method = "POST";
    signUp.path = "/identitytoolkit.googleapis.com/v1/accounts:signUp";
    signUp.body = R"({"email":"bench@example.com","password":"bench-password"})";
    // The token is the sign-up reply's idToken; this one account serves every embedded and HTTP
    // request.
    const QByteArray token =
        QJsonDocument::fromJson(service.handle(signUp).body).object().value(u"idToken").toString().toLatin1();

    // Calls the service in process, with no socket, sending the same Authorization header as the
    // HTTP runs; only status 200 counts as success.
    const auto embedded = [&](const QByteArray &method, const QByteArray &path, const QByteArray &body) {
        Request r;
        r.method = method;
        r.path = path;
        r.body = body;
        r.headers.append({QByteArrayLiteral("Authorization"), "Bearer " + token});
        return service.handle(r).status == 200;
    };

    // This mode skips the floor, the server and the other runs, and ignores failed batches.
    if (app.arguments().contains(u"--embedded-query-only"_s)) { // for profiling
        Run query("query", [&](int i) { return embedded("POST", docs + ":runQuery", queryBody(i)); });
        for (int turn = 0; turn < batchCount; ++turn)
            query.batch();
        std::printf("embedded equality query: %.0f req/s\n", query.figures().perSecond);
        return 0;
    }
    // The HTTP service first, so that every kind can take its turns from the start.
    QProcess server;
    // The server reads the same data directory, so it answers from the documents written above;
    // port 0 lets it choose one.
    server.start(QCoreApplication::applicationDirPath() + u"/velnor-cloud"_s,
                 {u"serve"_s, u"--port"_s, u"0"_s, u"--data"_s, dir.path()});
    server.waitForReadyRead(10000);
    // The port is the number after the last colon of the server's first output line. No line or no
    // number gives 0, and the HTTP runs are then left out.
    const quint16 port = quint16(server.readLine().trimmed().split(':').last().toUInt());
    HttpClient http;
    const bool overHttp = port != 0 && http.connect(port);
    if (!overHttp)
        std::fprintf(stderr, "velnor-cloud serve did not start\n");

    Run floorQ("floorQ", [&](int i) { return readAll(floorQuery, departmentOf(i)); });
    Run embQ("embQ", [&](int i) { return embedded("POST", docs + ":runQuery", queryBody(i)); });
    Run httpQ("httpQ", [&](int i) { return http.request("POST", docs + ":runQuery", token, queryBody(i)); });
    Run floorG("floorG", [&](int i) { return readAll(floorGet, docIdOf(i)); });
    Run embG("embG", [&](int i) { return embedded("GET", docs + "/notes/" + docIdOf(i), {}); });
    Run httpG("httpG", [&](int i) { return http.request("GET", docs + "/notes/" + docIdOf(i), token, {}); });
    // Without a connected server the HTTP runs never take a turn, and their table rows print
    // zeros.
    QList<Run *> runs{&floorQ, &embQ, &floorG, &embG};
    if (overHttp)
        runs << &httpQ << &httpG;
    // Any failed batch ends the program with status 1 before anything is printed.
    for (int turn = 0; turn < batchCount; ++turn) {
        for (Run *run : runs) {
            if (!run->batch())
                return 1;
        }
    }
    // The server is stopped before printing; the runs already hold their samples.
    server.kill();
    server.waitForFinished();

    std::printf("%d documents, %d requests of each kind in %d turns taken in order with the others; the "
                "equality query matches %d documents\n\n",
                documentCount, requestCount, batchCount, documentCount / departmentCount);
    std::printf("%-16s %-10s %10s %9s %9s %9s\n", "operation", "path", "req/s", "p50 us", "p99 us",
                "vs floor");
    // The floor is compared with itself, so its ratio column reads 1.00x.
    print("equality query", "sqlite", floorQ.figures(), floorQ.figures());
    print("equality query", "embedded", embQ.figures(), floorQ.figures());
    print("equality query", "http", httpQ.figures(), floorQ.figures());
    print("document get", "sqlite", floorG.figures(), floorG.figures());
    print("document get", "embedded", embG.figures(), floorG.figures());
    print("document get", "http", httpG.figures(), floorG.figures());
    std::printf("\n");
    // Only the embedded equality query has a goal: a median at most three times the floor's.
    figure("equality query", "embedded", embQ.figures(), floorQ.figures(), "<= 3");
    figure("equality query", "over HTTP", httpQ.figures(), floorQ.figures(), "none set");
    figure("document get", "embedded", embG.figures(), floorG.figures(), "none set");
    figure("document get", "over HTTP", httpG.figures(), floorG.figures(), "none set");
    // Statements are finalized before the connection closes, since sqlite3_close will not close a
    // connection with unfinalized statements.
    sqlite3_finalize(floorQuery);
    sqlite3_finalize(floorGet);
    sqlite3_close(floorDb);
    return 0;
}
