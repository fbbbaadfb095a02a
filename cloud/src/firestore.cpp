/*
 * Provides document reads, listings, equality queries and writes over the Firestore REST API. Each
 * public method first checks its path, then passes a request to call(), which adds a JSON body and
 * a bearer token from Auth when set, sends it through the shared Transport and turns any non-2xx
 * reply into a thrown Error. Reply bodies are parsed and turned into Document values on
 * SerialWorker through readOffThread. A weak_ptr to m_lifetime is checked after each await, so a
 * request whose m_lifetime has expired ends with a "cancelled" error instead of touching members.
 * Document paths are relative to the endpoints' documents root.
 */
#include "velnor/cloud/firestore.h"

#include "velnor/cloud/auth.h"
#include "velnor/cloud/error.h"
#include "velnor/values/serial_worker.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace velnor::cloud {

namespace {

// Builds the "invalid-argument" error that is thrown for bad paths and field names before any
// request is sent.
Error invalidArgument(const QString &message)
{
    return Error(Error::Service::Firestore, u"invalid-argument"_s, message);
}

// Thrown whenever a reply body does not parse or does not have the expected shape.
Error malformedReply()
{
    return Error(Error::Service::Firestore, u"internal"_s,
                 u"The service sent a reply that could not be read."_s);
}

// Collections have an odd number of segments, documents an even one; none may be empty.
QStringList checkedSegments(const QString &path, bool document)
{
    const QStringList segments = path.split(u'/');
    // The parity decides the kind: "users" (1 segment) and "users/alice/posts" (3) are
    // collections, and "users/alice" (2) is a document.
    const bool shapeOk = segments.size() % 2 == (document ? 0 : 1);
    const bool segmentsOk = std::none_of(segments.begin(), segments.end(), [](const QString &s) {
        // A leading, trailing or doubled slash makes an empty segment and is rejected, and "." and
        // ".." are refused so a segment cannot step out of the path in the URL.
        return s.isEmpty() || s == u"."_s || s == u".."_s;
    });
    if (!shapeOk || !segmentsOk)
        throw invalidArgument(
            u"Invalid %1 path \"%2\"."_s.arg(document ? u"document"_s : u"collection"_s, path));
    return segments;
}

// Builds a runQuery body with a single EQUAL filter on the child collection collectionId; the
// parent is given by the request URL.
QJsonObject equalityQuery(const QString &collectionId, const QString &fieldPath, const Value &equals)
{
    // The whole field path is quoted as one name, so "a.b" becomes `a.b` and names a single field
    // rather than a nested one.
    const QJsonObject filter{
        {u"field"_s, QJsonObject{{u"fieldPath"_s, Firestore::quoteFieldPath(fieldPath)}}},
        {u"op"_s, u"EQUAL"_s},
        {u"value"_s, equals.toJson()}};
    const QJsonObject structuredQuery{{u"from"_s, QJsonArray{QJsonObject{{u"collectionId"_s, collectionId}}}},
                                      {u"where"_s, QJsonObject{{u"fieldFilter"_s, filter}}}};
    return QJsonObject{{u"structuredQuery"_s, structuredQuery}};
}

QJsonObject fieldsBody(const Value::Map &fields)
{
    return QJsonObject{{u"fields"_s, Value::fieldsToJson(fields)}};
}

// Returns nothing when the name lies outside the documents root or the fields cannot be read. With
// root "R" and name "R/users/alice", path is "users/alice" and id is "alice".
std::optional<Document> documentFromJson(const QJsonObject &json, const QString &documentsRoot)
{
    const QString name = json[u"name"_s].toString();
    const QString root = documentsRoot + u'/';
    const auto fields = Value::fieldsFromJson(json[u"fields"_s].toObject());
    if (!name.startsWith(root) || !fields)
        return std::nullopt;
    Document document;
    document.path = name.mid(root.size());
    document.id = document.path.section(u'/', -1);
    document.fields = *fields;
    return document;
}

// Throws malformedReply rather than returning nothing, for replies that must hold a document.
Document requiredDocument(const QJsonObject &json, const QString &documentsRoot)
{
    auto document = documentFromJson(json, documentsRoot);
    if (!document)
        throw malformedReply();
    return std::move(*document);
}

// Parses a reply body and reads it on the background thread: a reply of thousands of documents
// never holds up the UI thread. `read` gets the parsed JSON and may throw.
template <typename Read>
auto readOffThread(QByteArray body, Read read)
{
    // body and read are moved into the job so they stay valid after the calling coroutine's frame
    // suspends.
    return values::SerialWorker::run([body = std::move(body), read = std::move(read)]() mutable {
        QJsonParseError parseError;
        const QJsonDocument json = QJsonDocument::fromJson(body, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw malformedReply();
        // runQuery replies are a top-level array and the other replies are objects, so read
        // receives whichever of the two was parsed.
        return read(json.isArray() ? QJsonValue(json.array()) : QJsonValue(json.object()));
    });
}

auto readDocument(QByteArray body, QString documentsRoot)
{
    return readOffThread(std::move(body), [root = std::move(documentsRoot)](const QJsonValue &json) {
        return requiredDocument(json.toObject(), root);
    });
}

// Called after every await, because the Firestore may have gone while the coroutine was suspended.
void throwIfGone(const std::weak_ptr<int> &lifetime)
{
    if (lifetime.expired())
        throw Error(Error::Service::Firestore, u"cancelled"_s,
                    u"The request was cancelled: its app was deleted."_s);
}

} // namespace

Firestore::Firestore(Endpoints endpoints, std::shared_ptr<Transport> transport, Auth *auth)
    : m_endpoints(std::move(endpoints)), m_transport(std::move(transport)), m_auth(auth)
{}

// Builds 20 characters drawn from the 62-symbol alphabet with the system random generator, which
// gives 62^20 possible ids.
QString Firestore::generateId()
{
    static const QString kIdAlphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"_s;
    QString id;
    for (int i = 0; i < 20; ++i)
        id += kIdAlphabet.at(QRandomGenerator::system()->bounded(int(kIdAlphabet.size())));
    return id;
}

// Example: "name" is returned unchanged, "my-field" becomes `my-field` and a`b becomes `a\`b`.
QString Firestore::quoteFieldPath(const QString &field)
{
    static const QRegularExpression simple(u"^[A-Za-z_][A-Za-z_0-9]*$"_s);
    if (simple.match(field).hasMatch())
        return field;
    QString quoted = field;
    // Backslashes are escaped before backticks; reversing the order would double the backslashes
    // added for the backticks.
    quoted.replace(u"\\"_s, u"\\\\"_s).replace(u"`"_s, u"\\`"_s);
    return u'`' + quoted + u'`';
}

// Returns the raw body of a 2xx reply. It returns nothing only when absentIsNull is set and a 404
// carries the code "not-found"; every other failure is thrown.
QCoro::Task<std::optional<QByteArray>> Firestore::call(QByteArray method, QUrl url, QJsonObject body,
                                                       bool absentIsNull)
{
    // Copied before the first await: after a suspension only locals are used until throwIfGone
    // confirms the object is still there.
    const std::weak_ptr<int> lifetime = m_lifetime;
    const std::shared_ptr<Transport> transport = m_transport; // stays while its request runs
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    // GET requests carry no body or Content-Type. Other methods always send JSON, and a
    // default-constructed body becomes "{}".
    if (request.method != "GET") {
        request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    }
    if (m_auth) {
        const QString token = co_await m_auth->idToken();
        throwIfGone(lifetime);
        // An empty token sends the request without an Authorization header instead of failing.
        if (!token.isEmpty())
            request.headers.append({QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8()});
    }
    HttpResponse response = co_await transport->send(std::move(request));
    throwIfGone(lifetime);
    // There is no HTTP status at all, so the failure is reported as a network error using the
    // transport's message.
    if (!response.answered())
        throw Error::networkFailure(Error::Service::Firestore, response.transportError);
    // A 404 with any other error code is still thrown, so only a missing document maps to nothing.
    if (response.status == 404 && absentIsNull) {
        const Error error = Error::fromFirestoreReply(response.status, response.body);
        if (error.code() == u"not-found"_s)
            co_return std::nullopt;
        throw error;
    }
    if (response.status < 200 || response.status > 299)
        throw Error::fromFirestoreReply(response.status, response.body);
    co_return std::move(response.body);
}

QCoro::Task<std::optional<Document>> Firestore::getDocument(QString documentPath)
{
    // Only validates; the segments are not needed here.
    checkedSegments(documentPath, true);
    std::optional<QByteArray> reply = co_await call("GET", m_endpoints.documentsUrl(documentPath), {}, true);
    if (!reply)
        co_return std::nullopt;
    co_return co_await readDocument(std::move(*reply), m_endpoints.documentsRoot());
}

// Fetches pages of up to 300 documents, each request carrying the previous page's token, until a
// page has no nextPageToken.
QCoro::Task<QList<Document>> Firestore::listDocuments(QString collectionPath)
{
    checkedSegments(collectionPath, false);
    struct Page
    {
        QList<Document> documents; // this page's and those of the pages before it
        QString next;
    };
    const std::weak_ptr<int> lifetime = m_lifetime;
    QList<Document> documents;
    QString pageToken;
    do {
        throwIfGone(lifetime); // the next page is asked for after the last one was read off-thread
        QByteArray query = "pageSize=300";
        if (!pageToken.isEmpty())
            query += "&pageToken=" + QUrl::toPercentEncoding(pageToken);
        // absentIsNull is off, so call either returns a body or throws, and the dereference below
        // always has a value.
        std::optional<QByteArray> reply =
            co_await call("GET", m_endpoints.documentsUrl(collectionPath, {}, query));
        // The documents so far travel with the page, so growing the list happens off the UI thread too.
        Page page = co_await readOffThread(
            std::move(*reply), [root = m_endpoints.documentsRoot(),
                                page = Page{std::move(documents), {}}](const QJsonValue &json) mutable {
                const QJsonObject reply = json.toObject();
                for (const QJsonValue &item : reply[u"documents"_s].toArray())
                    page.documents.append(requiredDocument(item.toObject(), root));
                page.next = reply[u"nextPageToken"_s].toString();
                return std::move(page);
            });
        // The list comes back from the worker holding this page appended to the earlier ones.
        documents = std::move(page.documents);
        if (!page.next.isEmpty() && page.next == pageToken)
            throw malformedReply(); // would loop forever
        // An empty token ends the loop after this page.
        pageToken = page.next;
    } while (!pageToken.isEmpty());
    co_return documents;
}

// Returns the documents of the collection whose field equals the given value, in the order the
// service lists them.
QCoro::Task<QList<Document>> Firestore::runQuery(QString collectionPath, QString fieldPath, Value equals)
{
    const QStringList segments = checkedSegments(collectionPath, false);
    if (fieldPath.isEmpty())
        throw invalidArgument(u"A field path must not be empty."_s);
    // Example: "users/alice/posts" gives parent "users/alice" and collectionId "posts"; "users"
    // gives an empty parent, which is the documents root.
    const QString parent = QStringList(segments.begin(), segments.end() - 1).join(u'/');
    std::optional<QByteArray> reply = co_await call("POST", m_endpoints.documentsUrl(parent, u":runQuery"_s),
                                                    equalityQuery(segments.last(), fieldPath, equals));
    co_return co_await readOffThread(
        std::move(*reply), [root = m_endpoints.documentsRoot()](const QJsonValue &json) {
            QList<Document> documents;
            // One item per result; items without a document only report progress.
            for (const QJsonValue &item : json.toArray()) {
                // A missing "document" key yields an empty object, so progress-only items are
                // skipped here.
                const QJsonObject document = item.toObject()[u"document"_s].toObject();
                if (!document.isEmpty())
                    documents.append(requiredDocument(document, root));
            }
            return documents;
        });
}

// Creates a document under the given id, or under a random one from generateId when the id is
// empty, and returns the document as the service stored it.
QCoro::Task<Document> Firestore::addDocument(QString collectionPath, Value::Map fields, QString documentId)
{
    checkedSegments(collectionPath, false);
    if (documentId.isEmpty())
        documentId = generateId();
    // The id is percent-encoded so characters such as "&" cannot change the query.
    const QByteArray query = "documentId=" + QUrl::toPercentEncoding(documentId);
    std::optional<QByteArray> reply =
        co_await call("POST", m_endpoints.documentsUrl(collectionPath, {}, query), fieldsBody(fields));
    co_return co_await readDocument(std::move(*reply), m_endpoints.documentsRoot());
}

QCoro::Task<Document> Firestore::setDocument(QString documentPath, Value::Map fields)
{
    checkedSegments(documentPath, true);
    // No update mask: the stored document becomes exactly these fields.
    std::optional<QByteArray> reply =
        co_await call("PATCH", m_endpoints.documentsUrl(documentPath), fieldsBody(fields));
    co_return co_await readDocument(std::move(*reply), m_endpoints.documentsRoot());
}

} // namespace velnor::cloud
