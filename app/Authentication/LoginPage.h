#pragma once

#include "services.h"

#include <QWidget>

#include <memory>

namespace velnor::app {

class LoginPageState;

// The landing page for a visitor who is not signed in: "Continue with Email" opens the sign-in
// screen, "Register" the registration screen, each sliding in over this page.
class LoginPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginPage)
public:
    explicit LoginPage(const AppServices &services, QWidget *parent = nullptr);
    ~LoginPage() override;

private:
    std::unique_ptr<LoginPageState> m_state;
};

} // namespace velnor::app
