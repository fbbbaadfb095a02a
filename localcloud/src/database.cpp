/*
 * Wraps one SQLite connection. The constructor opens or creates the file, switches it to WAL with
 * full sync and foreign keys, and then creates or checks the schema inside a Transaction.
 * Statements are prepared once and cached by the address of their SQL text, and each Statement
 * resets its cached statement when it leaves scope. A failing step goes through noteFailure, which
 * keeps the primary result code and message; failure() and failureReason() turn these into text.
 * Transaction begins with BEGIN IMMEDIATE unless a transaction is already open, in which case it
 * only joins that one.
 */
#include "database.h"

#include "private_folder.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace velnor::localcloud::detail {

QString Database::privateStorePath(const QString &dir, QString *error)
{
    // For example, dir /data gives /data/cloud.sqlite3. Each check below runs only if the one
    // before it succeeded, and the first failure leaves its text in *error.
    const QString path = dir + u"/cloud.sqlite3"_s;
    // SQLite makes its log and index files with the store's own mode; older, looser ones are
    // tightened here.
    if (PrivateFolder::prepare(dir, error) && PrivateFolder::prepareFile(path, error) &&
        PrivateFolder::restrictFile(path + u"-wal"_s, error) &&
        PrivateFolder::restrictFile(path + u"-shm"_s, error))
        return path;
    // The constructor turns this empty path into "No store file." and stays closed.
    return {};
}

