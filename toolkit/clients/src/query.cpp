/*
 * A query is a collection path, a field name and a value to match. get sends them to the query
 * method of the document database channel and reads the matching documents into a QuerySnapshot on
 * the serial worker.
 */
#include "velnor/toolkit/query.h"

#include "channel_call.h"
#include "document_reads.h"

#include <QCborMap>

using namespace Qt::StringLiterals;

namespace velnor::toolkit {

namespace {

QCborMap queryArguments(const QString &path, const QString &field, const Value &value)
{
    // The value uses the same ChannelCodec encoding as field maps, so it can be compared against
    // stored fields.
    return QCborMap{
        {u"path"_s, path}, {u"field"_s, field}, {u"value"_s, values::ChannelCodec().encode(value)}};
}

} // namespace

Query::Query(UiMessengerRef messenger, QString collectionPath, QString field, Value isEqualTo)
    : m_messenger(messenger), m_path(std::move(collectionPath)), m_field(std::move(field)),
      m_value(std::move(isEqualTo))
{}

QCoro::Task<QuerySnapshot> Query::get() const
{
    const engine::MethodChannel channel(m_messenger, u"DocumentDbChannel"_s);
    const QString method = u"query"_s;
    const QCborValue arguments = queryArguments(m_path, m_field, m_value);
    co_return co_await detail::callPluginOffThread(channel, method, arguments, &detail::querySnapshotFrom);
}

} // namespace velnor::toolkit
