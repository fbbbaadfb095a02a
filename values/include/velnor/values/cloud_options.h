#pragma once

#include <QString>

namespace velnor::values {

// The cloud project's eight options.
struct CloudOptions
{
    QString apiKey;
    QString authDomain;
    QString databaseURL;
    QString projectId;
    QString storageBucket;
    QString messagingSenderId;
    QString appId;
    QString measurementId;
};

} // namespace velnor::values
