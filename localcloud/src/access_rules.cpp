/*
 * Decides from the caller's address, the operation and the collection path whether a document
 * request is allowed; a caller without an address or an empty path is refused. The notes and
 * Aptitude catalogue can be read at any depth. Every other collection must be top-level: Carousel
 * Ads can be read, Grievances only created, and users only get, create and update the document
 * EmailAddress::names ties to the caller.
 */
#include "access_rules.h"

#include "email_address.h"

namespace velnor::localcloud::detail {

bool AccessRules::allows(const QString &callerEmail, Operation op, const QStringList &collection,
                         const QString &documentId)
{
    if (callerEmail.isEmpty() || collection.isEmpty())
        return false;
    const QString &top = collection.first();
    const bool read = op == Operation::Get || op == Operation::List;
    // The catalogue, sub-collections included, is read-only.
    if (top == u"notes" || top == u"Aptitude")
        return read;
    if (collection.size() != 1)
        return false;
    if (top == u"Carousel Ads")
        return read;
    if (top == u"Grievances")
        return op == Operation::Create;
    if (top == u"users") {
        const bool ownProfile = EmailAddress::names(documentId, callerEmail);
        return ownProfile && (op == Operation::Get || op == Operation::Create || op == Operation::Update);
    }
    return false;
}

} // namespace velnor::localcloud::detail
