#pragma once

#include "services.h"

#include <QWidget>

namespace velnor::app {

// Placeholder until the screen is built: a white page in the window's frame.
class AuthWrapper final : public QWidget
{
    Q_OBJECT
public:
    explicit AuthWrapper(const AppServices &services, QWidget *parent = nullptr);
};

} // namespace velnor::app
