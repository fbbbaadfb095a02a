#pragma once

#include "velnor/toolkit/document_snapshot.h"

#include "ui_engine.h"

#include <QCoro/QCoroTask>

namespace velnor::toolkit {

class CollectionReference;

class DocumentReference final
{
public:
    DocumentReference(UiMessengerRef messenger, QString path);

    QString id() const { return m_path.section(u'/', -1); }
    QString path() const { return m_path; }
    CollectionReference collection(const QString &name) const;

    // A document that does not exist reads as exists == false, not as a failure.
    QCoro::Task<DocumentSnapshot> get() const;
    // Replaces the whole document with these fields (creating it when absent).
    QCoro::Task<> set(FieldMap fields) const;

private:
    UiMessengerRef m_messenger;
    QString m_path;
};

} // namespace velnor::toolkit
