/*
 * Runs a local cloud server from a temporary data directory and tests it end to end over HTTP,
 * through both a network access manager and raw TCP sockets. Its command-line tool is also run
 * against the same directory. Each test drives the server through `send` and `signUp`, or through
 * `runTool` and `rawStatus`, and checks status codes and JSON bodies. The store persists across
 * test functions, so accounts and documents from earlier tests are still present later. `cleanup`
 * restarts the server if a test left it stopped.
 */
#include "served_cloud.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Prefix of every document REST path. The `name` a document returns drops the leading `/v1/`
// segment.
const QByteArray docsPath = "/v1/projects/demo-velnor/databases/(default)/documents";

// Path of the command-line tool that also runs the server. `initTestCase` fails early if no file
// exists there.
QString tool()
{
    return ServedCloud::tool();
}

// Result of one request. `status` stays 0 when no HTTP status arrived, for example on the
// 30-second timeout in `send`. `json` is null when the body is not JSON.
struct HttpReply
{
    int status = 0;
    QJsonDocument json;
    // Returns an empty object when the body is a JSON array, as `:runQuery` replies are.
    QJsonObject object() const { return json.object(); }
};

} // namespace

class tst_LocalcloudHttp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void sessionAndRulesOverTheWire();
    void acknowledgedWritesSurviveAKill();
    void addUserReadsThePasswordFromStandardInput();
    void importMapsPlainJsonToValues();
    void importRejectsABadFileWithoutWriting();
    void rawRequestsGetTheRightStatus_data();
    void rawRequestsGetTheRightStatus();
    void authorizationSchemeIsCaseInsensitive_data();
    void authorizationSchemeIsCaseInsensitive();

private:
    bool startServer();
    void stopServer();
    HttpReply send(const QByteArray &verb, const QByteArray &path, const QByteArray &body = {},
                   const QString &token = {});
    QString signUp(const QString &email, const QString &password);
    int runTool(const QStringList &args, const QByteArray &input = {}, QByteArray *output = nullptr);

    QTemporaryDir m_dir;
    ServedCloud m_server;
    // Copied from the server on every start, so requests after a restart go to whatever port the
    // new process reports.
    quint16 m_port = 0;
    QNetworkAccessManager m_network;
};

void tst_LocalcloudHttp::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFileInfo::exists(tool()), qPrintable(tool()));
    QVERIFY(startServer());
}

void tst_LocalcloudHttp::cleanup()
{
    // Runs after each test function, so a test that killed the server and failed before restarting
    // it does not break the tests that follow.
    if (m_server.process().state() == QProcess::NotRunning)
        QVERIFY(startServer());
}

bool tst_LocalcloudHttp::startServer()
{
    const bool started = m_server.start(m_dir.path());
    // The port is read even when starting failed; the caller sees the failure through the returned
    // flag.
    m_port = m_server.port();
    return started;
}

void tst_LocalcloudHttp::stopServer()
{
    m_server.kill();
}

HttpReply tst_LocalcloudHttp::send(const QByteArray &verb, const QByteArray &path, const QByteArray &body,
                                   const QString &token)
{
    QNetworkRequest request(QUrl::fromEncoded("http://127.0.0.1:" + QByteArray::number(m_port) + path));
    // Token refresh expects a form-encoded body, so any path containing `securetoken` gets that
    // content type. Every other call sends JSON.
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      path.contains("securetoken") ? QByteArrayLiteral("application/x-www-form-urlencoded")
                                                   : QByteArrayLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    QNetworkReply *reply = m_network.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Caps the wait at 30 seconds. If the reply never finishes, the status attribute is invalid
    // and `toInt` yields 0, which fails the test's status comparison.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    HttpReply out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                  QJsonDocument::fromJson(reply->readAll())};
    reply->deleteLater();
    return out;
}

QString tst_LocalcloudHttp::signUp(const QString &email, const QString &password)
{
    const QJsonObject body{{u"email"_s, email}, {u"password"_s, password}, {u"returnSecureToken"_s, true}};
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    HttpReply reply = send("POST", "/identitytoolkit.googleapis.com/v1/accounts:signUp?key=any", json);
    // The data directory persists across tests, so the account may already exist; a non-200
    // sign-up falls back to signing in with the same credentials. Both failing returns an empty
    // token.
    if (reply.status != 200)
        reply = send("POST", "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword?key=any", json);
    return reply.object().value(u"idToken").toString();
}

