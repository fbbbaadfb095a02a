#pragma once

#include "services.h"

#include <QWidget>

namespace velnor::app {

// Placeholder until the screen is built: a white page in the window's frame.
class HomeScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit HomeScreen(const AppServices &services, QWidget *parent = nullptr);
};

} // namespace velnor::app
