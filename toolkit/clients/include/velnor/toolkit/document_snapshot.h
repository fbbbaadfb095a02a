#pragma once

#include "velnor/toolkit/value.h"

#include <QList>

namespace velnor::toolkit {

// One document as read once: its identifier, its path and its fields (empty when it does not exist).
struct DocumentSnapshot
{
    QString id;
    QString path;
    bool exists = false;
    FieldMap fields;
};

// The documents a collection or query read returned, in the database's order.
struct QuerySnapshot
{
    QList<DocumentSnapshot> docs;
};

} // namespace velnor::toolkit
