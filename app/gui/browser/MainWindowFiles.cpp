// The main window's work on the file lists: the selection summary, an
// archive's entries, the context menus, file properties and renaming files.

#include "MainWindow.h"

#include "Asker.h"
#include "BrowseJobs.h"
#include "BrowserIcons.h"
#include "FolderTree.h"
#include "MediaBar.h"
#include "Notices.h"
#include "StatusPanel.h"

#include "ExplorerBar.h"
#include "FileDetails.h"
#include "catalogue/Main.h"
#include "common/CellText.h"
#include "common/ContextMenu.h"
#include "common/GridSortProxy.h"
#include "common/JobNotice.h"
#include "common/ReportGrid.h"
#include "opening/FileActions.h"
#include "properties/FileProperty.h"

#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>

namespace QuorvaneGui {

using QuorvaneSDK::FileQuorvane;

// Wires the media bar, folder tree and both grids to this window's handlers; every one of those
// members must exist before this runs.
void MainWindow::connectLists() {
    connect(m_mediaBar, &MediaBar::mediumClicked, this, &MainWindow::openMedium);
    connect(m_mediaBar, &MediaBar::taskClicked, this, &MainWindow::onTask);
    connect(m_mediaBar, &MediaBar::groupTitleClicked, this,
            [this](const QString& title) { m_state.settings.LastGroupSelected = title; });
    connect(m_mediaBar, &MediaBar::mediumContextMenuRequested, this,
            [this](qint32 id, const QPoint& pos) { popUpContextMenu(buildMediumMenu(id), pos); });
    connect(m_tree, &FolderTree::folderOpened, this, &MainWindow::onFolderOpened);
    connect(m_tree, &FolderTree::readFailed, this, &MainWindow::showReadFailure);
    // Until the folder's files come, the list says they are being read.
    connect(m_tree, &FolderTree::folderRequested, this, [this](const QString& key) {
        m_fileGrid->clearRows();
        m_tabs->setTabText(0, QStringLiteral("Reading \"%1\"...").arg(key));
    });
    connect(m_fileGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::updateSelectionSummary);
    connect(m_fileGrid, &QTableView::doubleClicked, this, &MainWindow::onFileDoubleClicked);
    connect(m_fileGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        popUpContextMenu(buildFileMenu(), m_fileGrid->viewport()->mapToGlobal(pos));
    });
    connect(m_containedGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        popUpContextMenu(buildContainedMenu(), m_containedGrid->viewport()->mapToGlobal(pos));
    });
    // An edit of a Name cell renames the file (the cell holds the new name already).
    connect(m_fileGrid, &ReportGrid::cellEdited, this,
            [this](qint32 id, int column, const QString& text) {
                // m_settingName is set while setShownFileName writes the cell itself, so that
                // write does not post a second rename of the same file.
                if (!m_settingName && fileModel()->columnDef(column).id == ColumnId::Name)
                    renameFile(id, text);
            });
}

