#pragma once
// The catalogue browser: the media bar docked left, the tab control with the
// folder tree and file list ("Files") and the list of an archive's entries,
// the status bar with its four panels, the menus, the context menus and
// the task items. The public members are what other windows use to show a
// medium, a folder or a file.

#include "FolderTreeModel.h"
#include "ProgramState.h"

#include "foundation/Records.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class QLabel;
class QTabWidget;
class QTreeView;
class QMenu;
class QAction;

namespace NX_ExplorerBar {
class ExplorerBar;
}

namespace QuorvaneApp {
class CatalogueWorker;
class JobContext;
class PresenceMonitor;
struct DeleteOutcome;
} // namespace QuorvaneApp

namespace QuorvaneGui {

class Asker;
class BrowseJobs;
class CataloguingWindows;
class DesktopLauncher;
class FileActions;
class FileProperty;
class DriveInfo;
class Find;
class NewCatalogueDialog;
class ReportFiles;
class MediaBar;
class MediaListModel;
class FolderTree;
class ReportGrid;
class FileTableModel;
class ContainedFileTableModel;
class StatusPanel;
class StatisticsWindow;
class DuplicatesWindow;
class JobReportWindow;

class ControlPanel;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(ProgramState& state, QWidget* parent = nullptr);
    ~MainWindow() override;

    // --- members other windows use ---
    void Bar_RemoveSub(qint32 MediaID);
    void Bar_ChangeLabelSub(qint32 MediaID);
    void Bar_CreateBarGroup(const QString& MediaGroup);
    void Bar_CreateSub(const QuorvaneSDK::Media& media);
    void Bar_RemoveBarGroupEmpty();
    // These read on the catalogue worker and show what they read when it
    // comes (browsed tells then). False at once when the request cannot be
    // shown: the medium's group has no bar, a folder not in the form below.
    void PopulateFirstLevelDirsFiles(qint32 MediaID);
    // As a click on the medium's item: its root, with the whole tree.
    void openMedium(qint32 MediaID);
    bool select_Media(const QuorvaneSDK::Media& MediaToSelect);
    // Folder: "/" + the medium's label + the catalogue folder name
    // ("/Backup/docs/"), as the find window names a file's folder.
    bool select_Folder(const QuorvaneSDK::Media& MediaToSelect, const QString& Folder);
    bool select_File(const QuorvaneSDK::Media& MediaToSelect, const QString& Folder,
                     qint32 FileFound);
    void expand_all();
    void UpdateCaption();

