#include "private_folder.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace velnor::localcloud::detail {

// The per-user application-data folder's inherited access list already keeps other users out.
bool PrivateFolder::prepare(const QString &dir, QString *error)
{
    if (QDir().mkpath(dir))
        return true;
    *error = u"Cannot create %1"_s.arg(dir);
    return false;
}

bool PrivateFolder::prepareSubfolder(const QString &dir, QString *error)
{
    return prepare(dir, error);
}

bool PrivateFolder::prepareFile(const QString &, QString *)
{
    return true;
}

bool PrivateFolder::restrictFile(const QString &, QString *)
{
    return true;
}

} // namespace velnor::localcloud::detail
