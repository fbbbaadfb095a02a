#pragma once

#include <QString>

namespace velnor::localcloud::detail {

// The data folder holds the token-signing secret: only its owner may read it. On POSIX systems the
// folder itself is made 0700 (an older, looser one is tightened on open) and each file the service
// makes 0600; whatever else the folder holds is the owner's and left as it is. On Windows the
// per-user application-data folder already keeps other users out.
class PrivateFolder final
{
public:
    // Creates the folder when missing and restricts it, not what it holds; false with *error set.
    static bool prepare(const QString &dir, QString *error);
    // The same for a folder of the service's inside it; a link there is refused, never followed.
    static bool prepareSubfolder(const QString &dir, QString *error);
    // Creates (or restricts) one file of the service's before anything else opens it; a link there
    // is refused, never followed.
    static bool prepareFile(const QString &filePath, QString *error);
    // Restricts a file of the service's when it is there; anything but a regular file is left alone.
    static bool restrictFile(const QString &filePath, QString *error);
};

} // namespace velnor::localcloud::detail
