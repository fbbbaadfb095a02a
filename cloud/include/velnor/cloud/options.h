#pragma once

#include <QString>

namespace velnor::cloud {

// The cloud project's eight options.
struct Options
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

} // namespace velnor::cloud
