#pragma once
// What an update by changes found, before anything is written: the files
// added, changed (size or modification time), removed and moved (gone from
// one folder, found in another with the same name, size and time), and the
// folders that came and went. Files of unchanged size and time are not
// listed: their rows and all that hangs on them stay as they are.

#include <QList>
#include <QString>

namespace QuorvaneCataloguing {

struct ChangedEntry {
    qint32 id = 0;  // the stored row (0 for an added file)
    QString folder; // catalogue folder name ("/a/b/")
    QString name;
    QString fromFolder; // moved: where it was
    double size = 0;    // now (removed: as stored)
    double oldSize = 0; // changed: as stored
};

struct ChangeReport {
    QList<ChangedEntry> added, changed, removed, moved;
    QStringList addedFolders, removedFolders;
    qint32 unchanged = 0;
    // Folders that could not be read: what is stored of them stays.
    QStringList unreadableFolders;
    // A quick update: folders whose files were taken as unchanged unseen.
    QStringList skippedFolders;

    static double bytes(const QList<ChangedEntry>& entries) {
        double sum = 0;
        for (const ChangedEntry& e : entries)
            sum += e.size;
        return sum;
    }
    bool isEmpty() const {
        return added.isEmpty() && changed.isEmpty() && removed.isEmpty() && moved.isEmpty() &&
               addedFolders.isEmpty() && removedFolders.isEmpty();
    }
    qsizetype count() const {
        return added.size() + changed.size() + removed.size() + moved.size() + addedFolders.size() +
               removedFolders.size();
    }
};

} // namespace QuorvaneCataloguing
