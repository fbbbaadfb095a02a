#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velnor::localcloud::detail {

class Database;

struct StoredDocument
{
    QString id;
    QByteArray fieldsJson; // canonical REST encoding of the "fields" object
    qint64 createNs = 0;
    qint64 updateNs = 0;
};

// Documents by collection path ("notes", "notes/X/subjects") and identifier, with an index of
// every top-level field's equality form. Results are in identifier byte order. Methods report
// storage failures through *ok.
class DocumentStore final
{
public:
    explicit DocumentStore(Database &db);

    std::optional<StoredDocument> get(const QString &parent, const QString &id, bool *ok);
    QList<StoredDocument> list(const QString &parent, const QString &afterId, qint64 limit, bool *ok);
    // Documents whose value at fieldPath equals value; the value is in canonical form.
    QList<StoredDocument> findEqual(const QString &parent, const QStringList &fieldPath,
                                    const QJsonObject &value, bool *ok);

    enum class Write { Created, Replaced, AlreadyExists, Failed };
    // Replaces the whole document (or creates it); with mustCreate an existing one is left alone.
    // When it fails, *why (if given) says what the store met, fit for a client's reply.
    Write write(const QString &parent, const QString &id, const QJsonObject &fields, bool mustCreate,
                StoredDocument *written, QString *why = nullptr);
    bool isEmpty();
    // Whether the collection or any collection below it holds a document.
    bool holdsAnyUnder(const QString &collection, bool *ok);

private:
    Database &m_db;
};

} // namespace velnor::localcloud::detail
