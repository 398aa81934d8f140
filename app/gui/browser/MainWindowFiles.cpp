// The main window's work on the file lists: the selection summary, an
// archive's entries, the context menus, deleting and renaming files.

#include "MainWindow.h"

#include "Asker.h"
#include "BrowserIcons.h"
#include "FileListModel.h"
#include "FolderTree.h"
#include "MediaBar.h"
#include "StatusPanel.h"

#include "ExplorerBar.h"
#include "catalogue/Main.h"

#include <QGuiApplication>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>

namespace QuorvaneGui {

using QuorvaneSDK::FileQuorvane;

void MainWindow::connectLists() {
    connect(m_mediaBar, &MediaBar::mediumClicked, this, [this](qint32 id) {
        PopulateFirstLevelDirsFiles(id);
        m_tree->buildWholeTree();
    });
    connect(m_mediaBar, &MediaBar::taskClicked, this, &MainWindow::onTask);
    connect(m_mediaBar, &MediaBar::groupTitleClicked, this,
            [this](const QString& title) { m_state.settings.LastGroupSelected = title; });
    connect(m_mediaBar, &MediaBar::mediumContextMenuRequested, this,
            [this](qint32 id, const QPoint& pos) { buildMediumMenu(id)->popup(pos); });
    connect(m_tree, &FolderTree::folderOpened, this, &MainWindow::onFolderOpened);
    connect(m_fileView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::updateSelectionSummary);
    connect(m_fileView, &QTableView::doubleClicked, this, &MainWindow::onFileDoubleClicked);
    connect(m_fileView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        buildFileMenu()->popup(m_fileView->viewport()->mapToGlobal(pos));
    });
}

QList<int> MainWindow::selectedFileRows() const {
    QList<int> rows;
    for (const QModelIndex& index : m_fileView->selectionModel()->selectedRows())
        rows << m_fileProxy->mapToSource(index).row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

int MainWindow::focusedFileRow() const {
    const QModelIndex current = m_fileView->selectionModel()->currentIndex();
    const QList<int> selected = selectedFileRows();
    if (current.isValid() && m_fileView->selectionModel()->isRowSelected(current.row()))
        return m_fileProxy->mapToSource(current).row();
    return selected.isEmpty() ? -1 : selected.first();
}

void MainWindow::updateSelectionSummary() {
    m_contained->setEntries({});
    m_lastArchive = 0;
    const QList<int> rows = selectedFileRows();
    if (rows.isEmpty()) {
        panel(0)->clear();
        panel(1)->setText(QString());
        return;
    }
    showContainedFiles(m_files->file(focusedFileRow()).id, false);
    const int n = static_cast<int>(rows.size());
    QString text = n == 1 ? QStringLiteral("1 object selected")
                          : QString::number(n) + QStringLiteral(" objects selected");
    panel(0)->setPicture(n > 1 ? BrowserIcons::named(QStringLiteral("toomuch")) : QIcon());
    if (m_contained->rowCount() > 0)
        text += QStringLiteral(" and ") + QString::number(m_contained->rowCount()) +
                QStringLiteral(" compressed file(s)");
    panel(0)->setText(text);
    double total = 0;
    for (int row : rows)
        total += m_files->file(row).Size;
    panel(1)->setText(main().FormatSize(total).Formatted);
}

void MainWindow::showContainedFiles(qint32 archiveId, bool switchTab) {
    if (m_contained->rowCount() == 0 || m_lastArchive != archiveId) {
        m_lastArchive = archiveId;
        QList<QuorvaneSDK::FileQuorvaneCompressed> entries;
        FileQuorvane archive;
        try {
            QuorvaneSDK::SearchCriteriaCompressed criteria;
            criteria.IDParent = archiveId;
            entries = main().search_Compressed(criteria, true);
            archive = main().get_File(archiveId);
        } catch (const std::exception&) {
            // The database layer has reported it; the list stays empty.
        }
        m_contained->setEntries(entries);
        const QString name =
            archive.FullName.isEmpty() ? archive.FolderName + archive.Name : archive.FullName;
        const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
        m_tabs->setTabText(1, entries.isEmpty()
                                  ? QStringLiteral("No compressed files in ") + quoted
                                  : QStringLiteral("Compressed files in ") + quoted +
                                        QStringLiteral(": ") + QString::number(entries.size()));
    }
    if (switchTab)
        m_tabs->setCurrentIndex(1);
}

void MainWindow::onFileDoubleClicked(const QModelIndex& index) {
    const FileQuorvane& file = m_files->file(m_fileProxy->mapToSource(index).row());
    try {
        if (main().get_NumberOfContainedFiles(file.id) > 0)
            showContainedFiles(file.id, true);
    } catch (const std::exception&) {
    }
}

QMenu* MainWindow::buildFileMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("menu_popup_view"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QList<int> rows = selectedFileRows();
    bool hasContained = false;
    if (rows.size() == 1) {
        try {
            hasContained = main().get_NumberOfContainedFiles(m_files->file(rows.first()).id) > 0;
        } catch (const std::exception&) {
        }
    }
    const qint32 archiveId = rows.size() == 1 ? m_files->file(rows.first()).id : 0;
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
    return menu;
}

void MainWindow::rereadView() {
    const QString folder = m_tree->currentFolderName();
    const qint32 id = m_current.id;
    PopulateFirstLevelDirsFiles(id);
    // Back to the folder the user was in, not only the medium's root.
    if (folder != QLatin1String("/")) {
        m_tree->buildWholeTree();
        m_tree->selectFolder(folder);
    }
}

void MainWindow::deleteSelectedFiles() {
    const QList<int> rows = selectedFileRows();
    if (rows.isEmpty())
        return;
    if (!m_asker->askYesNo(this, QStringLiteral("Quorvane"),
                           QStringLiteral("Delete selected ") + QString::number(rows.size()) +
                               QStringLiteral(" file(s)?")))
        return;
    QList<qint32> ids;
    for (int row : rows)
        ids << m_files->file(row).id;
    try {
        for (qint32 id : ids)
            main().delete_Files(id);
    } catch (const std::exception&) {
        // The database layer has reported it; the list shows what is left.
    }
    rereadView();
}

void MainWindow::deleteAllFiles() {
    const int n = m_files->rowCount();
    if (n == 0 || !m_asker->askYesNo(this, QStringLiteral("Quorvane"),
                                     QStringLiteral("Delete all ") + QString::number(n) +
                                         QStringLiteral(" file(s) in the current view?")))
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        for (const FileQuorvane& f : m_files->files())
            main().delete_Files(f.id);
    } catch (const std::exception&) {
    }
    rereadView();
    QGuiApplication::restoreOverrideCursor();
}

bool MainWindow::renameFile(const FileQuorvane& file, const QString& name) {
    try {
        FileQuorvane stored = main().get_File(file.id);
        if (stored.id == 0)
            return false;
        stored.Name = name;
        main().rename_Files(stored);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void MainWindow::renameFocusedFile() {
    const int row = focusedFileRow();
    if (row < 0)
        return;
    const FileQuorvane& file = m_files->file(row);
    const std::optional<QString> answer =
        m_asker->askText(this, QStringLiteral("Renaming file"),
                         QStringLiteral("Type here the new name for selected file"), file.Name);
    if (!answer || answer->trimmed().isEmpty())
        return;
    const QString name = answer->trimmed();
    if (renameFile(file, name))
        m_files->setFileName(row, name);
}

} // namespace QuorvaneGui
