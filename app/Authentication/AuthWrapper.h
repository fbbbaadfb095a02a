#pragma once

#include "services.h"

#include "velnor/toolkit/auth_subscription.h"

#include <QPointer>
#include <QWidget>

namespace velnor::app {

// The first screen: a spinner until the sign-in state is known, then the landing page when nobody
// is signed in or the home screen when someone is. It follows the sign-in state for as long as it
// is in the screen stack, also beneath pushed pages.
class AuthWrapper final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthWrapper)
public:
    explicit AuthWrapper(const AppServices &services, QWidget *parent = nullptr);
    ~AuthWrapper() override;

    // What the gate shows now: the spinner, a LoginPage or a HomeScreen.
    QWidget *currentPage() const { return m_current; }

private:
    void showSpinner();
    void showForUser(bool signedIn);
    void show(QWidget *page);

    enum class Showing { Spinner, Landing, Home };

    AppServices m_services;
    QPointer<QWidget> m_current;
    Showing m_showing = Showing::Spinner;
    toolkit::AuthSubscription m_subscription;
};

} // namespace velnor::app
