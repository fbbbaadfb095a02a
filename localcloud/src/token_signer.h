#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

namespace velnor::localcloud::detail {

class Database;

// Signs and checks the JWT-shaped ID tokens (HS256) with the store's own secret.
class TokenSigner final
{
public:
    static constexpr qint64 lifetimeSeconds = 3600;

    struct Claims
    {
        QString localId;
        QString email;
        qint64 expiresAt = 0;
    };
    enum class Check { Valid, Invalid, Expired };

    // Loads the secret from the store, creating it on first use.
    explicit TokenSigner(Database &db);
    bool isReady() const { return m_secret.size() == 32; }

    QByteArray sign(const QString &localId, const QString &email, qint64 authTime) const;
    Check check(const QByteArray &token, Claims *claims) const;

private:
    QByteArray mac(const QByteArray &signingInput) const;
    Check verify(const QByteArray &token, Claims *claims) const;

    QByteArray m_secret;
    // Tokens whose signature was already checked; every request carries one.
    mutable QMutex m_cacheLock;
    mutable QHash<QByteArray, Claims> m_verified;
};

} // namespace velnor::localcloud::detail
