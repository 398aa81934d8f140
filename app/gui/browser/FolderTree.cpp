/*
 * Drives a QTreeView over a FolderTreeModel for one medium. showMedium or showWholeMedium load the
 * tree, and a click or a change of the current node reaches openNode, which adds the node's
 * sub-folders and posts a read of its files on the BrowseJobs view queue. When the result still
 * belongs to the current node, openNode's callback emits folderOpened. m_changing is raised around
 * the code's own changes to the model or selection, so the view signals they cause open nothing.
 * m_currentKey both blocks re-reading the open node and discards late results.
 */
#include "FolderTree.h"

#include "Notices.h"

#include "BrowseJobs.h"
#include "catalogue/Main.h"
#include "foundation/Presenter.h"

#include <QFileInfo>
#include <QTreeView>

namespace QuorvaneGui {

using QuorvaneSDK::FileQuorvane;
using QuorvaneSDK::Media;

FolderTree::FolderTree(QTreeView* view, BrowseJobs& jobs, QObject* parent)
    : QObject(parent), m_view(view), m_model(new FolderTreeModel(this)), m_jobs(jobs) {
    m_view->setModel(m_model);
    m_view->setHeaderHidden(true);
    m_view->setUniformRowHeights(true);
    m_view->setToolTip(QStringLiteral("Catalogs"));
    // The current node moved by keyboard or by code opens it; moves made while m_changing is set
    // are ignored.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!m_changing && current.isValid())
                    openNode(current);
            });
    // A click on the node already current does not change the current index, so this catches
    // clicks that currentChanged misses; openNode itself ignores the current key.
    connect(m_view, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        if (!m_changing)
            openNode(index);
    });
    // A folder opened by its arrow shows its sub-folders (each with its own
    // arrow when it has some) without listing its files.
    connect(m_view, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        // Restored, not cleared, because expand() is also called from makeCurrent and selectFolder
        // while they still hold the flag.
        const bool was = m_changing;
        m_changing = true;
        addSubFolders(index);
        m_changing = was;
    });
}

namespace {

// The catalogue folders ("/a/", "/a/b/") that have sub-folders among them.
QSet<QString> foldersWithSubFolders(const QStringList& folders) {
    QSet<QString> parents;
    for (const QString& folder : folders) {
        // Searching from the second-to-last character skips the trailing separator: "/a/b/" gives
        // cut 2 and records "/a/", "/a/" records "/", and "/" is skipped by the size test.
        const qsizetype cut = folder.lastIndexOf(FolderTreeModel::kSeparator, -2);
        if (cut >= 0 && folder.size() > 1)
            parents.insert(folder.left(cut + 1));
    }
    return parents;
}

} // namespace

void FolderTree::clear() {
    // Held while the model resets, so the selection change the reset causes opens no node.
    m_changing = true;
    m_model->clear();
    m_changing = false;
    m_medium = Media{};
    m_folders.clear();
    m_currentKey.clear();
    m_files.clear();
}

void FolderTree::showMedium(const Media& medium, const QStringList& folders) {
    clear();
    m_medium = medium;
    m_folders = folders;
    m_changing = true;
    m_model->setRoot(medium.Label, mediumRootFolder(m_folders), foldersWithSubFolders(m_folders));
    m_changing = false;
}

void FolderTree::showFolder(const QString& folderName, const QList<FileQuorvane>& files) {
    QModelIndex index = m_model->indexOfFolder(folderName);
    // A folder without a node falls back to the root; with no root shown nothing happens.
    if (!index.isValid())
        index = m_model->rootIndex();
    if (!index.isValid())
        return;
    // No read is posted and m_searches is unchanged: the files come with the call.
    makeCurrent(index);
    m_files = files;
    emit folderOpened(m_currentKey, m_files);
}

void FolderTree::buildWholeTree() {
    if (!m_model->rootIndex().isValid())
        return;
    m_changing = true;
    m_model->addFolders(m_folders);
    m_changing = false;
}

