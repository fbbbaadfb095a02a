/*
 * Applies the PrivateFolder rules on POSIX with raw system calls. Where a path might be a link,
 * each function opens it with O_NOFOLLOW and changes permissions through the resulting descriptor,
 * so the mode lands on the object that was checked. Failures build their message from errno
 * through failure().
 */
#include "private_folder.h"

#include <QDir>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace velnor::localcloud::detail {

namespace {

// Formats "Cannot <what> <path>: <reason>" from errno, so it has to be called straight after the
// failing call, before anything else can change errno.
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
    // Sets 0700 on the top folder. chmod follows a link at dir.
    if (::chmod(QFile::encodeName(dir).constData(), S_IRWXU) != 0) {
        *error = failure(u"restrict"_s, dir);
        return false;
    }
    return true;
}

bool PrivateFolder::prepareSubfolder(const QString &dir, QString *error)
{
    const QByteArray path = QFile::encodeName(dir);
    // EEXIST is accepted, so an existing folder is reused and still tightened below.
    if (::mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST) {
        *error = failure(u"create"_s, dir);
        return false;
    }
    // O_NOFOLLOW makes the open fail when the last component is a symlink, and O_DIRECTORY makes
    // it fail when it is not a directory.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0) {
        *error = failure(u"open"_s, dir);
        return false;
    }
    const bool ok = ::fchmod(fd, S_IRWXU) == 0;
    if (!ok)
        *error = failure(u"restrict"_s, dir);
    ::close(fd);
    return ok;
}

bool PrivateFolder::prepareFile(const QString &filePath, QString *error)
{
    const QByteArray path = QFile::encodeName(filePath);
    // The 0600 mode applies only when the file is created; the fchmod below also tightens a file
    // that already exists. Without O_TRUNC, existing contents are kept.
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

bool PrivateFolder::restrictFile(const QString &filePath, QString *error)
{
    // O_NONBLOCK keeps an open on a FIFO from hanging. ENOENT and ELOOP count as success.
    const int fd =
        ::open(QFile::encodeName(filePath).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0 && (errno == ENOENT || errno == ELOOP))
        return true; // not there, or a link: nothing of ours to restrict
    if (fd < 0) {
        *error = failure(u"restrict"_s, filePath);
        return false;
    }
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0;
    // Only regular files are changed; anything else returns true untouched.
    if (ok && S_ISREG(info.st_mode))
        ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    if (!ok)
        *error = failure(u"restrict"_s, filePath);
    ::close(fd);
    return ok;
}

} // namespace velnor::localcloud::detail
