/*
 * Serves the Firestore REST requests. handle parses the path, checks the project, the database and
 * every identifier, reads the caller's email from a bearer token, then dispatches by verb to get,
 * list, create, set or runQuery. Each handler asks AccessRules before reading the body or the
 * store, and a caller without a valid token is passed on as an empty email. Replies are built as
 * JSON bytes, with each document's stored fields JSON spliced in as it is rather than re-encoded.
 */
#include "firestore_api.h"

#include "access_rules.h"
#include "clock.h"
#include "document_store.h"
#include "json_text.h"
#include "replies.h"
#include "strict_json.h"
#include "structured_query.h"
#include "token_signer.h"
#include "value_codec.h"

#include "velnor/values/rfc3339.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QStringDecoder>

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace velnor::localcloud::detail {

namespace {

using Op = AccessRules::Operation;
constexpr auto tokenEncoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// Store failures surface as 500 INTERNAL, with the store's reason appended when there is one.
Response notStored(const QString &why)
{
    return Replies::firestoreError(500, u"INTERNAL"_s,
                                   why.isEmpty() ? u"The document could not be stored."_s
                                                 : u"The document could not be stored: %1."_s.arg(why));
}

// Percent-decoded parameter names match key itself or any "key." sub-field, so both updateMask and
// updateMask.fieldPaths count.
bool hasQueryKey(const QByteArray &query, const QByteArray &key)
{
    for (const QByteArray &item : query.split('&')) {
        const QByteArray name = QByteArray::fromPercentEncoding(item.left(item.indexOf('=')));
        if (name == key || name.startsWith(key + '.'))
            return true;
    }
    return false;
}

// The decoded value of a query parameter; *malformed when its bytes are not UTF-8 (a client that
// sent "%FF" means something the service cannot know, so it is refused rather than guessed).
QString queryValue(const QByteArray &query, const QByteArray &key, bool *malformed)
{
    // Only the first parameter with exactly this name is used. An absent parameter gives an empty
    // string, the same as an empty value, which is why create asks hasQueryKey first.
    for (const QByteArray &item : query.split('&')) {
        const qsizetype eq = item.indexOf('=');
        if (eq < 0 || QByteArray::fromPercentEncoding(item.left(eq)) != key)
            continue;
        // Only percent escapes are decoded; a '+' is left as it is.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString value = decoder(QByteArray::fromPercentEncoding(item.mid(eq + 1)));
        if (decoder.hasError())
            *malformed = true;
        return value;
    }
    return {};
}

Response malformedParameter(const char *key)
{
    return Replies::invalidArgument(u"Invalid value for %1: not UTF-8 text."_s.arg(QLatin1StringView(key)));
}

// Builds 20 characters from the 62 letters and digits. randombytes_uniform picks each index evenly
// in 0..61; sizeof counts the terminating zero, hence the -1.
QString generatedId()
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    for (int i = 0; i < 20; ++i)
        id += QLatin1Char(alphabet[randombytes_uniform(sizeof alphabet - 1)]);
    return id;
}

QByteArray timeText(qint64 nanos)
{
    return values::timestampToRfc3339(values::timestampFromNanos(nanos));
}

// The name cost used by the size limit is a fixed 16 plus the string size of each path segment.
qint64 documentNameSize(const QStringList &segments)
{
    qint64 size = 16;
    for (const QString &s : segments)
        size += ValueCodec::stringSize(s);
    return size;
}

// Joins every segment but the last: ["notes","X"] gives "notes".
QString parentOf(const QStringList &docSegments)
{
    return docSegments.mid(0, docSegments.size() - 1).join(u'/');
}

} // namespace

FirestoreApi::FirestoreApi(DocumentStore &store, TokenSigner &signer, const QString &projectId)
    : m_store(store), m_signer(signer), m_projectId(projectId)
{}

// Only the first Authorization header is examined. A wrong scheme, a token that fails its check,
// or no header at all each give an empty email.
QString FirestoreApi::callerEmail(const Request &request) const
{
    for (const auto &[name, value] : request.headers) {
        if (name.compare("authorization", Qt::CaseInsensitive) != 0)
            continue;
        // The scheme's name is case-insensitive; one space or more separates the token.
        const QByteArray v = value.trimmed();
        // Size 8 guarantees the scheme, one separator and at least one token byte; e.g. "Bearer
        // abc" passes, and the extra space is removed by the trim below.
        if (v.size() < 8 || qstrnicmp(v.constData(), "bearer", 6) != 0 || (v[6] != ' ' && v[6] != '\t'))
            return {};
        TokenSigner::Claims claims;
        if (m_signer.check(v.mid(7).trimmed(), &claims) != TokenSigner::Check::Valid)
            return {};
        return claims.email;
    }
    return {};
}

