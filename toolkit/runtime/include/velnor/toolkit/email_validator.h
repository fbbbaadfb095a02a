#pragma once

#include <QString>

namespace velnor::toolkit {

// A syntactic check of an e-mail address, as HTML's e-mail input type defines a valid address: a
// local part of ASCII letters, digits and .!#$%&'*+/=?^_`{|}~- , one "@", and a domain of one or
// more dot-separated labels of letters, digits and inner hyphens, each at most 63 long. Nothing is
// trimmed: surrounding blanks make the text invalid.
class EmailValidator final
{
public:
    static bool validate(const QString &email);
};

} // namespace velnor::toolkit