// Selected rows are mapped through the sort proxy to model rows and sorted, so the result is in
// model order, not in the order the view shows.
QList<int> MainWindow::selectedFileRows() const {
    QList<int> rows;
    for (const QModelIndex& index : m_fileGrid->selectionModel()->selectedRows())
        rows << m_fileGrid->sortProxy()->mapToSource(index).row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The current row when it is selected, else the first selected model row, else -1; with model rows
// 3 and 7 selected and the cursor on an unselected row, the result is 3.
int MainWindow::focusedFileRow() const {
    const QModelIndex current = m_fileGrid->selectionModel()->currentIndex();
    const QList<int> selected = selectedFileRows();
    if (current.isValid() && m_fileGrid->selectionModel()->isRowSelected(current.row()))
        return m_fileGrid->sortProxy()->mapToSource(current).row();
    return selected.isEmpty() ? -1 : selected.first();
}

void MainWindow::updateSelectionSummary() {
    const QList<int> rows = selectedFileRows();
    // An empty selection resets the entry state, so the next selected file is read again even when
    // it is the same archive.
    if (rows.isEmpty()) {
        m_containedGrid->clearRows();
        m_lastArchive = 0;
        m_readingEntries = false;
        panel(0)->clear();
        panel(1)->setText(QString());
        return;
    }
    // The focused file's entries are read without switching tabs; the size panel adds the Size of
    // every selected row.
    showContainedFiles(fileModel()->record(focusedFileRow()).id, false);
    showSelectionCount();
    double total = 0;
    for (int row : rows)
        total += fileModel()->record(row).Size;
    panel(1)->setText(sizeText(total));
}

void MainWindow::showSelectionCount() {
    const int n = static_cast<int>(selectedFileRows().size());
    if (n == 0)
        return;
    QString text = n == 1 ? QStringLiteral("1 object selected")
                          : QString::number(n) + QStringLiteral(" objects selected");
    panel(0)->setPicture(n > 1 ? BrowserIcons::named(QStringLiteral("toomuch")) : QIcon());
    // The compressed count comes from the entries already shown, which is why showEntries calls
    // this again once they arrive.
    if (containedModel()->rowCount() > 0)
        text += QStringLiteral(" and ") + QString::number(containedModel()->rowCount()) +
                QStringLiteral(" compressed file(s)");
    panel(0)->setText(text);
}

void MainWindow::showContainedFiles(qint32 archiveId, bool switchTab) {
    // The same archive already listed or still being read starts no second read: a tab switch
    // asked for now is kept for when the read ends, or done at once if it has ended.
    if (m_lastArchive == archiveId && (containedModel()->rowCount() > 0 || m_readingEntries)) {
        m_switchToEntries = m_switchToEntries || switchTab;
        if (switchTab && !m_readingEntries)
            m_tabs->setCurrentIndex(1);
        return;
    }
    // m_lastArchive is set before the job is posted, so a result that arrives after another row is
    // chosen can be recognised and dropped.
    m_lastArchive = archiveId;
    m_switchToEntries = switchTab;
    m_readingEntries = true;
    m_containedGrid->clearRows();
    // The row listed already: reading it again would count its medium's
    // statistics (the catalogue's record of a file carries them).
    FileQuorvane listed;
    for (const FileQuorvane& f : fileModel()->records())
        if (f.id == archiveId)
            listed = f;
    struct Entries {
        FileQuorvane archive;
        QList<QuorvaneSDK::FileQuorvaneCompressed> rows;
    };
    m_jobs->post(
        QStringLiteral("entries"),
        [archiveId, listed](QuorvaneApp::JobContext& job) {
            // The row already in the list is used when found; otherwise the worker reads the file
            // from the catalogue.
            Entries e{listed.id == archiveId ? listed : job.main().get_File(archiveId), {}};
            QuorvaneSDK::SearchCriteriaCompressed criteria;
            criteria.IDParent = archiveId;
            e.rows = job.main().search_Compressed(criteria, false);
            // Every entry's archive is the one known here.
            for (QuorvaneSDK::FileQuorvaneCompressed& entry : e.rows) {
                // Each entry gets its archive and medium from the archive record, so the grid and
                // the entry actions need no further read.
                entry.ParentFile = e.archive;
                entry.Media = e.archive.Media;
            }
            return e;
        },
        this,
        [this, archiveId](const QuorvaneApp::JobResult<Entries>& r) {
            // Another row chosen meanwhile: these entries are not its own.
            if (r.stopped || archiveId != m_lastArchive)
                return;
            // Cleared only for the archive still wanted; that archive's entries are shown even
            // when the read failed.
            m_readingEntries = false;
            // A failure: the catalogue layer has told the user; the list stays empty.
            showEntries(r.value.archive, r.value.rows);
        });
}

void MainWindow::showEntries(const FileQuorvane& archive,
                             const QList<QuorvaneSDK::FileQuorvaneCompressed>& entries) {
    m_containedGrid->setContainedFiles(entries);
    // As the tree shows the archive: its path under the medium's root.
    const QString name = m_tree->pathUnderMedium(archive.FolderName) + archive.Name;
    const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
    m_tabs->setTabText(1, entries.isEmpty()
                              ? QStringLiteral("No compressed files in ") + quoted
                              : QStringLiteral("Compressed files in ") + quoted +
                                    QStringLiteral(": ") + QString::number(entries.size()));
    showSelectionCount();
    // A double click on a file that holds no entries leaves the tab shown.
    if (m_switchToEntries && !entries.isEmpty())
        m_tabs->setCurrentIndex(1);
    // A pending switch is used up here whether or not it switched, so a later plain selection
    // never jumps to this tab.
    m_switchToEntries = false;
}

void MainWindow::onFileDoubleClicked(const QModelIndex& index) {
    // The double-clicked proxy index is mapped to its model row; its entries are asked for with a
    // tab switch.
    const FileQuorvane& file =
        fileModel()->record(m_fileGrid->sortProxy()->mapToSource(index).row());
    showContainedFiles(file.id, true);
}

QMenu* MainWindow::buildFileMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("menu_popup_view"));
    const QList<int> rows = selectedFileRows();
    // 0 when no row or several rows are selected, which disables "Open Contained files" below.
    const qint32 archiveId = rows.size() == 1 ? fileModel()->record(rows.first()).id : 0;
    // The selected row's entries are read as it is selected (or being read).
    const bool hasContained = archiveId != 0 && archiveId == m_lastArchive &&
                              (m_readingEntries || containedModel()->rowCount() > 0);
    // File actions get a target only when exactly one row is selected; otherwise they are added
    // with no target.
    m_fileActions->addActions(menu,
                              rows.size() == 1
                                  ? std::optional(FileTarget::of(fileModel()->record(rows.first())))
                                  : std::nullopt,
                              this);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Open Contained files"), this,
                    [this, archiveId] { showContainedFiles(archiveId, true); })
        ->setEnabled(hasContained);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Delete"), this, &MainWindow::deleteSelectedFiles)
        ->setEnabled(!rows.isEmpty());
    menu->addAction(QStringLiteral("Delete all"), this, &MainWindow::deleteAllFiles)
        ->setEnabled(!rows.isEmpty());
    menu->addAction(QStringLiteral("Rename"), this, &MainWindow::renameFocusedFile)
        ->setEnabled(rows.size() == 1);
    menu->addAction(QStringLiteral("Add new disk"), this, [this] { openNewCatalog(false); });
    menu->addAction(QStringLiteral("Search"), this, &MainWindow::openFind);
    menu->addAction(QStringLiteral("Print"), this, [this] { printMedium(m_current.id); })
        ->setEnabled(m_current.id != 0);
    menu->addAction(QStringLiteral("Properties"), this,
                    [this] {
                        const int row = focusedFileRow();
                        if (row >= 0)
                            showProperties(fileModel()->record(row).id, false);
                    })
        ->setEnabled(rows.size() == 1);
    menu->addSeparator();
    menu->addAction(m_fileGrid->chooseColumnsAction());
    return menu;
}