// Returns nullopt only for paths that are not Firestore ones; every other problem becomes an error
// reply.
std::optional<Response> FirestoreApi::handle(const Request &request)
{
    ResourcePath::Problem problem;
    const auto path = ResourcePath::parse(request.path, &problem);
    if (problem == ResourcePath::Problem::NotFirestore)
        return std::nullopt;
    if (!path)
        return Replies::notFound(u"Unknown resource path."_s);
    if (path->project != m_projectId)
        return Replies::notFound(u"The project %1 does not exist or it does not contain an active Cloud "
                                 u"Firestore database."_s.arg(path->project));
    if (path->database != u"(default)")
        return Replies::notFound(
            u"The database %1 does not exist for project %2."_s.arg(path->database, path->project));
    // Every segment, collection or document, must be a valid identifier before any rule or store
    // is consulted.
    for (const QString &segment : path->segments) {
        const QString why = ResourcePath::identifierProblem(segment);
        if (!why.isEmpty())
            return Replies::invalidArgument(why);
    }
    const QString caller = callerEmail(request);
    const QByteArray &method = request.method;
    // runQuery is accepted only on the database root or on a document, whose subcollections it
    // then queries.
    if (!path->method.isEmpty()) {
        if (path->method != u"runQuery" || !(path->segments.isEmpty() || path->isDocument()))
            return Replies::notFound(u"Unknown method \"%1\" for this resource."_s.arg(path->method));
        if (method == "POST")
            return runQuery(*path, caller, request.body);
    } else if (path->isDocument()) {
        if (method == "GET")
            return get(*path, caller);
        if (method == "PATCH")
            return set(*path, caller, request);
        if (method == "DELETE") // nobody may delete
            return Replies::permissionDenied();
    } else if (path->isCollection()) {
        if (method == "GET")
            return list(*path, caller, request.query);
        if (method == "POST")
            return create(*path, caller, request);
    } else {
        return Replies::notFound(u"Unknown resource path."_s);
    }
    // Reached when the path kind is known but the verb is not one it serves, e.g. PUT on a
    // document.
    return Replies::methodNotAllowed(method);
}

// The prefix is escaped once here so appendDocumentJson can concatenate it with each escaped
// identifier.
QByteArray FirestoreApi::namePrefix(const ResourcePath &path, const QString &parent)
{
    QByteArray prefix;
    JsonText::appendEscaped(prefix, path.nameOf(parent).toUtf8());
    return prefix + '/';
}

void FirestoreApi::appendDocumentJson(QByteArray &out, const QByteArray &namePrefix,
                                      const StoredDocument &doc)
{
    out += "{\"name\":\"";
    out += namePrefix;
    JsonText::appendEscaped(out, doc.id.toUtf8());
    out += '"';
    // An empty fields object is left out of the reply. This relies on write storing compact JSON,
    // where an empty object is exactly "{}".
    if (doc.fieldsJson != "{}") {
        out += ",\"fields\":";
        out += doc.fieldsJson;
    }
    out += ",\"createTime\":\"";
    out += timeText(doc.createNs);
    out += "\",\"updateTime\":\"";
    out += timeText(doc.updateNs);
    out += "\"}";
}

Response FirestoreApi::get(const ResourcePath &path, const QString &caller)
{
    // The rule is checked before reading, so a denied caller cannot tell an absent document from
    // an existing one.
    const QStringList collection = path.segments.mid(0, path.segments.size() - 1);
    if (!AccessRules::allows(caller, Op::Get, collection, path.segments.last()))
        return Replies::permissionDenied();
    bool ok = false;
    const auto doc = m_store.get(collection.join(u'/'), path.segments.last(), &ok);
    if (!ok)
        return Replies::firestoreError(500, u"INTERNAL"_s, u"The store could not be read."_s);
    if (!doc)
        return Replies::notFound(u"Document \"%1\" not found."_s.arg(path.nameOf(path.relative())));
    QByteArray out;
    appendDocumentJson(out, namePrefix(path, collection.join(u'/')), *doc);
    return Replies::json(out);
}

