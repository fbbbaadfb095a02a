#pragma once

#include <velnor/localcloud/service.h>

#include "resource_path.h"

#include <QJsonObject>

namespace velnor::localcloud::detail {

class DocumentStore;
class TokenSigner;
struct StoredDocument;

// The Firestore v1 REST subset: get, list, runQuery (one equality filter, an ordering, offset and
// limit), create and set, each checked against the access rules.
class FirestoreApi final
{
public:
    static constexpr qint64 maxDocumentBytes = 1024 * 1024;
    static constexpr qint64 maxPageSize = 300; // larger requests get this many and a page token

    FirestoreApi(DocumentStore &store, TokenSigner &signer, const QString &projectId);

    // Handles the request when it names a Firestore path; std::nullopt otherwise.
    std::optional<Response> handle(const Request &request);

private:
    QString callerEmail(const Request &request) const;
    Response get(const ResourcePath &path, const QString &caller);
    Response list(const ResourcePath &path, const QString &caller, const QByteArray &query);
    Response create(const ResourcePath &path, const QString &caller, const Request &request);
    Response set(const ResourcePath &path, const QString &caller, const Request &request);
    Response runQuery(const ResourcePath &path, const QString &caller, const QByteArray &body);
    // Checks the body's fields and the size limit; sets *error to the reply when they fail.
    std::optional<QJsonObject> writableFields(const ResourcePath &path, const QString &relative,
                                              const QByteArray &body, Response *error);
    // namePrefix: the escaped document name up to the identifier ("projects/.../parent/").
    static void appendDocumentJson(QByteArray &out, const QByteArray &namePrefix, const StoredDocument &doc);
    static QByteArray namePrefix(const ResourcePath &path, const QString &parent);

    DocumentStore &m_store;
    TokenSigner &m_signer;
    QString m_projectId;
};

} // namespace velnor::localcloud::detail
