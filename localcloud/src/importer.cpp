/*
 * Imports a JSON file that maps document paths to plain field objects, and writes each entry as a
 * document into the private store under the data folder. Each plain value is first turned into a
 * REST typed value by toRestValue and then normalized by ValueCodec. Every entry is checked before
 * the database is opened, so a bad path, id or value ends the import before any store is touched.
 * The writes then run under the database lock inside one transaction, which is committed only
 * after every write succeeds. The result is the number of documents written, or -1 with *error
 * set.
 */
#include <velnor/localcloud/importer.h>

#include "database.h"
#include "document_store.h"
#include "resource_path.h"
#include "value_codec.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QVariant>

#include <cmath>

using namespace Qt::StringLiterals;

namespace velnor::localcloud {

namespace {

// Converts a plain JSON value into Firestore's REST typed-value shape, recursing through arrays
// and objects: true becomes {"booleanValue":true} and ["a"] becomes
// {"arrayValue":{"values":[{"stringValue":"a"}]}}.
QJsonObject toRestValue(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return {{u"booleanValue"_s, v}};
    case QJsonValue::Double:
        // A number whose variant holds a LongLong becomes integerValue carried as a decimal
        // string, so 3 gives {"integerValue":"3"}; any other number, such as 2.5, gives
        // {"doubleValue":2.5}.
        if (v.toVariant().typeId() == QMetaType::LongLong)
            return {{u"integerValue"_s, QString::number(v.toInteger())}};
        return {{u"doubleValue"_s, v}};
    case QJsonValue::String:
        return {{u"stringValue"_s, v}};
    case QJsonValue::Array: {
        QJsonArray values;
        for (const QJsonValue &e : v.toArray())
            values.append(toRestValue(e));
        return {{u"arrayValue"_s, QJsonObject{{u"values"_s, values}}}};
    }
    case QJsonValue::Object: {
        const QJsonObject o = v.toObject();
        // Two one-key escapes: {"$timestamp":T} passes T through as timestampValue, and
        // {"$value":V} passes an already typed REST value V through unchanged. Any other object,
        // including a one-key object with a different key, becomes a mapValue.
        if (o.size() == 1 && o.contains(u"$timestamp"))
            return {{u"timestampValue"_s, o.value(u"$timestamp")}};
        if (o.size() == 1 && o.contains(u"$value"))
            return o.value(u"$value").toObject();
        QJsonObject fields;
        for (auto it = o.constBegin(); it != o.constEnd(); ++it)
            fields.insert(it.key(), toRestValue(it.value()));
        return {{u"mapValue"_s, QJsonObject{{u"fields"_s, fields}}}};
    }
    // Null and any other remaining type become {"nullValue":null}.
    default:
        return {{u"nullValue"_s, QJsonValue::Null}};
    }
}

} // namespace

int Importer::importFile(const QString &dataDir, const QString &filePath, QString *error)
{
    using namespace detail;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"Cannot read %1: %2"_s.arg(filePath, file.errorString());
        return -1;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = u"%1 is not valid JSON: %2 at character %3"_s.arg(filePath, parseError.errorString())
                     .arg(parseError.offset);
        return -1;
    }
    if (!doc.isObject()) {
        *error =
            u"%1 must hold a JSON object of document paths and their fields, not an array"_s.arg(filePath);
        return -1;
    }
    QList<std::tuple<QString, QString, QJsonObject>> writes;
    const QJsonObject root = doc.object();
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        // A document path needs an even number of segments: "users/alice" gives 2 and is accepted,
        // while "users" gives 1 and is rejected.
        const QStringList segments = it.key().split(u'/');
        if (segments.size() % 2 != 0) {
            *error = u"\"%1\" is not a document path (collection/id[/collection/id...])."_s.arg(it.key());
            return -1;
        }
        for (const QString &segment : segments) {
            // Both collection and document ids must pass the same identifier rules that the REST
            // path uses.
            if (const QString why = ResourcePath::identifierProblem(segment); !why.isEmpty()) {
                *error = u"\"%1\": %2"_s.arg(it.key(), why);
                return -1;
            }
        }
        if (!it.value().isObject()) {
            *error = u"\"%1\": the document must be a JSON object of fields."_s.arg(it.key());
            return -1;
        }
        QJsonObject fields;
        const QJsonObject plain = it.value().toObject();
        for (auto f = plain.constBegin(); f != plain.constEnd(); ++f)
            fields.insert(f.key(), toRestValue(f.value()));
        QString why;
        // The fields are already in typed form here, so normalizeFields applies the codec's own
        // checks; its reason is reported with the document key in front of it.
        const auto normalized = ValueCodec::normalizeFields(fields, &why);
        if (!normalized) {
            *error = u"\"%1\": %2"_s.arg(it.key(), why);
            return -1;
        }
        // Splits the path into parent and id: "users/a/posts/p1" is stored as parent
        // "users/a/posts" with id "p1".
        writes.append({segments.mid(0, segments.size() - 1).join(u'/'), segments.last(), *normalized});
    }

    // An empty path ends the import with -1.
    const QString dbPath = Database::privateStorePath(dataDir, error);
    if (dbPath.isEmpty())
        return -1;
    Database db(dbPath);
    if (!db.isOpen()) {
        *error = db.errorString();
        return -1;
    }
    DocumentStore store(db);
    // The database lock is held for the whole transaction, so other users of the same lock cannot
    // interleave their work with these writes.
    QMutexLocker lock(&db.lock());
    Transaction tx(db);
    for (const auto &[parent, id, fields] : std::as_const(writes)) {
        // The first failed write returns before commit is reached, and the error names the
        // document together with the database's failure text.
        if (store.write(parent, id, fields, false, nullptr) == DocumentStore::Write::Failed) {
            *error = u"Cannot write %1/%2: %3"_s.arg(parent, id, db.failure());
            return -1;
        }
    }
    if (!tx.commit()) {
        *error = u"Cannot commit the import: %1"_s.arg(db.failure());
        return -1;
    }
    // Counts one for each top-level key, which is also the number of documents written.
    return int(writes.size());
}

} // namespace velnor::localcloud
