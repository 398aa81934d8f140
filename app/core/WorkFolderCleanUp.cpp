/*
 * Empties the program's Uncompress folder: loose entries are deleted, and a folder goes with its
 * contents only when its name has the work-folder prefix and WorkFolder reports it abandoned.
 */
#include "WorkFolderCleanUp.h"

#include "WorkFolder.h"

#include "foundation/Helpers.h"

#include <QDir>
#include <QFile>

namespace QuorvaneApp {

using QuorvaneCataloguing::WorkFolder;

int cleanWorkFolders() {
    const QString folder = QuorvaneSDK::get_AppFolder(QuorvaneSDK::AppFolder::Uncompress);
    QDir dir(folder);
    if (!dir.exists())
        return 0;
    int removed = 0;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A symlink to a folder takes the file branch, so only the link is removed and never what
        // it points to.
        if (entry.isDir() && !entry.isSymLink()) {
            if (entry.fileName().startsWith(WorkFolder::namePrefix()) &&
                WorkFolder::isAbandoned(entry.absoluteFilePath()) &&
                QDir(entry.absoluteFilePath()).removeRecursively())
                ++removed;
        } else if (QFile::remove(entry.absoluteFilePath())) {
            ++removed;
        }
    }
    return removed;
}

} // namespace QuorvaneApp
