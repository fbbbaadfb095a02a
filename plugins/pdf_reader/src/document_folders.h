#pragma once

#include <QString>

namespace velnor::plugins::detail {

// The template of a new download's folder in the system's temporary folder. It carries the id of the
// process that makes it, so a later start can tell the folders of a process that was killed.
QString documentFolderTemplate();

// Removes the download folders that processes no longer running left behind. Only this user's own
// folders go, never a link, never one of a process that still runs.
void removeAbandonedDocumentFolders();

} // namespace velnor::plugins::detail
