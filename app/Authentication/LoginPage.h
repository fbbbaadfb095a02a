#pragma once

#include "services.h"

#include <QWidget>

namespace velnor::app {

// Placeholder until the screen is built: a white page in the window's frame.
class LoginPage final : public QWidget
{
    Q_OBJECT
public:
    explicit LoginPage(const AppServices &services, QWidget *parent = nullptr);
};

} // namespace velnor::app
