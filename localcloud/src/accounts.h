#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <optional>

namespace velnor::localcloud::detail {

class Database;

struct Account
{
    QString localId;
    QString email;
    qint64 createdMs = 0;
    qint64 passwordUpdatedMs = 0;
    qint64 lastLoginMs = 0;
};

// A signed-in account and the refresh token of its new session.
struct Session
{
    Account account;
    QByteArray refreshToken;
};

// E-mail/password accounts: argon2id password hashes, hashed refresh tokens, and a brake on
// repeated failed sign-ins per address. Failures set *error to the service's error string.
class Accounts final
{
public:
    static constexpr int maxFailures = 5;
    static constexpr qint64 failureWindowSeconds = 600;
    static constexpr qint64 lockoutSeconds = 600;
    static constexpr int maxRefreshTokens = 10; // per account; the oldest go first
    // argon2id: 2 passes over 32 MiB, above the usual minimum (19 MiB, 2 passes) while a server
    // hashing for many callers stays within a bounded memory. Stored hashes carry their own cost.
    static constexpr unsigned long long hashPasses = 2;
    static constexpr size_t hashMemoryBytes = 32u << 20;

    explicit Accounts(Database &db);

    std::optional<Account> create(const QString &email, const QString &password, QString *error);
    // The account and its first session, or neither. A new session's refresh token is random;
    // only its hash is kept.
    std::optional<Session> signUp(const QString &email, const QString &password, QString *error);
    // The new last sign-in time and the new session, or neither.
    std::optional<Session> signIn(const QString &email, const QString &password, QString *error);
    std::optional<Account> find(const QString &localId);
    std::optional<Account> redeemRefreshToken(const QByteArray &token);
    bool isEmpty();
    // Addresses with recent failed sign-ins or a lockout, as held in memory.
    qsizetype trackedFailures();

private:
    std::optional<Session> createAccount(const QString &email, const QString &password, bool startSession,
                                         QString *error);
    // Inside the caller's transaction; empty when it could not be stored.
    QByteArray insertRefreshToken(const QString &localId);
    QString storeError() const;
    std::optional<Account> findBy(const char *sql, const QByteArray &key, QByteArray *passwordHash = nullptr);
    bool isLockedOut(const QString &email);
    void recordFailure(const QString &email);
    void pruneFailures(qint64 now);
    static constexpr qsizetype minPruneSize = 1024;

    Database &m_db;
    QMutex m_failuresLock;
    QHash<QString, QList<qint64>> m_failures;
    QHash<QString, qint64> m_lockedUntil;
    qsizetype m_pruneAt = minPruneSize;
};

} // namespace velnor::localcloud::detail
