/*
 * A document reference is a messenger plus the document's path. collection appends a name to form
 * a subcollection path, and get and set call the document database channel, with replies decoded
 * on the serial worker through callPluginOffThread.
 */
#include "velnor/toolkit/document_reference.h"

#include "velnor/toolkit/collection_reference.h"

#include "channel_call.h"
#include "document_reads.h"

#include <QCborMap>

using namespace Qt::StringLiterals;

namespace velnor::toolkit {

namespace {

QCborMap setArguments(const QString &path, const FieldMap &fields)
{
    return QCborMap{{u"path"_s, path}, {u"fields"_s, values::ChannelCodec().encodeFields(fields)}};
}

} // namespace

DocumentReference::DocumentReference(UiMessengerRef messenger, QString path)
    : m_messenger(messenger), m_path(std::move(path))
{}

CollectionReference DocumentReference::collection(const QString &name) const
{
    // For example "notes/abc" with "comments" gives "notes/abc/comments".
    return CollectionReference(m_messenger, m_path + u'/' + name);
}

QCoro::Task<DocumentSnapshot> DocumentReference::get() const
{
    const engine::MethodChannel channel(m_messenger, u"DocumentDbChannel"_s);
    const QString method = u"get"_s;
    const QCborValue arguments = detail::pathArguments(m_path);
    // A document that does not exist still comes back as a snapshot, with exists false and no
    // fields unless the plugin sends some.
    co_return co_await detail::callPluginOffThread(channel, method, arguments, &detail::snapshotFrom);
}

QCoro::Task<> DocumentReference::set(FieldMap fields) const
{
    const engine::MethodChannel channel(m_messenger, u"DocumentDbChannel"_s);
    const QString method = u"set"_s;
    const QCborValue arguments = setArguments(m_path, fields);
    // The reader ignores the reply and returns true only so that callPluginOffThread has a result
    // type. An error reply is still decoded on the worker and thrown here.
    co_await detail::callPluginOffThread(channel, method, arguments, [](const QCborValue &) { return true; });
}

} // namespace velnor::toolkit
