#pragma once

#include "velnor/toolkit/auth_subscription.h"
#include "velnor/toolkit/auth_user.h"

#include "ui_engine.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace velnor::toolkit {

// The application's side of the authentication plugin. Failures throw CloudException; an
// authentication failure has service() "auth" and the code the service gave ("user-not-found",
// "wrong-password", "weak-password", "email-already-in-use", ...).
class AuthClient final
{
public:
    explicit AuthClient(UiMessengerRef messenger);
    ~AuthClient();
    AuthClient(const AuthClient &) = delete;
    AuthClient &operator=(const AuthClient &) = delete;

    QCoro::Task<AuthUser> signInWithEmailAndPassword(QString email, QString password);
    // Creates the account and signs the new student in.
    QCoro::Task<AuthUser> createUserWithEmailAndPassword(QString email, QString password);
    QCoro::Task<> signOut();
    QCoro::Task<std::optional<AuthUser>> currentUser();

    // The sign-in state stream: the first event carries the current user or none, then one event per
    // sign-in and sign-out. Events arrive on the UI thread and stop when context is destroyed or the
    // subscription is cancelled.
    AuthSubscription authStateChanges(QObject *context, std::function<void(std::optional<AuthUser>)> onEvent);

    struct Stream; // internal: the shared listen on the plugin's event channel

private:
    UiMessengerRef m_messenger;
    std::shared_ptr<Stream> m_stream;
};

} // namespace velnor::toolkit
