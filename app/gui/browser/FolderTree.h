#pragma once
// The folder tree of the current medium: built from the medium's folder
// list, a node opened by a click lists its files (the catalogue's search of
// that folder, run on the catalogue worker); clicking the node already open
// reads nothing again. A newer click replaces a read still waiting.

#include "FolderSource.h"
#include "FolderTreeModel.h"

#include "foundation/Records.h"

#include <QList>
#include <QObject>

class QTreeView;

namespace QuorvaneGui {

class BrowseJobs;

class FolderTree : public QObject {
    Q_OBJECT

public:
    FolderTree(QTreeView* view, BrowseJobs& jobs, QObject* parent = nullptr);

    FolderTreeModel* model() const { return m_model; }
    QTreeView* view() const { return m_view; }
    void setSoundFile(const QString& file) { m_soundFile = file; }

    void clear();
    // Shows the medium read on the worker with its folders: its root node,
    // nothing opened yet.
    void showMedium(const QuorvaneSDK::Media& medium, const QStringList& folders);
    // Opens the node of a catalogue folder with its files read already
    // (the root when the tree has no such node).
    void showFolder(const QString& folderName, const QList<QuorvaneSDK::FileQuorvane>& files);
    // Every folder of the medium as a node.
    void buildWholeTree();
    // The medium's whole tree, made on any thread (the catalogue worker)
    // for showWholeMedium.
    static std::shared_ptr<FolderTreeModel::Prepared>
    prepareWholeTree(const QuorvaneSDK::Media& medium, const QStringList& folders);
    // showMedium and buildWholeTree in one step, from a prepared tree.
    void showWholeMedium(const QuorvaneSDK::Media& medium, const QStringList& folders,
                         FolderTreeModel::Prepared& tree);
    // Opens a node: its sub-folders added, its files read on the worker
    // and listed when they come. False when it is the node already open
    // (nothing is read).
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
    // How many folder reads were asked for (tests: the current node is not re-read).
    int searchesRun() const { return m_searches; }

signals:
    // A node was opened: its files are being read.
    void folderRequested(const QString& key);
    // A node's files could not be read (the catalogue layer has told the user).
    void readFailed(const QString& error);
    // A node was opened and its files read.
    void folderOpened(const QString& key, const QList<QuorvaneSDK::FileQuorvane>& files);

private:
    void addSubFolders(const QModelIndex& index);
    // Marks the node current, shows its sub-folders and selects it.
    void makeCurrent(const QModelIndex& index);

    QTreeView* m_view;
    FolderTreeModel* m_model;
    BrowseJobs& m_jobs;
    QuorvaneSDK::Media m_medium;
    QStringList m_folders;
    QString m_currentKey;
    QString m_soundFile;
    QList<QuorvaneSDK::FileQuorvane> m_files;
    int m_searches = 0;
    bool m_changing = false;
};

} // namespace QuorvaneGui