    // --- actions (menus, task items, context menus) ---
    void refreshMediaBar();
    // Reads on the worker which media are incomplete and marks them in the bar.
    void refreshIncomplete();
    void deleteMedium(qint32 mediaId);
    void renameMedium(qint32 mediaId);
    // A medium's record changed (renamed, edited in its drive window): the
    // view shows it afresh when it is the current one.
    void mediumChanged(qint32 mediaId);
    void deleteSelectedFiles();
    void deleteAllFiles();
    void renameFocusedFile();
    // The entries of an archive on the second tab, read on the worker;
    // switchTab makes it the tab shown once they come (when there are any).
    void showContainedFiles(qint32 archiveId, bool switchTab);
    // The properties window of a file (contained: an archive's entry), read
    // on the worker; propertiesShown tells when it is open.
    void showProperties(qint32 id, bool contained);
    // Saves the settings and ends the program, without a question.
    void exitSequence();
    // The control panel over the program's settings, without blocking this
    // window (the one already open is raised).
    ControlPanel* openControlPanel();
    // A new, independent find window whose chosen file is shown here.
    Find* openFind();
    // The new-catalogue dialog: a new medium, or (update) the current one.
    NewCatalogueDialog* openNewCatalog(bool update);
    // A new drive information window for the medium (none for id 0).
    DriveInfo* openDriveInfo(qint32 mediaId);
    // The statistics window of a medium, or of the catalogue for id 0; what
    // is double clicked there is shown here.
    StatisticsWindow* openStatistics(qint32 mediaId);
    // Files held more than once across media; a copy double clicked there is shown here.
    DuplicatesWindow* openDuplicates();
    // The content windows of a medium, each running on the worker:
    // checksums computed (going on where a stopped run stopped), the
    // medium verified against its catalogue (connected media only; null
    // after a notice otherwise), and compared with another medium or, when
    // `other` is 0, with a folder chosen by the user (null when cancelled).
    JobReportWindow* computeChecksums(qint32 mediaId);
    JobReportWindow* verifyMedium(qint32 mediaId);
    JobReportWindow* compareMedium(qint32 mediaId, qint32 other);
    // Whether the presence monitor has found the medium connected.
    bool isConnected(qint32 mediaId) const;
    // Shows a catalogued folder (and selects the file, when idFile > 0).
    bool showInBrowser(qint32 mediaId, const QString& folderName, qint32 idFile = 0);
    // The new-catalogue dialog, the scanning window and the drive windows.
    CataloguingWindows* cataloguing();
    // The medium shown at start: the one open at the last exit, else the
    // first of the group chosen last or of the first group.
    void showMediumAtStart();
    // The welcome where the file list stands while there is no medium.
    QLabel* welcome() const { return m_welcome; }
    // The printed catalogue of a medium, read on the worker, shown in the
    // print preview.
    void printMedium(qint32 mediaId);
    // The medium's files, read on the worker, written to a CSV file the
    // user chooses (the same export as the command line's), which a
    // spreadsheet opens.
    void exportMedium(qint32 mediaId);
    // How a report is shown: by default the modal print preview. Tests
    // replace it to look at the report without a dialog.
    using ReportViewer = std::function<void(const ReportFiles& report)>;
    void setReportViewer(ReportViewer viewer);

    // The thread of this window's catalogue jobs: the program's, else one of its own.
    QuorvaneApp::CatalogueWorker& worker();

