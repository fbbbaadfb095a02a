#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace velnor::cloud {

// A failure of a cloud service, with the error code that client code compares ("wrong-password",
// "permission-denied", ...) and a human-readable message.
class Error final : public std::exception
{
public:
    enum class Service { Auth, Firestore };

    Error(Service service, QString code, QString message);

    Service service() const { return m_service; }
    QString code() const { return m_code; }
    QString message() const { return m_message; }
    // "[auth/wrong-password] The password is invalid ..."
    QString text() const;
    const char *what() const noexcept override { return m_what.constData(); }

    // An Identity Toolkit / Secure Token error reply ({"error":{"message":"CODE : detail"}}).
    static Error fromAuthReply(const QByteArray &body);
    // A Firestore error reply ({"error":{"status":"PERMISSION_DENIED","message":"..."}}).
    static Error fromFirestoreReply(int httpStatus, const QByteArray &body);
    static Error networkFailure(Service service, const QString &detail);
    // The client code for a service code: EMAIL_NOT_FOUND -> "user-not-found", WEAK_PASSWORD ->
    // "weak-password".
    static QString authCode(const QString &serviceCode);
    static QString defaultAuthMessage(const QString &code);

private:
    Service m_service;
    QString m_code;
    QString m_message;
    QByteArray m_what;
};

} // namespace velnor::cloud
