#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

namespace velnor::plugins::detail {

// Opens path for reading only when it names a regular file (a link to one is followed). A pipe, a
// device or a folder is refused before it is opened: opening or reading one can block the thread for
// good or never end. Returns an empty text on success, else why not.
QString openRegularFile(QFile &file, const QString &path);

// Whether a folder in the shared temporary folder was made by this user.
bool isOwnFolder(const QFileInfo &folder);

// Whether a process with this id still runs (when unsure, it is taken to run).
bool processIsRunning(qint64 pid);

} // namespace velnor::plugins::detail