Response FirestoreApi::list(const ResourcePath &path, const QString &caller, const QByteArray &query)
{
    bool sizeOk = true, malformed = false;
    const QString sizeText = queryValue(query, "pageSize", &malformed);
    // An absent or empty pageSize is 0, which lists the whole collection unpaged; larger sizes are
    // capped at maxPageSize.
    qint64 pageSize = sizeText.isEmpty() ? 0 : sizeText.toLongLong(&sizeOk);
    if (!sizeOk || pageSize < 0)
        return Replies::invalidArgument(u"Invalid value for page_size: must not be negative."_s);
    pageSize = std::min(pageSize, maxPageSize);
    const QString token = queryValue(query, "pageToken", &malformed);
    if (malformed)
        return Replies::invalidArgument(u"Invalid page token."_s);
    // The token is the base64url of the last identifier on the previous page, and it must decode
    // to a non-empty identifier.
    const auto after = QByteArray::fromBase64Encoding(token.toLatin1(), tokenEncoding);
    if (!token.isEmpty() && (!after || after.decoded.isEmpty()))
        return Replies::invalidArgument(u"Invalid page token."_s);
    if (!AccessRules::allows(caller, Op::List, path.segments, {}))
        return Replies::permissionDenied();
    bool ok = false;
    const QString parent = path.relative();
    // One row more than the page is fetched to learn whether another page follows. e.g. pageSize 2
    // fetches 3; if 3 arrive, the third is dropped and the token names the second, so the next
    // list starts after it.
    const qint64 limit = pageSize == 0 ? -1 : pageSize + 1;
    QList<StoredDocument> docs = m_store.list(parent, QString::fromUtf8(after.decoded), limit, &ok);
    if (!ok)
        return Replies::firestoreError(500, u"INTERNAL"_s, u"The store could not be read."_s);
    QByteArray next;
    if (pageSize > 0 && docs.size() > pageSize) {
        docs.resize(pageSize);
        next = docs.last().id.toUtf8().toBase64(tokenEncoding);
    }
    // An empty page is an empty object, with no documents array.
    if (docs.isEmpty())
        return Replies::json(QByteArray("{}"));
    QByteArray body = "{\"documents\":[";
    const QByteArray prefix = namePrefix(path, parent);
    for (qsizetype i = 0; i < docs.size(); ++i) {
        if (i > 0)
            body += ',';
        appendDocumentJson(body, prefix, docs[i]);
    }
    body += ']';
    if (!next.isEmpty())
        body += ",\"nextPageToken\":\"" + next + '"';
    body += '}';
    return Replies::json(body);
}

// A blank body writes a document with no fields; any other body must be strict JSON holding an
// object.
std::optional<QJsonObject> FirestoreApi::writableFields(const ResourcePath &path, const QString &relative,
                                                        const QByteArray &body, Response *error)
{
    QJsonObject object;
    QString why;
    if (!body.trimmed().isEmpty()) {
        const auto doc = StrictJson::parse(body, &why);
        if (!doc || !doc->isObject()) {
            *error = Replies::invalidArgument(doc ? u"Invalid JSON payload received."_s : why);
            return std::nullopt;
        }
        object = doc->object();
    }
    auto fields = ValueCodec::normalizeFields(object.value(u"fields"), &why);
    if (!fields) {
        *error = Replies::invalidArgument(why);
        return std::nullopt;
    }
    // The size is the name cost of the document path plus 32, plus each field name and value as
    // ValueCodec measures them. Anything above maxDocumentBytes is refused.
    qint64 size = documentNameSize(relative.split(u'/')) + 32;
    for (auto it = fields->constBegin(); it != fields->constEnd(); ++it)
        size += ValueCodec::stringSize(it.key()) + ValueCodec::storageSize(it.value().toObject());
    if (size > maxDocumentBytes) {
        *error = Replies::invalidArgument(
            u"Document '%1' cannot be written because its size (%2 bytes) exceeds the maximum allowed size "
            u"of "
            u"1,048,576 bytes."_s.arg(path.nameOf(relative), QLocale::c().toString(size)));
        return std::nullopt;
    }
    return fields;
}

Response FirestoreApi::create(const ResourcePath &path, const QString &caller, const Request &request)
{
    // Presence is checked on its own so that documentId given with an empty value is validated as
    // given rather than replaced by a generated identifier.
    const bool given = hasQueryKey(request.query, "documentId");
    bool malformed = false;
    const QString id = given ? queryValue(request.query, "documentId", &malformed) : generatedId();
    if (malformed)
        return malformedParameter("documentId");
    const QString why = ResourcePath::identifierProblem(id);
    if (!why.isEmpty())
        return Replies::invalidArgument(why);
    // The rules before the body: a caller who may not write here learns nothing from it.
    if (!AccessRules::allows(caller, Op::Create, path.segments, id))
        return Replies::permissionDenied();
    const QString parent = path.relative();
    Response error;
    // The size limit counts the full path, including the new identifier.
    const auto fields = writableFields(path, parent + u'/' + id, request.body, &error);
    if (!fields)
        return error;
    StoredDocument written;
    QString failure;
    // mustCreate is true, so a POST never overwrites an existing document.
    switch (m_store.write(parent, id, *fields, true, &written, &failure)) {
    case DocumentStore::Write::Created:
    case DocumentStore::Write::Replaced: {
        QByteArray out;
        appendDocumentJson(out, namePrefix(path, parent), written);
        return Replies::json(out);
    }
    case DocumentStore::Write::AlreadyExists:
        // Only a caller who may read the document learns that it exists.
        if (!AccessRules::allows(caller, Op::Get, path.segments, id))
            return Replies::permissionDenied();
        return Replies::firestoreError(409, u"ALREADY_EXISTS"_s,
                                       u"Document already exists: %1"_s.arg(path.nameOf(parent + u'/' + id)));
    case DocumentStore::Write::Failed:
        break;
    }
    // Only Failed reaches here.
    return notStored(failure);
}

