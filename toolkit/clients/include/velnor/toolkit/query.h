#pragma once

#include "velnor/toolkit/document_snapshot.h"

#include "ui_engine.h"

#include <QCoro/QCoroTask>

namespace velnor::toolkit {

// The documents of a collection whose field equals a value.
class Query final
{
public:
    Query(UiMessengerRef messenger, QString collectionPath, QString field, Value isEqualTo);

    QCoro::Task<QuerySnapshot> get() const;

private:
    UiMessengerRef m_messenger;
    QString m_path;
    QString m_field;
    Value m_value;
};

} // namespace velnor::toolkit
