/*
 * Windows versions of the file checks: a plain open after a regular-file test, a
 * folder-and-not-link test for ownership, and a process check through a handle.
 */
#include "local_files.h"

#include <windows.h>

using namespace Qt::StringLiterals;

namespace velnor::plugins::detail {

QString openRegularFile(QFile &file, const QString &path)
{
    if (!QFileInfo(path).isFile())
        return u"There is no regular file at %1."_s.arg(path);
    if (!file.open(QIODevice::ReadOnly))
        return u"The file at %1 could not be opened: %2"_s.arg(path, file.errorString());
    return {};
}

// The temporary folder is the user's own on Windows.
bool isOwnFolder(const QFileInfo &folder)
{
    return folder.isDir() && !folder.isSymLink();
}

bool processIsRunning(qint64 pid)
{
    if (pid <= 0 || pid > qint64(MAXDWORD))
        return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return GetLastError() != ERROR_INVALID_PARAMETER; // no such process
    DWORD code = 0;
    // An exit code that cannot be read is taken as running.
    const bool running = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

} // namespace velnor::plugins::detail
