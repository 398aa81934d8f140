#pragma once
// The folders and files of one medium as a tree with sizes summed upwards:
// what the space map draws and the largest folders are ranked from. Built
// from the catalogue's rows in any order (folder names with "/" at both
// ends, as stored); a folder's parent is the nearest stored folder above it.

#include "catalogue/FileKinds.h"

#include <QHash>
#include <QList>
#include <QString>

namespace QuorvaneSDK {

struct SpaceNode {
    QString Name;       // a folder's last name ("b" of "/a/b/"), a file's name
    QString FolderName; // a folder's catalogue name; a file's folder
    qint64 Bytes = 0;   // with everything below
    qint64 Files = 0;   // files at and below (1 for a file)
    qint32 IDFile = 0;
    qint32 Parent = -1;
    FileKind Kind = FileKind::Other; // files only
    bool IsFolder = true;
    QList<qint32> Children; // largest first, then by name
};

class SpaceTree {
public:
    SpaceTree();

    void addFolder(const QString& folderName);
    void addFile(const QString& folderName, const QString& name, FileKind kind, qint64 bytes,
                 qint32 idFile);
    // Files counted into a folder without a node of their own (grouped rows).
    void addFolderContent(const QString& folderName, qint64 files, qint64 bytes);
    // Links folders to their parents, sums and orders; call once, after the rows.
    void finish();

    // The medium: its one top folder, or a node above several.
    qint32 root() const { return m_root; }
    const SpaceNode& node(qint32 index) const { return m_nodes.at(index); }
    qint32 nodeCount() const { return qint32(m_nodes.size()); }
    // The folder node of a catalogue folder name; -1 when none.
    qint32 folder(const QString& folderName) const { return m_folders.value(folderName, -1); }
    // From the root down to `index`, both included.
    QList<qint32> pathTo(qint32 index) const;

private:
    qint32 ensureFolder(const QString& folderName);
    qint32 parentFolderOf(const QString& folderName) const;
    void sumAndOrder();

    QList<SpaceNode> m_nodes; // 0: the node above the top folders
    QHash<QString, qint32> m_folders;
    qint32 m_root = 0;
};

} // namespace QuorvaneSDK
