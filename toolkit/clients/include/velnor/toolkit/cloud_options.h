#pragma once

#include <QString>

namespace velnor::toolkit {

// The cloud project's eight options, passed once to CloudApp::initializeDefault().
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

} // namespace velnor::toolkit
