#pragma once

#include "velnor/values/cloud_options.h"

#include <QString>

#include <array>
#include <utility>

namespace velnor::app {

// The cloud project's options, compiled in; the build sets them (see the README). The defaults name
// the embedded local service's demo project.
inline const std::array<std::pair<QString, QString>, 8> &cloudProjectOptions()
{
    static const std::array<std::pair<QString, QString>, 8> options = {{
        {QStringLiteral("apiKey"), QStringLiteral(VELNOR_FIREBASE_API_KEY)},
        {QStringLiteral("authDomain"), QStringLiteral(VELNOR_FIREBASE_AUTH_DOMAIN)},
        {QStringLiteral("databaseURL"), QStringLiteral(VELNOR_FIREBASE_DATABASE_URL)},
        {QStringLiteral("projectId"), QStringLiteral(VELNOR_FIREBASE_PROJECT_ID)},
        {QStringLiteral("storageBucket"), QStringLiteral(VELNOR_FIREBASE_STORAGE_BUCKET)},
        {QStringLiteral("messagingSenderId"), QStringLiteral(VELNOR_FIREBASE_MESSAGING_SENDER_ID)},
        {QStringLiteral("appId"), QStringLiteral(VELNOR_FIREBASE_APP_ID)},
        {QStringLiteral("measurementId"), QStringLiteral(VELNOR_FIREBASE_MEASUREMENT_ID)},
    }};
    return options;
}

// The same options as the cloud initialisation takes them.
inline values::CloudOptions cloudOptions()
{
    const auto &o = cloudProjectOptions();
    return {o[0].second, o[1].second, o[2].second, o[3].second,
            o[4].second, o[5].second, o[6].second, o[7].second};
}

// The caption the window gets once it is shown.
inline QString windowCaption()
{
    return QStringLiteral("VELNOR");
}

} // namespace velnor::app