int tst_LocalcloudHttp::runTool(const QStringList &args, const QByteArray &input, QByteArray *output)
{
    QProcess process;
    // Adds `--data` with the server's directory, so the tool writes to the store the running
    // server reads.
    process.start(tool(), args + QStringList{u"--data"_s, m_dir.path()});
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    // Standard output and error are joined and overwrite the caller's buffer, so messages are
    // found on either stream.
    if (output)
        *output = process.readAllStandardOutput() + process.readAllStandardError();
    // A crash reports -1, so it never matches an expected exit code of 0 or 1.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void tst_LocalcloudHttp::sessionAndRulesOverTheWire()
{
    const QByteArray json = R"({"email":"wire@example.com","password":"secret-1","returnSecureToken":true})";
    const HttpReply created = send("POST", "/identitytoolkit.googleapis.com/v1/accounts:signUp?key=k", json);
    QCOMPARE(created.status, 200);
    const QString token = created.object().value(u"idToken").toString();
    const HttpReply again = send("POST", "/identitytoolkit.googleapis.com/v1/accounts:signUp?key=k", json);
    // Signing up the same email again is rejected with 400 and the message `EMAIL_EXISTS` inside
    // an `error` object.
    QCOMPARE(again.status, 400);
    QCOMPARE(again.object().value(u"error").toObject().value(u"message").toString(), u"EMAIL_EXISTS"_s);

    const HttpReply refreshed = send("POST", "/securetoken.googleapis.com/v1/token?key=k",
                                     "grant_type=refresh_token&refresh_token=" +
                                         created.object().value(u"refreshToken").toString().toLatin1());
    QCOMPARE(refreshed.status, 200);
    // The refresh reply names its token `id_token`, unlike the `idToken` of sign-up.
    QVERIFY(!refreshed.object().value(u"id_token").toString().isEmpty());

    const QByteArray profile = docsPath + "/users/wire@example.com";
    QCOMPARE(send("PATCH", profile, R"({"fields":{"FullName":{"stringValue":"Wire"}}})", token).status, 200);
    const HttpReply read = send("GET", profile, {}, token);
    QCOMPARE(read.status, 200);
    QCOMPARE(read.object().value(u"name").toString(),
             u"projects/demo-velnor/databases/(default)/documents/users/wire@example.com"_s);
    // A valid token is still refused for this collection, while the same token can read and write
    // its own `users` document.
    QCOMPARE(send("GET", docsPath + "/Grievances", {}, token).status, 403);
    // The owner's own document without a token gets 403.
    QCOMPARE(send("GET", profile).status, 403);
    const HttpReply query = send("POST", docsPath + ":runQuery",
                                 R"({"structuredQuery":{"from":[{"collectionId":"Carousel Ads"}]}})", token);
    QCOMPARE(query.status, 200);
    QVERIFY(query.json.isArray());
}

void tst_LocalcloudHttp::acknowledgedWritesSurviveAKill()
{
    const QString token = signUp(u"durable@example.com"_s, u"secret-1"_s);
    QVERIFY(!token.isEmpty());
    const QByteArray profile = docsPath + "/users/durable@example.com";
    for (int i = 1; i <= 20; ++i) {
        // Integer values travel as JSON strings, so `i` is written between quotes.
        const QByteArray body = R"({"fields":{"n":{"integerValue":")" + QByteArray::number(i) + R"("}}})";
        QCOMPARE(send("PATCH", profile, body, token).status, 200);
    }
    // Kills the process rather than asking it to stop. The read that follows shows the last
    // acknowledged write, `n` equal to 20, was already on disk.
    stopServer();
    QVERIFY(startServer());
    // The old token still holds: the signing secret is kept in the store.
    const HttpReply read = send("GET", profile, {}, token);
    QCOMPARE(read.status, 200);
    QCOMPARE(
        read.object().value(u"fields").toObject().value(u"n").toObject().value(u"integerValue").toString(),
        u"20"_s);
}

void tst_LocalcloudHttp::addUserReadsThePasswordFromStandardInput()
{
    QByteArray output;
    // The password comes only from standard input, so it never appears in the argument list.
    QCOMPARE(runTool({u"add-user"_s, u"Tool.User@Example.com"_s}, "pass-word-1\n", &output), 0);
    // The mixed-case address is reported in lowercase, and sign-in succeeds with the lowercase
    // form.
    QVERIFY2(output.contains("tool.user@example.com"), output.constData());
    // The password must not be echoed to either output stream.
    QVERIFY(!output.contains("pass-word-1"));
    const HttpReply signIn = send("POST", "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword",
                                  R"({"email":"tool.user@example.com","password":"pass-word-1"})");
    QCOMPARE(signIn.status, 200);
    // A second add for an existing address exits with 1, even though the password differs.
    QCOMPARE(runTool({u"add-user"_s, u"tool.user@example.com"_s}, "another-1\n", &output), 1);
    QVERIFY2(output.contains("already exists"), output.constData());
    // A three-character password is below the six-character minimum and exits with 1.
    QCOMPARE(runTool({u"add-user"_s, u"short@example.com"_s}, "abc\n", &output), 1);
    QVERIFY2(output.contains("at least 6 characters"), output.constData());
}

void tst_LocalcloudHttp::importMapsPlainJsonToValues()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(R"({
        "notes/imp": {"department": "Imported", "rank": 3, "ratio": 0.5, "open": true, "none": null,
                      "tags": ["a", 1], "meta": {"k": "v"}},
        "notes/imp/subjects/s1": {"subject": "One",
                                  "when": {"$timestamp": "2024-05-01T10:00:00+01:00"},
                                  "raw": {"$value": {"bytesValue": "AAE="}}}
    })");
    file.close();
    QByteArray output;
    QCOMPARE(runTool({u"import"_s, file.fileName()}, {}, &output), 0);
    // Two keys in the file become two documents, so the tool reports `imported 2`.
    QVERIFY2(output.contains("imported 2"), output.constData());

    // The address may already exist from an earlier test, so this relies on the sign-in fallback
    // in `signUp`.
    const QString token = signUp(u"reader@example.com"_s, u"secret-1"_s);
    const QJsonObject dept =
        send("GET", docsPath + "/notes/imp", {}, token).object().value(u"fields").toObject();
    // Each plain JSON kind maps to one typed value. For example, `3` becomes `integerValue` `"3"`
    // (a string) and `0.5` becomes `doubleValue` `0.5`. Arrays and objects become `arrayValue` and
    // `mapValue` recursively.
    const QJsonObject expectedDept = QJsonDocument::fromJson(R"({
        "department": {"stringValue": "Imported"}, "rank": {"integerValue": "3"}, "ratio": {"doubleValue": 0.5},
        "open": {"booleanValue": true}, "none": {"nullValue": null},
        "tags": {"arrayValue": {"values": [{"stringValue": "a"}, {"integerValue": "1"}]}},
        "meta": {"mapValue": {"fields": {"k": {"stringValue": "v"}}}}})")
                                         .object();
    QCOMPARE(dept, expectedDept);
    const QJsonObject subject =
        send("GET", docsPath + "/notes/imp/subjects/s1", {}, token).object().value(u"fields").toObject();
    // `$timestamp` is normalised to UTC: the +01:00 offset moves the hour from 10 to 09 with a `Z`
    // suffix.
    QCOMPARE(subject.value(u"when").toObject().value(u"timestampValue").toString(),
             u"2024-05-01T09:00:00Z"_s);
    // `$value` passes an already-typed value through unchanged.
    QCOMPARE(subject.value(u"raw").toObject().value(u"bytesValue").toString(), u"AAE="_s);
}

