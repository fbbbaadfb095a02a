#pragma once

#include "velnor/values/cloud_options.h"

#include "ui_engine.h"

#include <QCoro/QCoroTask>

namespace velnor::toolkit {

using values::CloudOptions;

// The application's side of the cloud core plugin.
class CloudApp final
{
public:
    explicit CloudApp(UiMessengerRef messenger) : m_messenger(messenger) {}

    // Initialises the default cloud app; completes when its services are ready (the signed-in
    // student of the last run restored). Throws CloudException.
    QCoro::Task<> initializeDefault(CloudOptions options);

private:
    UiMessengerRef m_messenger;
};

} // namespace velnor::toolkit
