#include "local_files.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace velnor::plugins::detail {

QString openRegularFile(QFile &file, const QString &path)
{
    if (!QFileInfo(path).isFile())
        return u"There is no regular file at %1."_s.arg(path);
    // Checked again on what was opened, in case the name was swapped for a pipe in between; not
    // blocking, so such an open returns at once.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return u"The file at %1 could not be opened: %2"_s.arg(path, QString::fromLocal8Bit(strerror(errno)));
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return u"There is no regular file at %1."_s.arg(path);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return u"The file at %1 could not be opened: %2"_s.arg(path, file.errorString());
    }
    return {};
}

bool isOwnFolder(const QFileInfo &folder)
{
    return folder.isDir() && !folder.isSymLink() && folder.ownerId() == ::geteuid();
}

bool processIsRunning(qint64 pid)
{
    if (pid <= 0 || pid != qint64(pid_t(pid)))
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

} // namespace velnor::plugins::detail