QMenu* MainWindow::buildContainedMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("menu_hidden"));
    // The focused entry is used when it is among the selected ones, else the first selected; with
    // nothing selected value(0) gives 0, which disables Properties.
    const QList<qint32> chosen = m_containedGrid->selectedIds();
    const qint32 focused = m_containedGrid->focusedId();
    const qint32 entry = chosen.contains(focused) ? focused : chosen.value(0);
    std::optional<FileTarget> target;
    // A target is made only for a listed entry with a positive id whose archive also has a
    // positive id; otherwise the entry actions get none.
    for (const QuorvaneSDK::FileQuorvaneCompressed& e : containedModel()->records())
        if (e.id == entry && e.id > 0 && e.ParentFile.id > 0)
            target = FileTarget::of(e);
    m_fileActions->addEntryActions(menu, target, this);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Properties"), this,
                    [this, entry] { showProperties(entry, true); })
        ->setEnabled(entry > 0);
    menu->addAction(m_containedGrid->chooseColumnsAction());
    return menu;
}

void MainWindow::showProperties(qint32 id, bool contained) {
    // Ids of zero or below open nothing. A stopped read shows nothing, a failure is told, and a
    // file gone from the catalogue gets a warning instead of a window.
    if (id <= 0)
        return;
    // Each request gets its window, as each did when they were read here.
    m_jobs->post(
        QString(),
        [id, contained](QuorvaneApp::JobContext& job) {
            return contained ? QuorvaneApp::readContainedDetails(job.main(), id)
                             : QuorvaneApp::readFileDetails(job.main(), id);
        },
        this,
        [this](const QuorvaneApp::JobResult<std::optional<QuorvaneApp::FileDetails>>& r) {
            if (r.stopped)
                return;
            if (r.failed())
                tellJobFailure(QStringLiteral("The properties could not be read"), r.error);
            else if (!r.value)
                showNotice(QStringLiteral("This file is no longer in the catalogue."), 10,
                           QuorvaneSDK::MessageType::Warning);
            else
                emit propertiesShown(FileProperty::showDetails(*r.value, this));
        });
}

// The worker reads the stored record and returns false when its id is 0, so a file deleted
// meanwhile is not written; otherwise only the Name changes before rename_Files.
void MainWindow::renameFile(qint32 fileId, const QString& name) {
    m_jobs->post(
        QString(),
        [fileId, name](QuorvaneApp::JobContext& job) {
            FileQuorvane stored = job.main().get_File(fileId);
            if (stored.id == 0)
                return false;
            stored.Name = name;
            job.main().rename_Files(stored);
            return true;
        },
        this,
        [this, fileId, name](const QuorvaneApp::JobResult<bool>& r) {
            // A failure: the catalogue layer has told the user.
            if (r.failed() || !r.value)
                return;
            const QList<FileQuorvane>& rows = fileModel()->records();
            // Every listed row with that id whose shown name differs is updated; a row edited in
            // its cell already shows the new name and is left as it is.
            for (int row = 0; row < rows.size(); ++row)
                if (rows[row].id == fileId && rows[row].Name != name)
                    setShownFileName(row, name);
        });
}

void MainWindow::renameFocusedFile() {
    const int row = focusedFileRow();
    if (row < 0)
        return;
    const FileQuorvane file = fileModel()->record(row);
    const std::optional<QString> answer =
        m_asker->askText(this, QStringLiteral("Renaming file"),
                         QStringLiteral("Type here the new name for selected file"), file.Name);
    // A cancelled or blank answer renames nothing; the name is trimmed, so "  a.txt " becomes
    // "a.txt".
    if (!answer || answer->trimmed().isEmpty())
        return;
    renameFile(file.id, answer->trimmed());
}

void MainWindow::setShownFileName(int row, const QString& name) {
    FileTableModel* model = fileModel();
    // The flag brackets the write so the cellEdited handler ignores it; it must be cleared
    // afterwards or later edits by the user would rename nothing.
    m_settingName = true;
    model->setData(model->index(row, model->columnOf(ColumnId::Name)), name, Qt::EditRole);
    m_settingName = false;
}

} // namespace QuorvaneGui
