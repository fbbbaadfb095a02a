#pragma once

#include <QByteArray>
#include <QHash>
#include <QRecursiveMutex>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace velnor::localcloud::detail {

// The service's SQLite file: one connection shared by all threads under one lock, with cached
// prepared statements. Callers hold lock() across every use of a Statement or Transaction.
class Database final
{
public:
    static constexpr int schemaVersion = 1;

    // <dir>/cloud.sqlite3 once the folder is private and the store's files are its owner's alone;
    // empty with *error set when that fails.
    static QString privateStorePath(const QString &dir, QString *error);

    explicit Database(const QString &filePath);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    QString errorString() const { return m_error; }
    QRecursiveMutex &lock() { return m_lock; }

    sqlite3_stmt *prepared(const char *sql);
    bool exec(const char *sql);
    void rollback();
    bool inTransaction() const;

    // The last failed step, kept until the next one fails: what it met, for the operator, naming
    // the file and what to do; and the same without the path, for a client's reply.
    void noteFailure(int resultCode);
    QString failure() const;
    QString failureReason() const;
    bool isDamaged() const;

private:
    bool createSchema();

    sqlite3 *m_db = nullptr;
    QString m_path;
    QString m_error;
    int m_failureCode = 0;
    QString m_failureMessage;
    QRecursiveMutex m_lock;
    QHash<const char *, sqlite3_stmt *> m_statements;
};

// A cached statement, bound for one use and reset when it goes out of scope.
class Statement final
{
public:
    Statement(Database &db, const char *sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    Statement &bind(int index, const QByteArray &text);
    Statement &bind(int index, const QString &text) { return bind(index, text.toUtf8()); }
    Statement &bindBlob(int index, const QByteArray &blob);
    Statement &bind(int index, qint64 value);
    // True while a row is available; false at the end or on error (see failed()).
    bool step();
    bool failed() const { return m_failed; }
    QByteArray text(int column) const;
    QByteArray blob(int column) const;
    qint64 integer(int column) const;

private:
    Database &m_db;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_failed = false;
};

// BEGIN IMMEDIATE .. COMMIT; rolls back unless committed. Inside an open transaction it joins it,
// and the outer one decides.
class Transaction final
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    bool isActive() const { return m_active; }
    bool commit();

private:
    Database &m_db;
    bool m_active = false;
    bool m_nested = false;
};

} // namespace velnor::localcloud::detail
