/*
 * Declares the reply readers and the argument builder shared by document references, collection
 * references and queries.
 */
#pragma once

#include "velnor/toolkit/document_snapshot.h"

#include <QCborValue>

namespace velnor::toolkit::detail {

DocumentSnapshot snapshotFrom(const QCborValue &value);
QuerySnapshot querySnapshotFrom(const QCborValue &value);
QCborValue pathArguments(const QString &path);

} // namespace velnor::toolkit::detail
