#pragma once

#include "services.h"

#include <QWidget>

namespace velnor::app {

// Placeholder until the registration form is built: the account-screen frame with an empty panel.
class RegisterPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RegisterPage)
public:
    explicit RegisterPage(const AppServices &services, QWidget *parent = nullptr);
    ~RegisterPage() override;
};

} // namespace velnor::app
