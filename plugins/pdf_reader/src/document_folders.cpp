/*
 * Names each download folder after the current process id. Later it sweeps the temporary folder
 * for names whose id belongs to a process that has ended.
 */
#include "document_folders.h"

#include "local_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace velnor::plugins::detail {

namespace {

const QString kPrefix = u"velnor-document-"_s;

} // namespace

QString documentFolderTemplate()
{
    return QDir::tempPath() + u'/' + kPrefix + QString::number(QCoreApplication::applicationPid()) +
           u"-XXXXXX"_s;
}

void removeAbandonedDocumentFolders()
{
    const QFileInfoList folders = QDir(QDir::tempPath())
                                      .entryInfoList({kPrefix + u"*-*"_s}, QDir::Dirs | QDir::NoDotAndDotDot |
                                                                               QDir::Hidden | QDir::System);
    for (const QFileInfo &folder : folders) {
        bool isNumber = false;
        // Example: "velnor-document-4711-aB3xYz" leaves "4711-aB3xYz" after the prefix and reads
        // 4711; a name without a number there is skipped.
        const qint64 pid = folder.fileName().mid(kPrefix.size()).section(u'-', 0, 0).toLongLong(&isNumber);
        // This process's own folders are always kept.
        if (!isNumber || pid == QCoreApplication::applicationPid() || processIsRunning(pid) ||
            !isOwnFolder(folder))
            continue;
        QDir(folder.filePath()).removeRecursively();
    }
}

} // namespace velnor::plugins::detail
