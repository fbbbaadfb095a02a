#pragma once

#include "services.h"

#include <QWidget>

#include <memory>

namespace velnor::app {

class RegisterPageState;

// Creates a student account: six fields checked in a fixed order, then the account and the
// student's `users` profile; a success dialog leads to the home screen as the only screen.
class RegisterPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RegisterPage)
public:
    explicit RegisterPage(const AppServices &services, QWidget *parent = nullptr);
    ~RegisterPage() override;

private:
    std::unique_ptr<RegisterPageState> m_state;
};

} // namespace velnor::app
