#pragma once

#include "velnor/cloud/credential_store.h"
#include "velnor/cloud/endpoints.h"
#include "velnor/cloud/transport.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace velnor::cloud {

struct User
{
    QString uid;
    QString email; // as the service reports it
    friend bool operator==(const User &, const User &) = default;
};

// E-mail/password accounts over Identity Toolkit and Secure Token. The signed-in session is kept in
// the OS credential store and restored by restore(), so a student stays signed in across runs.
class Auth final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Auth)
public:
    // storeService/storeKey name the session's entry in the credential store.
    Auth(Endpoints endpoints, std::shared_ptr<Transport> transport, QString storeService, QString storeKey,
         QObject *parent = nullptr);
    ~Auth() override;

    // Reads the session kept from the last run; until it has finished, the sign-in state is not known.
    QCoro::Task<> restore();
    bool isRestoring() const { return m_restoring; }
    QCoro::Task<User> signUp(QString email, QString password);
    QCoro::Task<User> signIn(QString email, QString password);
    QCoro::Task<> signOut();
    // Asks the service for the signed-in user's record again (accounts:lookup).
    QCoro::Task<User> reload();

    std::optional<User> currentUser() const;
    // A valid ID token for requests, refreshed first when it is about to expire; empty when signed out.
    QCoro::Task<QString> idToken(bool forceRefresh = false);

    // For tests: the clock that decides when the ID token needs refreshing.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

Q_SIGNALS:
    // A student signed in, or the signed-in student signed out (or lost the session).
    void authStateChanged();
    void refreshFinished();
    void restoreFinished();

private:
    struct Session
    {
        User user;
        QString idToken;
        QString refreshToken;
        QDateTime expiresAt;
    };

    QCoro::Task<QJsonObject> post(QUrl url, QByteArray body, QByteArray contentType);
    QCoro::Task<User> signInWith(QString method, QString email, QString password);
    QCoro::Task<> refresh();
    QCoro::Task<> persist();
    void setSession(std::optional<Session> session);
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

    Endpoints m_endpoints;
    std::shared_ptr<Transport> m_transport;
    CredentialStore m_store;
    QString m_storeKey;
    std::optional<Session> m_session;
    quint64 m_generation = 0; // bumps with every change of session, so stale refreshes are dropped
    bool m_refreshing = false;
    bool m_restoring = false;
    std::function<QDateTime()> m_clock;
};

} // namespace velnor::cloud
