#pragma once

#include "services.h"

#include <QWidget>

#include <memory>

namespace velnor::app {

class LoginScreenState;

// Signs a student in with an e-mail address and a password; on success the home screen becomes the
// only screen, on failure a toast tells why and the form stays as typed.
class LoginScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginScreen)
public:
    explicit LoginScreen(const AppServices &services, QWidget *parent = nullptr);
    ~LoginScreen() override;

private:
    std::unique_ptr<LoginScreenState> m_state;
};

} // namespace velnor::app