Response FirestoreApi::set(const ResourcePath &path, const QString &caller, const Request &request)
{
    // Partial updates and preconditions are not offered: they would be silently ignored otherwise.
    if (hasQueryKey(request.query, "updateMask") || hasQueryKey(request.query, "currentDocument"))
        return Replies::invalidArgument(u"Update masks and preconditions are not supported."_s);
    // collection is the segment list the rules take; parent is the joined path the store takes.
    const QStringList collection = path.segments.mid(0, path.segments.size() - 1);
    const QString parent = parentOf(path.segments);
    const QString id = path.segments.last();
    // The rules before the body: a caller who may neither create nor update here is refused unread.
    if (!AccessRules::allows(caller, Op::Create, collection, id) &&
        !AccessRules::allows(caller, Op::Update, collection, id))
        return Replies::permissionDenied();
    Response error;
    const auto fields = writableFields(path, path.relative(), request.body, &error);
    if (!fields)
        return error;
    // A write to an absent document is a create, else an update; the rules tell them apart.
    bool ok = false;
    // Existence is read after the body is checked, and it decides whether the rules must allow a
    // create or an update.
    const bool exists = m_store.get(parent, id, &ok).has_value();
    if (!AccessRules::allows(caller, exists ? Op::Update : Op::Create, collection, id))
        return Replies::permissionDenied();
    StoredDocument written;
    // Created-only callers must not turn a racing create into an update.
    const bool mustCreate = !exists && !AccessRules::allows(caller, Op::Update, collection, id);
    QString why;
    // With mustCreate, a document created between the read and this write comes back as
    // AlreadyExists and is refused.
    const auto result = m_store.write(parent, id, *fields, mustCreate, &written, &why);
    if (result == DocumentStore::Write::AlreadyExists)
        return Replies::permissionDenied();
    if (result == DocumentStore::Write::Failed || !ok)
        return notStored(why);
    QByteArray out;
    appendDocumentJson(out, namePrefix(path, parent), written);
    return Replies::json(out);
}

Response FirestoreApi::runQuery(const ResourcePath &path, const QString &caller, const QByteArray &body)
{
    QString why;
    const auto doc = StrictJson::parse(body, &why);
    if (!doc || !doc->isObject())
        return Replies::invalidArgument(doc ? u"Invalid JSON payload received."_s : why);
    const QJsonValue sq = doc->object().value(u"structuredQuery");
    if (!sq.isObject())
        return Replies::invalidArgument(u"A structuredQuery is required."_s);
    const auto query = StructuredQuery::parse(sq.toObject(), &why);
    if (!query)
        return Replies::invalidArgument(why);
    // The queried collection sits under the path: on the root it is [collectionId], and on
    // document notes/X it is notes/X/collectionId.
    const QStringList collection = path.segments + QStringList{query->collectionId};
    if (!AccessRules::allows(caller, Op::List, collection, {}))
        return Replies::permissionDenied();
    const QString parent = collection.join(u'/');
    bool ok = false;
    // With an equality filter only matching documents are fetched, otherwise the whole collection;
    // arrange takes them and returns the list to reply with.
    const QList<StoredDocument> docs = query->arrange(
        query->filterField ? m_store.findEqual(parent, *query->filterField, query->filterValue, &ok)
                           : m_store.list(parent, {}, -1, &ok));
    if (!ok)
        return Replies::firestoreError(500, u"INTERNAL"_s, u"The store could not be read."_s);
    // One read time, truncated to microseconds like stored times, is shared by every element of
    // the reply.
    const QByteArray readTime = "\"readTime\":\"" + timeText(Clock::nowNanos() / 1000 * 1000) + '"';
    // No matches still produce a reply with one element that carries only readTime.
    if (docs.isEmpty())
        return Replies::json("[{" + readTime + "}]");
    QByteArray out = "[";
    // This is only a capacity guess; the array grows as needed.
    out.reserve(docs.size() * 256);
    const QByteArray prefix = namePrefix(path, parent);
    for (qsizetype i = 0; i < docs.size(); ++i) {
        out += i > 0 ? ",{\"document\":" : "{\"document\":";
        appendDocumentJson(out, prefix, docs[i]);
        out += ',';
        out += readTime;
        out += '}';
    }
    out += ']';
    return Replies::json(out);
}

} // namespace velnor::localcloud::detail
