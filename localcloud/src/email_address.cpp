/*
 * Gives the syntactic check and the lower-cased form for account email addresses. isValid splits
 * at the single '@', then tests the local part character by character and the domain label by
 * label. normalized and names share the simple lower-cased form used for storing and for
 * comparing.
 */
#include "email_address.h"

namespace velnor::localcloud::detail {

namespace {

// Accepts ASCII letters, digits and the listed punctuation; any non-ASCII character is refused.
bool isLocalChar(QChar c)
{
    static constexpr char16_t extra[] = u".!#$%&'*+/=?^_`{|}~-";
    const char16_t u = c.unicode();
    if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
        return true;
    for (const char16_t e : extra) {
        if (e == u)
            return true;
    }
    return false;
}

bool isLabel(QStringView label)
{
    // A host-name label is 1 to 63 ASCII letters, digits or hyphens, and does not start or end
    // with a hyphen.
    if (label.isEmpty() || label.size() > 63 || label.startsWith(u'-') || label.endsWith(u'-'))
        return false;
    for (const QChar c : label) {
        const char16_t u = c.unicode();
        const bool ok =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

QString EmailAddress::normalized(const QString &email)
{
    return email.trimmed().toLower();
}

bool EmailAddress::isValid(const QString &email)
{
    const qsizetype at = email.indexOf(u'@');
    // Requires exactly one '@', not at the start, and at most 254 characters in all; "@x.org" and
    // "a@b@c" fail here.
    if (at <= 0 || at != email.lastIndexOf(u'@') || email.size() > 254)
        return false;
    const QStringView local = QStringView(email).left(at);
    if (local.startsWith(u'.') || local.endsWith(u'.') || local.contains(u".."))
        return false;
    for (const QChar c : local) {
        if (!isLocalChar(c))
            return false;
    }
    const QStringView domain = QStringView(email).mid(at + 1);
    if (domain.isEmpty())
        return false;
    for (const QStringView label : domain.tokenize(u'.')) {
        if (!isLabel(label))
            return false;
    }
    return true;
}

bool EmailAddress::names(const QString &identifier, const QString &accountEmail)
{
    // Whatever letter case the student typed; trimming is for input fields, not identifiers.
    return !accountEmail.isEmpty() && identifier.toLower() == accountEmail;
}

} // namespace velnor::localcloud::detail
