/*
 * Turns the document channel's replies into snapshots, and builds the path-only argument map used
 * by the list and get calls. The two readers run inside callPluginOffThread, so they must not
 * touch UI objects.
 */
#include "document_reads.h"

#include "channel_call.h"

#include <QCborArray>
#include <QCborMap>

using namespace Qt::StringLiterals;

namespace velnor::toolkit::detail {

DocumentSnapshot snapshotFrom(const QCborValue &value)
{
    const QCborMap map = value.toMap();
    DocumentSnapshot snapshot;
    snapshot.id = map.value(u"id"_s).toString();
    snapshot.path = map.value(u"path"_s).toString();
    // Missing keys read as empty strings and false.
    snapshot.exists = map.value(u"exists"_s).toBool();
    // The plugin writes only what the codec reads; anything else reads as no fields.
    snapshot.fields = values::ChannelCodec().decodeFields(map.value(u"fields"_s)).value_or(FieldMap{});
    return snapshot;
}

QuerySnapshot querySnapshotFrom(const QCborValue &value)
{
    QuerySnapshot snapshot;
    // A reply that is not an array gives an empty snapshot. Otherwise documents keep the reply's
    // order.
    for (const QCborValue &item : value.toArray())
        snapshot.docs.append(snapshotFrom(item));
    return snapshot;
}

QCborValue pathArguments(const QString &path)
{
    return QCborMap{{u"path"_s, path}};
}

} // namespace velnor::toolkit::detail
