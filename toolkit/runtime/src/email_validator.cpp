#include "velnor/toolkit/email_validator.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace velnor::toolkit {

bool EmailValidator::validate(const QString &email)
{
    // anchoredPattern ends at the very end of the text (\z): a plain "$" would also accept a trailing
    // line break.
    static const QRegularExpression address(
        QRegularExpression::anchoredPattern(u"[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+"
                                            u"@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?"
                                            u"(?:\\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*"_s));
    return address.match(email).hasMatch();
}

} // namespace velnor::toolkit
