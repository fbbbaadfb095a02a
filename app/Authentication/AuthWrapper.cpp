#include "AuthWrapper.h"

#include "routes.h"

#include "velnor/toolkit/auth_client.h"
#include "velnor/ui/circular_progress.h"

#include <QVBoxLayout>

namespace velnor::app {

AuthWrapper::AuthWrapper(const AppServices &services, QWidget *parent) : QWidget(parent), m_services(services)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    showSpinner();
    if (!m_services.auth)
        return;
    // Followed for as long as the gate lives, also while pages are pushed over it.
    m_subscription = m_services.auth->authStateChanges(
        this, [this](const std::optional<toolkit::AuthUser> &user) { showForUser(user.has_value()); });
}

AuthWrapper::~AuthWrapper() = default;

void AuthWrapper::showSpinner()
{
    auto *spinner = new QWidget;
    auto *centre = new QVBoxLayout(spinner);
    centre->addWidget(new ui::CircularProgress, 0, Qt::AlignCenter);
    show(spinner);
}

void AuthWrapper::showForUser(bool signedIn)
{
    // The same answer again keeps the page that shows it; only a change builds a new one.
    const Showing wanted = signedIn ? Showing::Home : Showing::Landing;
    if (wanted == m_showing)
        return;
    m_showing = wanted;
    if (signedIn)
        show(routes::homeScreen(m_services)());
    else
        show(routes::loginPage(m_services)());
}

void AuthWrapper::show(QWidget *page)
{
    if (m_current) {
        layout()->removeWidget(m_current);
        m_current->hide();
        m_current->deleteLater();
    }
    m_current = page;
    layout()->addWidget(page);
}

} // namespace velnor::app
