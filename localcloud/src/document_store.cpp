/*
 * Keeps documents in one SQL table, keyed by parent collection path and identifier. A second
 * table, field_index, holds the equality key of each top-level field, so single-field equality
 * lookups need not decode JSON. Every method holds the database's lock while it runs. write is the
 * only method that changes either table, and it does so in one transaction so a document and its
 * index rows change together. Read methods report SQL failures through *ok and still return
 * whatever rows they gathered.
 */
#include "document_store.h"

#include "clock.h"
#include "database.h"
#include "field_path.h"
#include "value_codec.h"

#include <QJsonDocument>
#include <QMutexLocker>

namespace velnor::localcloud::detail {

namespace {

// Column order must match every SELECT list below: identifier, fields JSON, then creation and
// update nanoseconds.
StoredDocument readRow(const Statement &st)
{
    return {QString::fromUtf8(st.text(0)), st.text(1), st.integer(2), st.integer(3)};
}

} // namespace

DocumentStore::DocumentStore(Database &db) : m_db(db)
{}

// A found document and an absent one both leave *ok true, so nullopt with *ok false means the
// lookup itself failed.
std::optional<StoredDocument> DocumentStore::get(const QString &parent, const QString &id, bool *ok)
{
    QMutexLocker lock(&m_db.lock());
    Statement st(
        m_db, "SELECT doc_id, fields, create_ns, update_ns FROM documents WHERE parent = ? AND doc_id = ?");
    st.bind(1, parent).bind(2, id);
    const bool found = st.step();
    *ok = !st.failed();
    if (!found)
        return std::nullopt;
    return readRow(st);
}

// Keyset paging returns rows after afterId in identifier order, so an empty afterId starts at the
// beginning. A negative limit, as passed by callers that want everything, is SQLite's no-limit.
QList<StoredDocument> DocumentStore::list(const QString &parent, const QString &afterId, qint64 limit,
                                          bool *ok)
{
    QMutexLocker lock(&m_db.lock());
    Statement st(m_db, "SELECT doc_id, fields, create_ns, update_ns FROM documents"
                       " WHERE parent = ? AND doc_id > ? ORDER BY doc_id LIMIT ?");
    st.bind(1, parent).bind(2, afterId).bind(3, limit);
    QList<StoredDocument> out;
    while (st.step())
        out.append(readRow(st));
    *ok = !st.failed();
    return out;
}

QList<StoredDocument> DocumentStore::findEqual(const QString &parent, const QStringList &fieldPath,
                                               const QJsonObject &value, bool *ok)
{
    // The key is computed once, before the lock, and compared as bytes both with index rows and
    // with scanned values.
    const QByteArray key = ValueCodec::equalityKey(value);
    QList<StoredDocument> out;
    QMutexLocker lock(&m_db.lock());
    // Only a single-segment path can use field_index, which holds top-level fields alone; e.g.
    // ["grade"] is looked up there, while ["meta","grade"] falls to the scan below.
    if (fieldPath.size() == 1) {
        Statement st(m_db, "SELECT d.doc_id, d.fields, d.create_ns, d.update_ns FROM field_index i"
                           " JOIN documents d ON d.parent = i.parent AND d.doc_id = i.doc_id"
                           " WHERE i.parent = ? AND i.field = ? AND i.value = ? ORDER BY i.doc_id");
        st.bind(1, parent).bind(2, fieldPath.first()).bindBlob(3, key);
        while (st.step())
            out.append(readRow(st));
        *ok = !st.failed();
        return out;
    }
    // Nested field paths are not indexed: scan the collection.
    Statement st(
        m_db, "SELECT doc_id, fields, create_ns, update_ns FROM documents WHERE parent = ? ORDER BY doc_id");
    st.bind(1, parent);
    while (st.step()) {
        StoredDocument doc = readRow(st);
        // Each row's JSON is decoded here; a document lacking the path, or holding a non-object
        // there, is skipped.
        const auto v = FieldPath::valueIn(QJsonDocument::fromJson(doc.fieldsJson).object(), fieldPath);
        if (v && ValueCodec::equalityKey(*v) == key)
            out.append(doc);
    }
    *ok = !st.failed();
    return out;
}

DocumentStore::Write DocumentStore::write(const QString &parent, const QString &id, const QJsonObject &fields,
                                          bool mustCreate, StoredDocument *written, QString *why)
{
    const QByteArray fieldsJson = QJsonDocument(fields).toJson(QJsonDocument::Compact);
    QMutexLocker lock(&m_db.lock());
    const auto failure = [this, why] {
        if (why)
            *why = m_db.failureReason();
        return Write::Failed;
    };
    Transaction tx(m_db);
    if (!tx.isActive())
        return failure();
    // e.g. 1700000000123456789 ns becomes 1700000000123456000.
    const qint64 now = Clock::nowNanos() / 1000 * 1000; // the service keeps microseconds
    // A new document is created now; an existing one keeps the create_ns read below inside the
    // same transaction.
    qint64 createNs = now;
    bool existed = false;
    {
        Statement st(m_db, "SELECT create_ns FROM documents WHERE parent = ? AND doc_id = ?");
        st.bind(1, parent).bind(2, id);
        if (st.step()) {
            existed = true;
            createNs = st.integer(0);
        }
        if (st.failed())
            return failure();
    }
    // Checked after the read and before any change, so the existing document and its index are
    // left untouched.
    if (existed && mustCreate)
        return Write::AlreadyExists;
    bool failed = false;
    {
        // Old index rows go first, so fields dropped by this write stop matching findEqual.
        Statement st(m_db, "DELETE FROM field_index WHERE parent = ? AND doc_id = ?");
        st.bind(1, parent).bind(2, id);
        st.step();
        failed |= st.failed();
    }
    {
        Statement st(m_db, "INSERT OR REPLACE INTO documents(parent, doc_id, fields, create_ns, update_ns)"
                           " VALUES(?, ?, ?, ?, ?)");
        st.bind(1, parent).bind(2, id).bind(3, fieldsJson).bind(4, createNs).bind(5, now);
        st.step();
        failed |= st.failed();
    }
    // One index row per top-level field; the loop stops at the first failed insert.
    for (auto it = fields.constBegin(); it != fields.constEnd() && !failed; ++it) {
        Statement st(m_db, "INSERT INTO field_index(parent, field, value, doc_id) VALUES(?, ?, ?, ?)");
        st.bind(1, parent)
            .bind(2, it.key())
            .bindBlob(3, ValueCodec::equalityKey(it.value().toObject()))
            .bind(4, id);
        st.step();
        failed |= st.failed();
    }
    // On any failure the commit is skipped and the reason comes from the database.
    if (failed || !tx.commit())
        return failure();
    if (written)
        *written = {id, fieldsJson, createNs, now};
    return existed ? Write::Replaced : Write::Created;
}

bool DocumentStore::isEmpty()
{
    QMutexLocker lock(&m_db.lock());
    Statement st(m_db, "SELECT 1 FROM documents LIMIT 1");
    // A failed query counts as not empty.
    return !st.step() && !st.failed();
}

bool DocumentStore::holdsAnyUnder(const QString &collection, bool *ok)
{
    // e.g. for "notes" this matches parent "notes" itself or "notes/X/subjects", but not "notesX"
    // or "notes-a".
    QMutexLocker lock(&m_db.lock());
    // Below it: parents from "<collection>/" up to "<collection>0" ('0' follows '/'), an index range.
    Statement st(m_db, "SELECT 1 FROM documents WHERE parent = ?1"
                       " OR (parent >= ?1 || '/' AND parent < ?1 || '0') LIMIT 1");
    st.bind(1, collection);
    const bool found = st.step();
    *ok = !st.failed();
    return found;
}

} // namespace velnor::localcloud::detail
