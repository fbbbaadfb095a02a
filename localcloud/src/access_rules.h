#pragma once

#include <QString>
#include <QStringList>

namespace velnor::localcloud::detail {

// The fixed access rules. The caller is the signed-in account's e-mail address, empty when the
// request carries no valid ID token.
class AccessRules final
{
public:
    enum class Operation { Get, List, Create, Update, Delete };

    // collection: the collection's segments below "documents" (odd count);
    // documentId: the document read or written, empty for List.
    static bool allows(const QString &callerEmail, Operation op, const QStringList &collection,
                       const QString &documentId);
};

} // namespace velnor::localcloud::detail
