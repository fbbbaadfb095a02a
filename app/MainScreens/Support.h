#pragma once

#include "services.h"

#include <QWidget>

namespace velnor::app {

// Placeholder until the support page is built: an empty pane of the home screen.
class SupportPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SupportPage)
public:
    explicit SupportPage(const AppServices &services, QWidget *parent = nullptr);
    ~SupportPage() override;
};

} // namespace velnor::app
