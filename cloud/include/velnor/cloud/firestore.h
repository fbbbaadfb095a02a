#pragma once

#include "velnor/cloud/endpoints.h"
#include "velnor/cloud/transport.h"
#include "velnor/cloud/value.h"

#include <QJsonObject>

#include <memory>
#include <optional>

namespace velnor::cloud {

class Auth;

struct Document
{
    QString path; // "users/a@b.c", relative to the database's documents
    QString id;   // the last segment of path
    Value::Map fields;
};

// The document database over Firestore's REST interface. Paths are slash-separated, unencoded:
// "notes", "notes/<id>/subjects". Requests carry the signed-in user's ID token. Replies are parsed
// and turned into documents on a background thread; the caller resumes on its own thread.
class Firestore final
{
public:
    Firestore(Endpoints endpoints, std::shared_ptr<Transport> transport, Auth *auth);

    // No such document is no document, not an error.
    QCoro::Task<std::optional<Document>> getDocument(QString documentPath);
    // Every document of the collection, following every page.
    QCoro::Task<QList<Document>> listDocuments(QString collectionPath);
    // The documents of the collection whose field equals the value.
    QCoro::Task<QList<Document>> runQuery(QString collectionPath, QString fieldPath, Value equals);
    // A new document under a generated identifier (client-side when documentId is empty).
    QCoro::Task<Document> addDocument(QString collectionPath, Value::Map fields, QString documentId = {});
    // Replaces the whole document, creating it when absent.
    QCoro::Task<Document> setDocument(QString documentPath, Value::Map fields);

    // A 20-character identifier of letters and digits.
    static QString generateId();
    // "a.b" stays, "college/University" becomes "`college/University`".
    static QString quoteFieldPath(const QString &field);

private:
    // The body of a successful reply; nothing for an absent document when absentIsNull.
    QCoro::Task<std::optional<QByteArray>> call(QByteArray method, QUrl url, QJsonObject body = {},
                                                bool absentIsNull = false);

    Endpoints m_endpoints;
    std::shared_ptr<Transport> m_transport;
    Auth *m_auth;
    // Expires with the database: a request whose app goes away while it waits ends "cancelled"
    // rather than reading what is gone.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>();
};

} // namespace velnor::cloud
