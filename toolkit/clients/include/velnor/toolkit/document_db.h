#pragma once

#include "velnor/toolkit/collection_reference.h"
#include "velnor/toolkit/document_reference.h"

#include "ui_engine.h"

namespace velnor::toolkit {

// The application's side of the document database plugin. Every read is one-shot; failures throw
// CloudException with service() "firestore" ("permission-denied", "unavailable", ...).
class DocumentDb final
{
public:
    explicit DocumentDb(UiMessengerRef messenger) : m_messenger(messenger) {}

    // "notes", or a sub-collection path "notes/<id>/subjects".
    CollectionReference collection(const QString &path) const
    {
        return CollectionReference(m_messenger, path);
    }
    // "users/<id>".
    DocumentReference doc(const QString &path) const { return DocumentReference(m_messenger, path); }

private:
    UiMessengerRef m_messenger;
};

} // namespace velnor::toolkit