void tst_LocalcloudHttp::importRejectsABadFileWithoutWriting()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    // The second entry names a collection, not a document: nothing of the file is written.
    file.write(R"({"notes/partial": {"department": "Half"}, "notes": {"department": "x"}})");
    file.close();
    QByteArray output;
    // Exit code 1 marks the rejected file. The 404 that follows shows the valid first entry was
    // not written either.
    QCOMPARE(runTool({u"import"_s, file.fileName()}, {}, &output), 1);
    const QString token = signUp(u"reader@example.com"_s, u"secret-1"_s);
    QCOMPARE(send("GET", docsPath + "/notes/partial", {}, token).status, 404);
}

namespace {

// Writes raw bytes to the server and gives back the status line's code of the first reply.
QByteArray rawStatus(quint16 port, const QByteArray &bytes)
{
    QTcpSocket socket;
    socket.connectToHost(u"127.0.0.1"_s, port);
    // A failed connect returns a text that no expected status equals, so the comparison fails
    // visibly.
    if (!socket.waitForConnected(5000))
        return "no connection";
    socket.write(bytes);
    QByteArray reply;
    // Reads only until the first line ends, or until 10 seconds pass with no data.
    while (!reply.contains("\r\n") && socket.waitForReadyRead(10000))
        reply += socket.readAll();
    // The status line `HTTP/1.1 411 Length Required` has its code at offsets 9 to 11, giving
    // `411`. A closed connection leaves `reply` empty, and the result is an empty array.
    return reply.left(reply.indexOf("\r\n")).mid(9, 3);
}

} // namespace

