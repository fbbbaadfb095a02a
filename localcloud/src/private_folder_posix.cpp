#include "private_folder.h"

#include <QDir>
#include <QDirIterator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace velnor::localcloud::detail {

namespace {

QString failure(const QString &what, const QString &path)
{
    return u"Cannot %1 %2: %3"_s.arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

bool PrivateFolder::prepare(const QString &dir, QString *error)
{
    if (!QDir().mkpath(dir)) {
        *error = u"Cannot create %1"_s.arg(dir);
        return false;
    }
    if (::chmod(QFile::encodeName(dir).constData(), S_IRWXU) != 0) {
        *error = failure(u"restrict"_s, dir);
        return false;
    }
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        if (entry.isSymLink())
            continue; // never follow a link out of the folder
        const mode_t mode = entry.isDir() ? S_IRWXU : S_IRUSR | S_IWUSR;
        if (::chmod(QFile::encodeName(entry.filePath()).constData(), mode) != 0) {
            *error = failure(u"restrict"_s, entry.filePath());
            return false;
        }
    }
    return true;
}

bool PrivateFolder::prepareFile(const QString &filePath, QString *error)
{
    const QByteArray path = QFile::encodeName(filePath);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        *error = failure(u"create"_s, filePath);
        return false;
    }
    const bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    if (!ok)
        *error = failure(u"restrict"_s, filePath);
    ::close(fd);
    return ok;
}

} // namespace velnor::localcloud::detail
