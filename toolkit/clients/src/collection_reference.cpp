/*
 * A collection reference is a messenger plus a slash-separated path. doc and where only build
 * further references or queries, while get and add call the document database channel. Their
 * replies are decoded on the serial worker through callPluginOffThread and become a QuerySnapshot
 * or a reference to the new document.
 */
#include "velnor/toolkit/collection_reference.h"

#include "channel_call.h"
#include "document_reads.h"

#include <QCborMap>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace velnor::toolkit {

namespace {

// Fields go through the same ChannelCodec encoding that snapshotFrom decodes.
QCborMap addArguments(const QString &path, const FieldMap &fields)
{
    return QCborMap{{u"path"_s, path}, {u"fields"_s, values::ChannelCodec().encodeFields(fields)}};
}

} // namespace

CollectionReference::CollectionReference(UiMessengerRef messenger, QString path)
    : m_messenger(messenger), m_path(std::move(path))
{}

DocumentReference CollectionReference::doc(const QString &id) const
{
    // The id is appended unchecked, for example "notes" and "abc" give "notes/abc". An id
    // containing '/' therefore yields a deeper path.
    return DocumentReference(m_messenger, m_path + u'/' + id);
}

DocumentReference CollectionReference::doc() const
{
    // 62 symbols drawn 20 times from the system generator. Uniqueness is only probable and is not
    // checked against the collection.
    static const QString alphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"_s;
    QString id;
    for (int i = 0; i < 20; ++i)
        id += alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size())));
    return doc(id);
}

Query CollectionReference::where(const QString &field, const Value &isEqualTo) const
{
    return Query(m_messenger, m_path, field, isEqualTo);
}

QCoro::Task<QuerySnapshot> CollectionReference::get() const
{
    const engine::MethodChannel channel(m_messenger, u"DocumentDbChannel"_s);
    const QString method = u"list"_s;
    const QCborValue arguments = detail::pathArguments(m_path);
    // The reply is read by querySnapshotFrom, which keeps the order of the documents.
    co_return co_await detail::callPluginOffThread(channel, method, arguments, &detail::querySnapshotFrom);
}

QCoro::Task<DocumentReference> CollectionReference::add(FieldMap fields) const
{
    const engine::MethodChannel channel(m_messenger, u"DocumentDbChannel"_s);
    const QString method = u"add"_s;
    const QCborValue arguments = addArguments(m_path, fields);
    const QString path =
        co_await detail::callPluginOffThread(channel, method, arguments, [](const QCborValue &reply) {
            // A reply without "path" gives an empty path, and so a reference to an empty path.
            return reply.toMap().value(u"path"_s).toString();
        });
    co_return DocumentReference(m_messenger, path);
}

} // namespace velnor::toolkit
