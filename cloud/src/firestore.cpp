#include "velnor/cloud/firestore.h"

#include "velnor/cloud/auth.h"
#include "velnor/cloud/error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace velnor::cloud {

namespace {

Error invalidArgument(const QString &message)
{
    return Error(Error::Service::Firestore, u"invalid-argument"_s, message);
}

Error malformedReply()
{
    return Error(Error::Service::Firestore, u"internal"_s,
                 u"The service sent a reply that could not be read."_s);
}

// Collections have an odd number of segments, documents an even one; none may be empty.
QStringList checkedSegments(const QString &path, bool document)
{
    const QStringList segments = path.split(u'/');
    const bool shapeOk = segments.size() % 2 == (document ? 0 : 1);
    const bool segmentsOk = std::none_of(segments.begin(), segments.end(), [](const QString &s) {
        return s.isEmpty() || s == u"."_s || s == u".."_s;
    });
    if (!shapeOk || !segmentsOk)
        throw invalidArgument(
            u"Invalid %1 path \"%2\"."_s.arg(document ? u"document"_s : u"collection"_s, path));
    return segments;
}

QJsonObject equalityQuery(const QString &collectionId, const QString &fieldPath, const Value &equals)
{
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

} // namespace

Firestore::Firestore(Endpoints endpoints, std::shared_ptr<Transport> transport, Auth *auth)
    : m_endpoints(std::move(endpoints)), m_transport(std::move(transport)), m_auth(auth)
{}

QString Firestore::generateId()
{
    static const QString alphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"_s;
    QString id;
    for (int i = 0; i < 20; ++i)
        id += alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size())));
    return id;
}

QString Firestore::quoteFieldPath(const QString &field)
{
    static const QRegularExpression simple(u"^[A-Za-z_][A-Za-z_0-9]*$"_s);
    if (simple.match(field).hasMatch())
        return field;
    QString quoted = field;
    quoted.replace(u"\\"_s, u"\\\\"_s).replace(u"`"_s, u"\\`"_s);
    return u'`' + quoted + u'`';
}

std::optional<Document> Firestore::documentFromJson(const QJsonObject &json) const
{
    const QString name = json[u"name"_s].toString();
    const QString root = m_endpoints.documentsRoot() + u'/';
    const auto fields = Value::fieldsFromJson(json[u"fields"_s].toObject());
    if (!name.startsWith(root) || !fields)
        return std::nullopt;
    Document document;
    document.path = name.mid(root.size());
    document.id = document.path.section(u'/', -1);
    document.fields = *fields;
    return document;
}

QCoro::Task<QJsonValue> Firestore::call(QByteArray method, QUrl url, QJsonObject body, bool absentIsNull)
{
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    if (request.method != "GET") {
        request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    }
    if (m_auth) {
        const QString token = co_await m_auth->idToken();
        if (!token.isEmpty())
            request.headers.append({QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8()});
    }
    const HttpResponse response = co_await m_transport->send(std::move(request));
    if (!response.answered())
        throw Error::networkFailure(Error::Service::Firestore, response.transportError);
    if (response.status == 404 && absentIsNull) {
        const Error error = Error::fromFirestoreReply(response.status, response.body);
        if (error.code() == u"not-found"_s)
            co_return QJsonValue();
        throw error;
    }
    if (response.status < 200 || response.status > 299)
        throw Error::fromFirestoreReply(response.status, response.body);
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw malformedReply();
    co_return json.isArray() ? QJsonValue(json.array()) : QJsonValue(json.object());
}

QCoro::Task<std::optional<Document>> Firestore::getDocument(QString documentPath)
{
    checkedSegments(documentPath, true);
    const QJsonValue reply = co_await call("GET", m_endpoints.documentsUrl(documentPath), {}, true);
    if (reply.isNull())
        co_return std::nullopt;
    auto document = documentFromJson(reply.toObject());
    if (!document)
        throw malformedReply();
    co_return document;
}

QCoro::Task<QList<Document>> Firestore::listDocuments(QString collectionPath)
{
    checkedSegments(collectionPath, false);
    QList<Document> documents;
    QString pageToken;
    do {
        QByteArray query = "pageSize=300";
        if (!pageToken.isEmpty())
            query += "&pageToken=" + QUrl::toPercentEncoding(pageToken);
        const QJsonObject reply =
            (co_await call("GET", m_endpoints.documentsUrl(collectionPath, {}, query))).toObject();
        for (const QJsonValue &item : reply[u"documents"_s].toArray()) {
            auto document = documentFromJson(item.toObject());
            if (!document)
                throw malformedReply();
            documents.append(*document);
        }
        const QString next = reply[u"nextPageToken"_s].toString();
        if (!next.isEmpty() && next == pageToken)
            throw malformedReply(); // would loop forever
        pageToken = next;
    } while (!pageToken.isEmpty());
    co_return documents;
}

QCoro::Task<QList<Document>> Firestore::runQuery(QString collectionPath, QString fieldPath, Value equals)
{
    const QStringList segments = checkedSegments(collectionPath, false);
    if (fieldPath.isEmpty())
        throw invalidArgument(u"A field path must not be empty."_s);
    const QString parent = QStringList(segments.begin(), segments.end() - 1).join(u'/');
    const QJsonValue reply = co_await call("POST", m_endpoints.documentsUrl(parent, u":runQuery"_s),
                                           equalityQuery(segments.last(), fieldPath, equals));
    QList<Document> documents;
    // One item per result; items without a document only report progress.
    for (const QJsonValue &item : reply.toArray()) {
        const QJsonObject json = item.toObject()[u"document"_s].toObject();
        if (json.isEmpty())
            continue;
        auto document = documentFromJson(json);
        if (!document)
            throw malformedReply();
        documents.append(*document);
    }
    co_return documents;
}

QCoro::Task<Document> Firestore::addDocument(QString collectionPath, Value::Map fields, QString documentId)
{
    checkedSegments(collectionPath, false);
    if (documentId.isEmpty())
        documentId = generateId();
    const QByteArray query = "documentId=" + QUrl::toPercentEncoding(documentId);
    const QJsonValue reply =
        co_await call("POST", m_endpoints.documentsUrl(collectionPath, {}, query), fieldsBody(fields));
    auto document = documentFromJson(reply.toObject());
    if (!document)
        throw malformedReply();
    co_return *document;
}

QCoro::Task<Document> Firestore::setDocument(QString documentPath, Value::Map fields)
{
    checkedSegments(documentPath, true);
    // No update mask: the stored document becomes exactly these fields.
    const QJsonValue reply =
        co_await call("PATCH", m_endpoints.documentsUrl(documentPath), fieldsBody(fields));
    auto document = documentFromJson(reply.toObject());
    if (!document)
        throw malformedReply();
    co_return *document;
}

} // namespace velnor::cloud
