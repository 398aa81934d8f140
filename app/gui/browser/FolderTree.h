#pragma once
// The folder tree of the current medium: built from the medium's folder
// list, a node opened by a click lists its files (the catalogue's search of
// that folder); clicking the node already open reads nothing again.

#include "FolderSource.h"
#include "FolderTreeModel.h"

#include "foundation/Records.h"

#include <QList>
#include <QObject>

class QTreeView;

namespace QuorvaneSDK {
class Main;
}

namespace QuorvaneGui {

class FolderTree : public QObject {
    Q_OBJECT

public:
    FolderTree(QTreeView* view, QuorvaneSDK::Main& main, FolderSource folders,
               QObject* parent = nullptr);

    FolderTreeModel* model() const { return m_model; }
    QTreeView* view() const { return m_view; }
    void setSoundFile(const QString& file) { m_soundFile = file; }

    void clear();
    // Shows the medium: its root node, opened. False when the folder list
    // could not be read (the root is shown all the same).
    bool openMedium(const QuorvaneSDK::Media& medium);
    // Every folder of the medium as a node.
    void buildWholeTree();
    // Opens a node: its sub-folders added, its files listed. False when it
    // is the node already open (nothing is read).
    bool openNode(const QModelIndex& index);
    // Opens the node of a catalogue folder ("/home/ann/photos/2024/", as
    // stored); false when the tree has none.
    bool selectFolder(const QString& folderName);
    void expandAll();

    QString currentKey() const { return m_currentKey; }
    QString currentFolderName() const;
    // A catalogue folder name as the user finds it in the tree: its path
    // below the medium's own root ("/sub/" for "/home/ann/photos/sub/"
    // when the scan started at "/home/ann/photos/"); other names as given.
    QString pathUnderMedium(const QString& folderName) const;
    const QList<QuorvaneSDK::FileQuorvane>& files() const { return m_files; }
    // How many folder searches ran (tests: the current node is not re-read).
    int searchesRun() const { return m_searches; }

signals:
    // A node was opened and its files read.
    void folderOpened(const QString& key, const QList<QuorvaneSDK::FileQuorvane>& files);

private:
    void addSubFolders(const QModelIndex& index);

    QTreeView* m_view;
    FolderTreeModel* m_model;
    QuorvaneSDK::Main& m_main;
    FolderSource m_source;
    QuorvaneSDK::Media m_medium;
    QStringList m_folders;
    QString m_currentKey;
    QString m_soundFile;
    QList<QuorvaneSDK::FileQuorvane> m_files;
    int m_searches = 0;
    bool m_changing = false;
};

} // namespace QuorvaneGui
