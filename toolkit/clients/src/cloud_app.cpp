/*
 * Sends the app's connection options to the plugin's core channel as one CBOR map, under the
 * method initializeApp. A failed call comes back as CloudException through callPlugin.
 */
#include "velnor/toolkit/cloud_app.h"

#include "channel_call.h"

#include <QCborMap>

using namespace Qt::StringLiterals;

namespace velnor::toolkit {

namespace {

QCborMap optionsMap(const CloudOptions &o)
{
    // Every option is sent under its own fixed key, whether it is empty or not.
    return QCborMap{{u"apiKey"_s, o.apiKey},
                    {u"authDomain"_s, o.authDomain},
                    {u"databaseURL"_s, o.databaseURL},
                    {u"projectId"_s, o.projectId},
                    {u"storageBucket"_s, o.storageBucket},
                    {u"messagingSenderId"_s, o.messagingSenderId},
                    {u"appId"_s, o.appId},
                    {u"measurementId"_s, o.measurementId}};
}

} // namespace

QCoro::Task<> CloudApp::initializeDefault(CloudOptions options)
{
    const engine::MethodChannel channel(m_messenger, u"CloudCoreChannel"_s);
    const QString method = u"initializeApp"_s;
    const QCborValue arguments = optionsMap(options);
    // Only success matters; the reply value is discarded.
    co_await detail::callPlugin(channel, method, arguments);
}

} // namespace velnor::toolkit
