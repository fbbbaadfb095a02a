#pragma once

#include <QString>

namespace velnor::localcloud::detail {

// The data folder holds the token-signing secret: only its owner may read it. On POSIX systems the
// folder is made 0700 and every file in it 0600 (an older, looser folder is tightened on open); on
// Windows the per-user application-data folder already keeps other users out.
class PrivateFolder final
{
public:
    // Creates the folder when missing and restricts it and what it holds; false with *error set.
    static bool prepare(const QString &dir, QString *error);
    // Creates (or restricts) one file inside it before anything else opens it.
    static bool prepareFile(const QString &filePath, QString *error);
};

} // namespace velnor::localcloud::detail
