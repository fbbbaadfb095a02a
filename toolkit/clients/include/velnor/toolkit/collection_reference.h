#pragma once

#include "velnor/toolkit/document_reference.h"
#include "velnor/toolkit/query.h"

namespace velnor::toolkit {

class CollectionReference final
{
public:
    CollectionReference(UiMessengerRef messenger, QString path);

    QString id() const { return m_path.section(u'/', -1); }
    QString path() const { return m_path; }
    DocumentReference doc(const QString &id) const;
    // A document under a new 20-character identifier, not yet written.
    DocumentReference doc() const;
    Query where(const QString &field, const Value &isEqualTo) const;

    QCoro::Task<QuerySnapshot> get() const;
    // Writes a new document under an identifier the database generates.
    QCoro::Task<DocumentReference> add(FieldMap fields) const;

private:
    UiMessengerRef m_messenger;
    QString m_path;
};

} // namespace velnor::toolkit