void tst_LocalcloudHttp::rawRequestsGetTheRightStatus_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("status");
    // Targets the document that the test fills with `kept`, so a request that did reach it would
    // show up as a lost field.
    const QByteArray own = "/users/raw@example.com HTTP/1.1\r\nHost: x\r\n";
    // An unparseable request gets no status line at all, which yields the empty expected value.
    QTest::newRow("garbage: the connection is closed") << QByteArray("NONSENSE\r\n\r\n") << QByteArray();
    // Without a length the body would read as empty, and an empty PATCH empties the document.
    QTest::newRow("PATCH without a length") << "PATCH " + docsPath + own + "\r\n{}" << QByteArray("411");
    // The chunked body `hello` is five bytes followed by the zero-size end chunk. The expected 400
    // shows it was assembled and then rejected as a query, rather than refused for lacking a
    // length.
    QTest::newRow("chunked body is read") << "POST " + docsPath +
                                                 ":runQuery HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: "
                                                 "chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"
                                          << QByteArray("400");
    // Only the header declares 100000000 bytes and no body follows, so the 413 must be decided
    // from the header alone.
    QTest::newRow("body over the limit") << "PATCH " + docsPath + own + "Content-Length: 100000000\r\n\r\n"
                                         << QByteArray("413");
    QTest::newRow("wrong method") << "PUT " + docsPath + own + "Content-Length: 2\r\n\r\n{}"
                                  << QByteArray("405");
    // A single header line of 70000 bytes must be answered with 431.
    QTest::newRow("header over the limit")
        << "GET " + docsPath + "/notes HTTP/1.1\r\nHost: x\r\nX-Big: " + QByteArray(70000, 'a') + "\r\n\r\n"
        << QByteArray("431");
}

void tst_LocalcloudHttp::rawRequestsGetTheRightStatus()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, status);
    // Runs once per data row. After the first row the account already exists and `signUp` signs in
    // instead.
    const QString token = signUp(u"raw@example.com"_s, u"secret-1"_s);
    QCOMPARE(send("PATCH", docsPath + "/users/raw@example.com",
                  R"({"fields":{"kept":{"stringValue":"yes"}}})", token)
                 .status,
             200);
    // None of the raw rows carry a token, and their expected codes differ from the 403 an
    // unauthenticated request gets.
    QCOMPARE(rawStatus(m_port, bytes), status);
    // Nothing was written, and the server lives on.
    const HttpReply profile = send("GET", docsPath + "/users/raw@example.com", {}, token);
    QCOMPARE(profile.status, 200);
    // Shows the raw request did not overwrite or empty the document and the server still answers.
    QVERIFY(profile.object().value(u"fields").toObject().contains(u"kept"));
}

void tst_LocalcloudHttp::authorizationSchemeIsCaseInsensitive_data()
{
    QTest::addColumn<QByteArray>("scheme");
    QTest::addColumn<QByteArray>("status");
    QTest::newRow("Bearer") << QByteArray("Bearer ") << QByteArray("200");
    QTest::newRow("bearer") << QByteArray("bearer ") << QByteArray("200");
    QTest::newRow("BEARER") << QByteArray("BEARER ") << QByteArray("200");
    // Extra spaces between the scheme and the token are accepted.
    QTest::newRow("bEaReR, two spaces") << QByteArray("bEaReR  ") << QByteArray("200");
    // Without a separating space the scheme and token run together and the request is refused with
    // 403.
    QTest::newRow("no space after the scheme") << QByteArray("Bearer") << QByteArray("403");
    QTest::newRow("another scheme") << QByteArray("Basic ") << QByteArray("403");
}

void tst_LocalcloudHttp::authorizationSchemeIsCaseInsensitive()
{
    QFETCH(QByteArray, scheme);
    QFETCH(QByteArray, status);
    const QString token = signUp(u"scheme@example.com"_s, u"secret-1"_s);
    QVERIFY(!token.isEmpty());
    // Built as raw bytes because `send` always writes `Bearer ` in one fixed spelling.
    const QByteArray request = "GET " + docsPath + "/notes HTTP/1.1\r\nHost: x\r\nAuthorization: " + scheme +
                               token.toLatin1() + "\r\n\r\n";
    QCOMPARE(rawStatus(m_port, request), status);
}

QTEST_GUILESS_MAIN(tst_LocalcloudHttp)
#include "tst_localcloud_http.moc"
