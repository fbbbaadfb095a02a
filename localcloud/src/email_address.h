#pragma once

#include <QString>

namespace velnor::localcloud::detail {

// How the service reads an account's address. Accounts are stored under the simple lower-cased
// form, and everything that compares an address with an account uses that same form: never Unicode
// case folding, which would make "ſam@…" (U+017F) and "sam@…" one address.
class EmailAddress final
{
public:
    static QString normalized(const QString &email);
    // A standard syntactic check (the HTML form rule): ASCII dot-atom local part, host-name domain.
    static bool isValid(const QString &email);
    // Whether a document identifier names the account with this (stored, normalised) address.
    static bool names(const QString &identifier, const QString &accountEmail);
};

} // namespace velnor::localcloud::detail