Database::Database(const QString &filePath) : m_path(filePath)
{
    if (filePath.isEmpty()) {
        m_error = u"No store file."_s;
        return;
    }
    sqlite3 *db = nullptr;
    // READWRITE|CREATE makes the file when it is absent.
    const int rc = sqlite3_open_v2(filePath.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        m_error = u"Cannot open %1: %2"_s.arg(filePath, QString::fromUtf8(sqlite3_errstr(rc)));
        // sqlite3_open_v2 may hand back a handle even when it fails, so the handle is closed here;
        // closing a null handle does nothing.
        sqlite3_close(db);
        return;
    }
    m_db = db; // NOMUTEX: every use is serialised by lock()
    // A step waits up to 5000 ms for another connection's lock before it gives up with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 5000);
    // WAL with synchronous=FULL: a commit returns only after the log is on disk, so an answered
    // write survives a crash or power loss.
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL") ||
        !exec("PRAGMA foreign_keys=ON") || !createSchema()) {
        // createSchema may already have set a more specific message, such as the newer-schema one;
        // otherwise the last noted failure is described.
        if (m_error.isEmpty())
            m_error = failure();
        // Clearing m_db makes isOpen() false and makes prepared() return null, so a failed open
        // cannot be used later.
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

Database::~Database()
{
    // Statements are finalized before the connection is closed, because sqlite3_close refuses to
    // close while prepared statements remain.
    for (sqlite3_stmt *stmt : std::as_const(m_statements))
        sqlite3_finalize(stmt);
    if (m_db)
        sqlite3_close(m_db);
}

bool Database::exec(const char *sql)
{
    // On failure, noteFailure records the code and message for failure() and failureReason().
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        noteFailure(rc);
    return rc == SQLITE_OK;
}

void Database::rollback()
{
    // Not noted: after a failed commit there may be nothing left to roll back, and the reason
    // that matters is the commit's.
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool Database::inTransaction() const
{
    // SQLite reports autocommit exactly when no transaction is open, so a zero answer means a
    // BEGIN is in force; a closed store counts as not in a transaction.
    return m_db && !sqlite3_get_autocommit(m_db);
}

void Database::noteFailure(int resultCode)
{
    // Extended result codes carry the primary code in their low byte, so SQLITE_IOERR_WRITE is
    // stored as SQLITE_IOERR; this is what lets the plain comparisons with SQLITE_FULL,
    // SQLITE_CORRUPT and SQLITE_NOTADB below match.
    m_failureCode = resultCode & 0xff;
    // With a connection, the connection's own last message is used; without one, the generic text
    // for the code is used.
    m_failureMessage = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(resultCode));
}

bool Database::isDamaged() const
{
    return m_failureCode == SQLITE_CORRUPT || m_failureCode == SQLITE_NOTADB;
}

QString Database::failure() const
{
    if (isDamaged())
        return u"The store %1 is damaged (%2). Put back a copy of it from a backup; velnor-cloud never "
               u"deletes it."_s.arg(m_path, m_failureMessage);
    // Checked after isDamaged, so a damaged store is always reported as damaged even when other
    // codes were noted earlier.
    if (m_failureCode == SQLITE_FULL)
        return u"The disk holding the store %1 is full. Nothing half-done was kept; free some space and "
               u"try again."_s.arg(m_path);
    return u"The store %1 could not be used: %2."_s.arg(m_path, m_failureMessage);
}

QString Database::failureReason() const
{
    if (isDamaged())
        return u"the store is damaged"_s;
    if (m_failureCode == SQLITE_FULL)
        return u"the disk holding the store is full"_s;
    return u"the store failed (%1)"_s.arg(m_failureMessage);
}

// The cache key is the pointer, not the text: two equal SQL strings at different addresses get two
// prepared statements, while each call site's literal is prepared only once.
sqlite3_stmt *Database::prepared(const char *sql)
{
    if (!m_db)
        return nullptr;
    if (sqlite3_stmt *stmt = m_statements.value(sql))
        return stmt;
    sqlite3_stmt *stmt = nullptr;
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused many times.
    if (const int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        rc != SQLITE_OK) {
        noteFailure(rc);
        return nullptr;
    }
    // From here the Database owns the statement, and its destructor finalizes it.
    m_statements.insert(sql, stmt);
    return stmt;
}

bool Database::createSchema()
{
    // The version check and the table creation share one transaction, so a half-made schema is
    // rolled back rather than kept.
    Transaction tx(*this);
    if (!tx.isActive())
        return false;
    int version = 0;
    {
        // The braces make this statement reset before the CREATE statements below run.
        Statement st(*this, "PRAGMA user_version");
        if (st.step())
            version = int(st.integer(0));
    }
    // Worked cases: a new file reads user_version 0, creates the tables and sets 1; a file at 1
    // just commits; a file at 2 is refused with m_error set.
    if (version > schemaVersion) {
        m_error = u"The store was written by a newer version (schema %1)"_s.arg(version);
        return false;
    }
    if (version == schemaVersion)
        return tx.commit();
    // The && chain stops at the first exec that fails, and that failure is the one noted.
    const bool ok =
        exec("CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value BLOB NOT NULL)") &&
        exec("CREATE TABLE IF NOT EXISTS accounts("
             " local_id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL,"
             " created_ms INTEGER NOT NULL, password_updated_ms INTEGER NOT NULL,"
             " last_login_ms INTEGER NOT NULL)") &&
        exec("CREATE TABLE IF NOT EXISTS refresh_tokens("
             " token_hash BLOB PRIMARY KEY,"
             " local_id TEXT NOT NULL REFERENCES accounts(local_id) ON DELETE CASCADE,"
             " created_ms INTEGER NOT NULL)") &&
        exec("CREATE TABLE IF NOT EXISTS documents("
             " parent TEXT NOT NULL, doc_id TEXT NOT NULL, fields TEXT NOT NULL,"
             " create_ns INTEGER NOT NULL, update_ns INTEGER NOT NULL,"
             " PRIMARY KEY(parent, doc_id)) WITHOUT ROWID") &&
        // One row per top-level field, keyed by the value's equality form, for queries.
        exec("CREATE TABLE IF NOT EXISTS field_index("
             " parent TEXT NOT NULL, field TEXT NOT NULL, value BLOB NOT NULL, doc_id TEXT NOT NULL,"
             " PRIMARY KEY(parent, field, value, doc_id)) WITHOUT ROWID") &&
        exec("CREATE INDEX IF NOT EXISTS field_index_doc ON field_index(parent, doc_id)") &&
        exec("PRAGMA user_version=1");
    return ok && tx.commit();
}

Statement::Statement(Database &db, const char *sql) : m_db(db), m_stmt(db.prepared(sql))
{
    // A statement that failed to prepare starts out failed, so step() returns false and failed()
    // reports the failure.
    m_failed = m_stmt == nullptr;
}

Statement::~Statement()
{
    if (m_stmt) {
        // Reset returns the shared cached statement to its start for the next user, and
        // clear_bindings sets every parameter back to NULL so no value leaks into a later use.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

Statement &Statement::bind(int index, const QByteArray &text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which matters because the QString overload
    // passes a temporary from toUtf8().
    if (m_stmt &&
        sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        m_failed = true;
    return *this;
}

Statement &Statement::bindBlob(int index, const QByteArray &blob)
{
    if (m_stmt &&
        sqlite3_bind_blob(m_stmt, index, blob.constData(), int(blob.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        m_failed = true;
    return *this;
}

Statement &Statement::bind(int index, qint64 value)
{
    if (m_stmt && sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        m_failed = true;
    return *this;
}

bool Statement::step()
{
    // After any bind or step has failed, further steps do nothing, so a caller sees failed()
    // instead of running with wrong parameters.
    if (!m_stmt || m_failed)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    // SQLITE_DONE is the normal end of the rows and is not a failure.
    if (rc != SQLITE_DONE) {
        m_failed = true;
        m_db.noteFailure(rc);
    }
    return false;
}

QByteArray Statement::text(int column) const
{
    // Valid only after step() has returned true; sqlite3_column_bytes is read after the text, as
    // SQLite requires for a correct length.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
}

QByteArray Statement::blob(int column) const
{
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

Transaction::Transaction(Database &db) : m_db(db)
{
    // Nesting is judged from the connection's state, so a Transaction made inside any open
    // transaction joins it.
    m_nested = db.inTransaction();
    // BEGIN IMMEDIATE takes the write lock at the start rather than at the first write.
    m_active = m_nested || db.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    // A nested transaction never rolls back; it leaves that decision to the outer one.
    if (m_active && !m_nested)
        m_db.rollback();
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    // Cleared before COMMIT, so the destructor does not roll back again whichever way the commit
    // ends.
    m_active = false;
    // A nested commit only reports success; the outer Transaction issues the real COMMIT.
    if (m_nested || m_db.exec("COMMIT"))
        return true;
    // A failed COMMIT can leave the transaction open, for example on SQLITE_BUSY, so it is closed
    // here.
    m_db.rollback();
    return false;
}

} // namespace velnor::localcloud::detail