std::shared_ptr<FolderTreeModel::Prepared>
FolderTree::prepareWholeTree(const Media& medium, const QStringList& folders) {
    return FolderTreeModel::prepare(medium.Label, mediumRootFolder(folders),
                                    foldersWithSubFolders(folders), folders);
}

void FolderTree::showWholeMedium(const Media& medium, const QStringList& folders,
                                 FolderTreeModel::Prepared& tree) {
    clear();
    m_medium = medium;
    m_folders = folders;
    m_changing = true;
    m_model->adopt(tree);
    m_changing = false;
}

void FolderTree::addSubFolders(const QModelIndex& index) {
    const QString folder = m_model->folderNameOf(index);
    QString previous;
    for (const QString& row : m_folders) {
        // Example: for "/a/" the rows "/a/b/", "/a/b/c/" and "/a/d/" give "b", "b" and "d"; the
        // repeated "b" is skipped here, and addChild would return the existing node anyway.
        if (!row.startsWith(folder) || row.size() <= folder.size())
            continue;
        const QString next = row.mid(folder.size()).section(FolderTreeModel::kSeparator, 0, 0);
        if (next.isEmpty() || next == previous)
            continue;
        previous = next;
        m_model->addChild(index, next);
    }
}

void FolderTree::makeCurrent(const QModelIndex& index) {
    m_currentKey = m_model->keyOf(index);
    // The key is set before the selection moves, and the flag stops currentChanged from calling
    // openNode back into this node.
    m_changing = true;
    addSubFolders(index);
    m_view->expand(index);
    m_view->setCurrentIndex(index);
    m_changing = false;
}

bool FolderTree::openNode(const QModelIndex& index) {
    const QString key = m_model->keyOf(index);
    if (key.isEmpty() || key == m_currentKey)
        return false;
    if (!m_soundFile.isEmpty() && QFileInfo::exists(m_soundFile))
        if (QuorvaneSDK::Presenter* p = QuorvaneSDK::presenter())
            p->playSound(m_soundFile);
    makeCurrent(index);
    m_files.clear();
    ++m_searches;
    emit folderRequested(key);
    // The rows of this one folder, with the medium already read: its
    // statistics are not counted again for a listing that shows none.
    m_jobs.post(
        BrowseJobs::kView,
        [medium = m_medium, folder = m_model->folderNameOf(index)](QuorvaneApp::JobContext& job) {
            return job.main().get_FolderFiles(medium, folder);
        },
        this,
        [this, key](const QuorvaneApp::JobResult<QList<FileQuorvane>>& r) {
            // Another medium or node shown meanwhile: this list is not its own.
            if (r.stopped || key != m_currentKey)
                return;
            // The list is replaced before the failure test.
            m_files = r.value;
            if (r.failed())
                emit readFailed(r.error);
            else
                emit folderOpened(key, m_files);
        });
    return true;
}

QString FolderTree::currentFolderName() const {
    // With no node open the key is empty, the lookup gives an invalid index and the result is the
    // root folder.
    return m_model->folderNameOf(m_model->indexOfKey(m_currentKey));
}

QString FolderTree::pathUnderMedium(const QString& folderName) const {
    const QString& root = m_model->rootFolder();
    if (!m_model->rootIndex().isValid() || !folderName.startsWith(root))
        return folderName;
    // Example: root "/home/ann/photos/" turns "/home/ann/photos/sub/" into "/" + "sub/"; the root
    // folder itself gives "/".
    return FolderTreeModel::kSeparator + folderName.mid(root.size());
}

bool FolderTree::selectFolder(const QString& folderName) {
    const QModelIndex found = m_model->indexOfFolder(folderName);
    if (!found.isValid())
        return false;
    // The view moves silently here and openNode does the opening; this returns true even when
    // openNode reads nothing because the folder is already current.
    m_changing = true;
    m_view->setCurrentIndex(found);
    m_view->expand(found);
    m_changing = false;
    openNode(found);
    return true;
}

void FolderTree::expandAll() {
    m_view->expandAll();
}

} // namespace QuorvaneGui
