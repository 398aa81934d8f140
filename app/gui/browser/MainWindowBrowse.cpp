// The main window's browsing: a medium opened, a folder or a file shown.
// Every read runs on the catalogue worker; the view changes when its result
// comes, and a newer request replaces one still waiting.

#include "MainWindow.h"

#include "BrowseJobs.h"
#include "BrowserIcons.h"
#include "FolderTree.h"
#include "FolderTreeModel.h"
#include "MediaBar.h"
#include "Notices.h"
#include "StatusPanel.h"
#include "common/MediaListModel.h"

#include "catalogue/Main.h"
#include "common/RecordTableModel.h"
#include "common/ReportGrid.h"
#include "common/RowTag.h"

#include <QTabWidget>
#include <algorithm>

namespace QuorvaneGui {

using QuorvaneSDK::FileQuorvane;
using QuorvaneSDK::Media;

namespace {

// What opening a medium reads, in one job.
struct MediumView {
    Media medium; // id 0: the catalogue has no such medium
    QStringList folders;
    QString foldersError; // the folder list could not be read
    QString folder;       // the catalogue folder whose files were read
    bool folderFound = true;
    QList<FileQuorvane> files;
    // The whole tree when the medium is opened as a whole (made here, on
    // the worker, so the window only takes it).
    std::shared_ptr<FolderTreeModel::Prepared> tree;
};

// On the worker: the medium (without statistics: nothing here shows them,
// and counting a large medium's files would hold up its opening), its
// folders, and the files of `folder` (the medium's root when empty or not
// among its folders).
MediumView readMediumView(QuorvaneSDK::Main& main, const FolderSource& source, qint32 mediaId,
                          const QString& folder, bool wholeTree) {
    MediumView view;
    view.medium = main.get_Media(QString(), QString(), mediaId, false);
    if (view.medium.id == 0)
        return view;
    try {
        view.folders = source(main, view.medium);
    } catch (const std::exception& e) {
        view.foldersError = QString::fromUtf8(e.what());
    }
    if (wholeTree)
        view.tree = FolderTree::prepareWholeTree(view.medium, view.folders);
    const QString root = mediumRootFolder(view.folders);
    // As the tree has a node for every level of a folder below the root.
    view.folderFound = folder.isEmpty() || folder == root ||
                       (folder.startsWith(root) &&
                        std::any_of(view.folders.cbegin(), view.folders.cend(),
                                    [&folder](const QString& f) { return f.startsWith(folder); }));
    view.folder = folder.isEmpty() || !view.folderFound ? root : folder;
    view.files = main.get_FolderFiles(view.medium, view.folder);
    return view;
}

} // namespace

bool MainWindow::isReading() const {
    return m_jobs->isBusy() || m_mediaList->isLoading();
}

void MainWindow::PopulateFirstLevelDirsFiles(qint32 MediaID) {
    browse(MediaID, QString(), 0, false);
}

void MainWindow::openMedium(qint32 MediaID) {
    browse(MediaID, QString(), 0, true);
}

void MainWindow::browse(qint32 mediaId, const QString& folder, qint32 fileId, bool wholeTree) {
    FolderSource source = m_state.folders ? m_state.folders : FolderSource(catalogueFolders);
    m_tabs->setTabText(0, QStringLiteral("Reading the catalogue..."));
    m_jobs->post(
        BrowseJobs::kView,
        [source, mediaId, folder, wholeTree](QuorvaneApp::JobContext& job) {
            return readMediumView(job.main(), source, mediaId, folder, wholeTree);
        },
        this,
        [this, fileId](const QuorvaneApp::JobResult<MediumView>& r) {
            if (r.stopped)
                return;
            showMediumView(r.value.medium, r.value.folders, r.value.foldersError,
                           r.value.tree.get());
            if (r.failed())
                showReadFailure(r.error);
            if (r.value.medium.id == 0)
                return;
            m_tree->showFolder(r.value.folder, r.value.files);
            bool shown = r.value.folderFound;
            if (shown && fileId > 0)
                shown = selectListedFile(fileId);
            emit browsed(shown);
        });
}

void MainWindow::showMediumView(const Media& medium, const QStringList& folders,
                                const QString& foldersError, FolderTreeModel::Prepared* tree) {
    m_fileGrid->clearRows();
    m_current = medium;
    if (m_current.id != 0) {
        if (tree)
            m_tree->showWholeMedium(m_current, folders, *tree);
        else
            m_tree->showMedium(m_current, folders);
        if (!foldersError.isEmpty())
            showNotice(foldersError + QStringLiteral("\nCreate Tree"), 10,
                       QuorvaneSDK::MessageType::Error);
        m_mediaBar->Bar_ChangeLabelSub(m_current.id, m_current.Label);
        m_panels[3]->setText(m_current.Label);
        m_panels[3]->setPicture(BrowserIcons::mediaType(m_current.Type));
    } else {
        m_tree->clear();
        m_panels[3]->clear();
        m_tabs->setTabText(0, QStringLiteral("Files"));
        emit browsed(false);
    }
    m_tabs->setCurrentIndex(0);
    updateWelcome();
}

void MainWindow::showReadFailure(const QString& error) {
    // The catalogue layer has told the user already (one notice per
    // action); the list says why it is empty.
    m_fileGrid->clearRows();
    m_tabs->setTabText(0, QStringLiteral("The catalogue could not be read"));
    m_tabs->setTabToolTip(0, error);
}

bool MainWindow::select_Media(const Media& MediaToSelect) {
    if (!m_mediaBar->expandGroupTitled(MediaToSelect.Group))
        return false;
    PopulateFirstLevelDirsFiles(MediaToSelect.id);
    return true;
}

bool MainWindow::select_Folder(const Media& MediaToSelect, const QString& Folder) {
    return select_File(MediaToSelect, Folder, 0);
}

bool MainWindow::select_File(const Media& MediaToSelect, const QString& Folder, qint32 FileFound) {
    // One form only: the separator, the medium's label, then the catalogue
    // folder name as stored. Guessing between forms opened the wrong folder
    // where a label or a start folder repeats below it.
    const QString labelled = FolderTreeModel::kSeparator + MediaToSelect.Label;
    if (!Folder.startsWith(labelled) || !m_mediaBar->expandGroupTitled(MediaToSelect.Group))
        return false;
    browse(MediaToSelect.id, Folder.mid(labelled.size()), FileFound, true);
    return true;
}

bool MainWindow::selectListedFile(qint32 fileId) {
    QAbstractItemModel* shown = m_fileGrid->model();
    for (int row = 0; row < shown->rowCount(); ++row) {
        const QModelIndex index = shown->index(row, 0);
        if (idFromRowTag(index.data(RecordTableModel::RowTagRole).toString()) == fileId) {
            m_fileGrid->selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_fileGrid->scrollTo(index);
            return true;
        }
    }
    return false;
}

void MainWindow::rereadView() {
    const QString folder = m_tree->currentFolderName();
    const qint32 id = m_current.id;
    m_mediaBar->forgetCounts(id);
    // Back to the folder the user was in, not only the medium's root.
    const bool inRoot = folder == m_tree->model()->rootFolder();
    browse(id, inRoot ? QString() : folder, 0, !inRoot);
}

} // namespace QuorvaneGui