    const QuorvaneSDK::Media& currentMedium() const { return m_current; }
    // Reads the window asked the worker for have not all come yet.
    bool isReading() const;
    QuorvaneSDK::Main& catalogue() { return *m_state.main; }
    MediaBar* mediaBar() const { return m_mediaBar; }
    // The catalogue's media, read on the worker (the bar shows them; the
    // find windows' "Look in" lists share them).
    MediaListModel* mediaList() const { return m_mediaList; }
    // Which media are connected now (the media bar shows it).
    QuorvaneApp::PresenceMonitor* presence() const { return m_presence; }
    // Open, Show in folder, Copy path of the rows of this window and its find windows.
    FileActions* fileActions() const { return m_fileActions; }
    FolderTree* folderTree() const { return m_tree; }
    ReportGrid* fileGrid() const { return m_fileGrid; }
    ReportGrid* containedGrid() const { return m_containedGrid; }
    FileTableModel* fileModel() const;
    ContainedFileTableModel* containedModel() const;
    QTabWidget* tabs() const { return m_tabs; }
    StatusPanel* panel(int index) const { return m_panels[index]; }
    QAction* findAction() const { return m_findAction; }
    QAction* printAction() const { return m_printAction; }
    // A new context menu (the window's child; once shown it is deleted as
    // it closes). Tests look at their entries and trigger them.
    QMenu* buildFileMenu();
    QMenu* buildMediumMenu(qint32 mediaId);
    QMenu* buildContainedMenu();

signals:
    // A medium read on the worker is shown: with the folder and file asked
    // for (found), or on its root (not found; also a medium no longer catalogued).
    void browsed(bool found);
    // The exit sequence has run: the program ends.
    void exitRequested();
    // A delete job has ended, before the view is read again: the files it
    // deleted of those asked, whether it was stopped, and why it failed.
    void deleteFinished(qint64 deleted, qint64 asked, bool stopped, const QString& error);
    // A properties window asked for with showProperties is open.
    void propertiesShown(QuorvaneGui::FileProperty* window);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void finishExit();
    void rememberShownMedium();
    void updateWelcome();
    // The media list came: the presence monitor follows its media, and at
    // the first one the medium of the start is shown.
    void onMediaListLoaded();
    // The presence monitor follows one more medium (read on the worker).
    void followMedium(qint32 mediaId);
    void showPresence();
    void buildLayout();
    void buildStatusBar();
    void buildMenus();
    void addContentMenu(QMenu* menu, qint32 mediaId, const QString& label);
    JobReportWindow* followed(JobReportWindow* window);
    void connectLists();
    void onTask(const QString& key);
    void onFolderOpened(const QString& key, const QList<QuorvaneSDK::FileQuorvane>& files);
    void updateSelectionSummary();
    void onFileDoubleClicked(const QModelIndex& index);
    void rereadView();
    // Reads a medium on the worker (its record, its folders, the files of
    // one catalogue folder) and shows it on that folder (its root when
    // `folder` is empty), with the whole tree and the file `fileId` selected.
    void browse(qint32 mediaId, const QString& folder, qint32 fileId, bool wholeTree);
    // `tree`: the whole tree made on the worker (none: the root node only).
    void showMediumView(const QuorvaneSDK::Media& medium, const QStringList& folders,
                        const QString& foldersError, FolderTreeModel::Prepared* tree = nullptr);
    bool selectListedFile(qint32 fileId);
    void showReadFailure(const QString& error);
    void clearBrowser();
    QList<int> selectedFileRows() const;
    int focusedFileRow() const;
    // Renames on the worker; the row shows the name once it is stored.
    void renameFile(qint32 fileId, const QString& name);
    // "N object(s) selected", with the count of the entries shown.
    void showSelectionCount();
    void showEntries(const QuorvaneSDK::FileQuorvane& archive,
                     const QList<QuorvaneSDK::FileQuorvaneCompressed>& entries);
    void setShownFileName(int row, const QString& name);
    using DeleteWork = std::function<QuorvaneApp::DeleteOutcome(QuorvaneApp::JobContext&)>;
    using DeleteDone = std::function<void(const QuorvaneApp::DeleteOutcome&)>;
    // Runs a delete on the worker behind a progress box with a stop button;
    // `done` follows on this thread with what was deleted, when anything was.
    void runDelete(const QString& what, DeleteWork work, DeleteDone done);
    void deleteFileKeys(const QList<qint32>& keys);
    // Asks where the export goes and writes it there.
    void saveExport(const QString& label, const QString& csv);
    QuorvaneSDK::Main& main() { return *m_state.main; }

    ProgramState& m_state;
    std::unique_ptr<Asker> m_ownAsker;
    std::unique_ptr<QuorvaneApp::CatalogueWorker> m_ownWorker;
    Asker* m_asker;
    BrowseJobs* m_jobs = nullptr;
    QuorvaneSDK::Media m_current;
    qint32 m_lastArchive = 0;      // whose entries the second tab shows or reads
    bool m_readingEntries = false; // they are being read on the worker
    bool m_switchToEntries = false;
    bool m_exiting = false;

    NX_ExplorerBar::ExplorerBar* m_bar = nullptr;
    MediaBar* m_mediaBar = nullptr;
    MediaListModel* m_mediaList = nullptr;
    bool m_mediaListShown = false; // the first list has come
    QuorvaneApp::PresenceMonitor* m_presence = nullptr;
    std::unique_ptr<DesktopLauncher> m_ownLauncher;
    FileActions* m_fileActions = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTreeView* m_treeView = nullptr;
    FolderTree* m_tree = nullptr;
    ReportGrid* m_fileGrid = nullptr;
    ReportGrid* m_containedGrid = nullptr;
    bool m_settingName = false;
    QAction* m_findAction = nullptr;
    QAction* m_printAction = nullptr;
    CataloguingWindows* m_cataloguing = nullptr;
    ReportViewer m_reportViewer;
    StatusPanel* m_panels[4] = {};
    QLabel* m_welcome = nullptr;
};

} // namespace QuorvaneGui
