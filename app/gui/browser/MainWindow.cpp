/*
 * Builds and runs the catalogue browser window. The constructor takes the asker, worker and
 * launcher from the program state when it has them and otherwise makes and owns its own, then
 * builds the dock, tabs, status bar and menus and starts the first media list read. Catalogue
 * reads are posted to the worker, directly or through BrowseJobs, and their callbacks update the
 * bar, the title and the views when results arrive; failed or stopped results are dropped. The
 * media list's loaded signal feeds the presence monitor, whose placesChanged signal marks
 * connected media in the bar. buildLayout has to run first, because later steps use the m_jobs and
 * m_mediaList it creates.
 */
#include "MainWindow.h"

#include "AboutWindow.h"
#include "Asker.h"
#include "BrowseJobs.h"
#include "BrowserIcons.h"
#include "FolderTree.h"
#include "MediaBar.h"
#include "Notices.h"
#include "StatusPanel.h"
#include "common/MediaListModel.h"

#include "CatalogueWorker.h"
#include "ExplorerBar.h"
#include "PresenceMonitor.h"
#include "catalogue/Main.h"
#include "catalogue/MediumScanStore.h"
#include "common/ReportGrid.h"
#include "common/RowTag.h"
#include "common/WindowStyle.h"
#include "find/QuickSearch.h"
#include "foundation/Web.h"
#include "opening/DesktopLauncher.h"
#include "opening/FileActions.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>

namespace QuorvaneGui {

using QuorvaneSDK::Media;

namespace {

// The tasks whose windows this program has; the others join with their windows.
const QStringList kTasksAvailable = {
    QStringLiteral("New"),     QStringLiteral("Update"), QStringLiteral("Info"),
    QStringLiteral("Print"),   QStringLiteral("Excel"),  QStringLiteral("Statistics"),
    QStringLiteral("Delete"),  QStringLiteral("Find"),   QStringLiteral("Refresh"),
    QStringLiteral("Options"), QStringLiteral("Exit")};

} // namespace

MainWindow::MainWindow(ProgramState& state, QWidget* parent) : QMainWindow(parent), m_state(state) {
    setObjectName(QStringLiteral("Main"));
    // After this branch m_asker is never null: it is the program's asker, or one owned by the
    // window through m_ownAsker.
    if (m_state.asker) {
        m_asker = m_state.asker;
    } else {
        m_ownAsker = std::make_unique<DialogAsker>();
        m_asker = m_ownAsker.get();
    }
    // The wait cursor covers the whole build and is restored at the end of the constructor.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    applyWindowStyle(this);
    buildLayout();
    buildStatusBar();
    buildMenus();
    connectLists();
    // A file chosen in the quick search goes through select_File, which browses only when the
    // folder starts with the separator and the medium's label.
    auto* quickSearch = new QuickSearch(main(), this);
    connect(quickSearch, &QuickSearch::fileChosen, this,
            [this](const Media& media, const QString& folder, qint32 id) {
                select_File(media, folder, id);
            });
    m_presence = new QuorvaneApp::PresenceMonitor(this);
    connect(m_presence, &QuorvaneApp::PresenceMonitor::placesChanged, this,
            &MainWindow::showPresence);
    DesktopLauncher* launcher = m_state.launcher;
    if (!launcher) {
        m_ownLauncher = std::make_unique<DesktopLauncher>();
        launcher = m_ownLauncher.get();
    }
    // The lambda captures only this pointer copy, not the window.
    Asker* asker = m_asker;
    // FileActions holds references to the presence monitor and the launcher, so it is made after
    // both and deleted before them in the destructor.
    m_fileActions = new FileActions(
        worker(), *m_presence, *launcher,
        [asker](QWidget* parent, const QString& title, const QString& text) {
            return asker->askYesNo(parent, title, text);
        },
        this);
    // The media are read on the worker; the bar says so until they come.
    connect(m_mediaList, &MediaListModel::loaded, this, &MainWindow::onMediaListLoaded);
    // The loaded connection is made before this reload so that its result reaches
    // onMediaListLoaded.
    m_mediaList->reload();
    UpdateCaption();
    QGuiApplication::restoreOverrideCursor();
}

// Qt would delete this child only in the QObject base destructor, after m_ownLauncher has already
// been destroyed. Deleting it here keeps its launcher reference valid for its whole life, and it
// removes itself from the children, so it is not deleted twice.
MainWindow::~MainWindow() {
    // Before the launcher and the presence it uses.
    delete m_fileActions;
}

// The program's worker is used when given. Otherwise one is made on the first call from the
// catalogue's connection parameters and cached, so the two calls in buildLayout share one
// instance.
QuorvaneApp::CatalogueWorker& MainWindow::worker() {
    if (m_state.worker)
        return *m_state.worker;
    if (!m_ownWorker)
        m_ownWorker = std::make_unique<QuorvaneApp::CatalogueWorker>(
            QuorvaneSDK::ConnectionParameters::of(main().database()));
    return *m_ownWorker;
}

// Both model accessors forward to the grids and are valid only after buildLayout.
FileTableModel* MainWindow::fileModel() const {
    return m_fileGrid->fileModel();
}

ContainedFileTableModel* MainWindow::containedModel() const {
    return m_containedGrid->containedFileModel();
}

void MainWindow::buildLayout() {
    m_bar = new NX_ExplorerBar::ExplorerBar(this);
    m_bar->setObjectName(QStringLiteral("vbalExplorerBarCtl_Main"));
    m_jobs = new BrowseJobs(worker(), this);
    m_mediaList = new MediaListModel(worker(), this);
    m_mediaBar = new MediaBar(m_bar, *m_mediaList, this);
    m_mediaBar->setAvailableTasks(kTasksAvailable);
    auto* dock = new QDockWidget(this);
    dock->setObjectName(QStringLiteral("MediaBarDock"));
    // With no features and an empty title widget, the dock cannot be moved, floated or closed, and
    // it shows no title.
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setTitleBarWidget(new QWidget(dock));
    dock->setWidget(m_bar);
    m_bar->setMinimumWidth(230);
    addDockWidget(Qt::LeftDockWidgetArea, dock);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SmartTab_Files"));
    auto* splitter = new QSplitter(Qt::Horizontal, m_tabs);
    m_treeView = new QTreeView(splitter);
    m_treeView->setObjectName(QStringLiteral("TreeViewFolder"));
    m_treeView->setAccessibleName(QStringLiteral("Folders"));
    // The folder tree drives m_treeView and posts its reads through the same BrowseJobs as the
    // browse requests.
    m_tree = new FolderTree(m_treeView, *m_jobs, this);
    m_tree->setSoundFile(m_state.soundFile);

    m_fileGrid = new ReportGrid(GridKind::Files, splitter);
    m_fileGrid->setObjectName(QStringLiteral("ReportControl_Files"));
    m_fileGrid->setAccessibleName(QStringLiteral("Files"));
    m_fileGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_fileGrid->loadLayout();
    splitter->addWidget(m_treeView);
    splitter->addWidget(m_fileGrid);
    // When the window is resized the file grid grows three times as much as the tree; 260 and 780
    // are only the starting widths.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({260, 780});
    // Tab 0 is this splitter and tab 1 the archive entries. clearBrowser, onFolderOpened and
    // showMediumView address them by these indexes.
    m_tabs->addTab(splitter, QStringLiteral("Files"));

    m_containedGrid = new ReportGrid(GridKind::ContainedFiles, m_tabs);
    m_containedGrid->setObjectName(QStringLiteral("ReportControl_FilesCompressed"));
    m_containedGrid->setAccessibleName(QStringLiteral("Compressed files"));
    m_containedGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_containedGrid->loadLayout();
    m_tabs->addTab(m_containedGrid, QStringLiteral("Compressed files"));
    setCentralWidget(m_tabs);
}

void MainWindow::buildStatusBar() {
    statusBar()->setObjectName(QStringLiteral("StatusBar_Main"));
    // Panel indexes are fixed: 0 file name, 1 size, 2 file count, 3 the medium's root label. The
    // stretches 3, 1, 1 and 2 share out the spare width, for example 3/7 of it to the file name
    // panel.
    const char* const names[] = {"Filename", "Size", "Files", "Root"};
    const int stretch[] = {3, 1, 1, 2};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new StatusPanel(QLatin1String(names[i]), statusBar());
        statusBar()->addPermanentWidget(m_panels[i], stretch[i]);
    }
}

void MainWindow::buildMenus() {
    QMenu* manager = menuBar()->addMenu(QStringLiteral("Manager"));
    manager->setObjectName(QStringLiteral("menu_Manager"));
    // New and Update open the same dialog; the flag asks it to update the current medium instead
    // of adding one.
    manager->addAction(QStringLiteral("New"), this, [this] { openNewCatalog(false); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    manager->addAction(QStringLiteral("Update"), this, [this] { openNewCatalog(true); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    m_findAction = manager->addAction(QStringLiteral("Find"), this, &MainWindow::openFind);
    m_findAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    manager->addAction(QStringLiteral("Info"), this, [this] { openDriveInfo(m_current.id); });
    manager
        ->addAction(QStringLiteral("Statistics of the medium"), this,
                    [this] {
                        // openStatistics treats id 0 as the whole catalogue, so this check keeps
                        // the medium item from showing catalogue statistics when no medium is
                        // selected.
                        if (m_current.id == 0)
                            showNotice(QStringLiteral("Please select at least one drive!"), 10,
                                       QuorvaneSDK::MessageType::Warning);
                        else
                            openStatistics(m_current.id);
                    })
        ->setObjectName(QStringLiteral("action_MediumStatistics"));
    manager
        ->addAction(QStringLiteral("Statistics of the catalogue"), this,
                    [this] { openStatistics(0); })
        ->setObjectName(QStringLiteral("action_CatalogueStatistics"));
    manager->addAction(QStringLiteral("Duplicates"), this, &MainWindow::openDuplicates)
        ->setObjectName(QStringLiteral("action_Duplicates"));
    m_printAction =
        manager->addAction(QStringLiteral("Print"), this, [this] { printMedium(m_current.id); });
    m_printAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    QAction* refresh =
        manager->addAction(QStringLiteral("Refresh"), this, &MainWindow::refreshMediaBar);
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    manager->addSeparator();
    manager->addAction(QStringLiteral("Exit"), this, &MainWindow::exitSequence);

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("menu_Help"));
    help->addAction(QStringLiteral("Quorvane home page"), this,
                    [] { QuorvaneSDK::Web().Hyper_Link(ProductLinks::homePage); });
    help->addAction(QStringLiteral("Support on the web"), this,
                    [] { QuorvaneSDK::Web().Hyper_Link(ProductLinks::supportPage); });
    help->addSeparator();
    help->addAction(QStringLiteral("About"), this, [this] { AboutWindow::showFor(this, m_state); });
}

// The title without the size is set only when the window has none yet. A later call therefore
// keeps the previous size until the new read arrives.
void MainWindow::UpdateCaption() {
    const QString title = QStringLiteral("Quorvane ") + m_state.versionText;
    const QString site = QStringLiteral(" - ") + ProductLinks::homePage;
    if (windowTitle().isEmpty())
        setWindowTitle(title + site);
    // The size stored, read on the worker; a failure leaves the title without it.
    m_jobs->post(
        QStringLiteral("caption"),
        [](QuorvaneApp::JobContext& job) { return job.main().get_QuorvaneTotalCapacity(); }, this,
        [this, title, site](const QuorvaneApp::JobResult<QuorvaneSDK::FormattedSize>& r) {
            if (r.failed() || r.stopped)
                return;
            // A stored size of 0 gives "Quorvane <version> - <home page>"; a positive one puts the
            // formatted size and " stored" before the site part.
            setWindowTitle(r.value.Size > 0 ? title + QLatin1Char(' ') + r.value.Formatted +
                                                  QStringLiteral(" stored") + site
                                            : title + site);
        });
}

void MainWindow::refreshMediaBar() {
    // The bar is refilled when the list's loaded signal reaches onMediaListLoaded, not here.
    m_mediaList->reload();
    UpdateCaption();
}

void MainWindow::onMediaListLoaded() {
    // The locations come with the list (one read on the worker); a change
    // of the mount table only computes places again, on the monitor's thread.
    if (const auto& locations = m_mediaList->locations())
        m_presence->setMedia(*locations);
    showPresence();
    // The first flag limits the group expansion and the start medium to the first list; later
    // refreshes such as F5 skip both.
    const bool first = !m_mediaListShown;
    m_mediaListShown = true;
    // A group name that is empty or only spaces is ignored.
    if (first && !m_state.settings.LastGroupSelected.trimmed().isEmpty())
        m_mediaBar->expandGroupTitled(m_state.settings.LastGroupSelected);
    if (first && m_state.showMediumAtStart)
        showMediumAtStart();
    updateWelcome();
}

void MainWindow::followMedium(qint32 mediaId) {
    // This is posted straight to the worker rather than through m_jobs. A missing location adds
    // nothing.
    worker().post(
        QString(),
        [mediaId](QuorvaneApp::JobContext& job) {
            return QuorvaneApp::readMediumLocation(job.main(), mediaId);
        },
        this,
        [this](const QuorvaneApp::JobResult<std::optional<QuorvaneSDK::MediumLocation>>& r) {
            // A failed read has been reported; the medium is followed at the next refresh.
            if (!r.failed() && !r.stopped && r.value)
                m_presence->addMedium(*r.value);
        });
}

// Only connected places go into the map, keyed by media id, with their mount point and folder.
void MainWindow::showPresence() {
    QHash<qint32, MediaBar::Connection> connected;
    for (auto it = m_presence->places().cbegin(); it != m_presence->places().cend(); ++it)
        if (it->Connected)
            connected.insert(it.key(), {it->MountPoint, it->Folder});
    m_mediaBar->setConnected(connected);
}

// --- members other windows use ---

void MainWindow::Bar_RemoveSub(qint32 MediaID) {
    // The welcome is checked again after each change to the bar's media, here and in
    // Bar_CreateSub.
    m_mediaBar->Bar_RemoveSub(MediaID);
    updateWelcome();
}

void MainWindow::Bar_ChangeLabelSub(qint32 MediaID) {
    // Ids of 0 or below are ignored. The record is read again on the worker to get the current
    // label, and a result with id 0 (no such medium) changes nothing.
    if (MediaID <= 0)
        return;
    m_jobs->post(
        QString(),
        [MediaID](QuorvaneApp::JobContext& job) {
            return job.main().get_Media(QString(), QString(), MediaID, false);
        },
        this,
        [this](const QuorvaneApp::JobResult<Media>& r) {
            if (!r.failed() && r.value.id != 0)
                m_mediaBar->Bar_ChangeLabelSub(r.value.id, r.value.Label);
        });
}

void MainWindow::Bar_CreateBarGroup(const QString& MediaGroup) {
    m_mediaBar->Bar_CreateBarGroup(MediaGroup);
}

// An empty result leaves the bar's incomplete marks as they were.
void MainWindow::refreshIncomplete() {
    worker().post(
        QStringLiteral("incompleteMedia"),
        [](QuorvaneApp::JobContext& job) {
            return QuorvaneSDK::MediumScanStore(job.database()).incompleteMedia();
        },
        this,
        [this](const QuorvaneApp::JobResult<std::optional<QSet<qint32>>>& r) {
            // A failed read leaves the marks as they are.
            if (!r.failed() && !r.stopped && r.value)
                m_mediaBar->setIncomplete(*r.value);
        });
}

void MainWindow::Bar_CreateSub(const Media& media) {
    m_mediaBar->Bar_CreateSub(media);
    // A scan's end: whether it finished is on the catalogue now.
    refreshIncomplete();
    updateWelcome();
    // Only once the medium is in the bar does the presence monitor start following it.
    followMedium(media.id);
}

void MainWindow::Bar_RemoveBarGroupEmpty() {
    m_mediaBar->Bar_RemoveBarGroupEmpty();
}

void MainWindow::expand_all() {
    m_tree->expandAll();
}

void MainWindow::clearBrowser() {
    m_tree->clear();
    m_fileGrid->clearRows();
    m_containedGrid->clearRows();
    m_lastArchive = 0;
    m_readingEntries = false;
    // An empty Media has id 0, which the Info, Print and statistics actions take as no medium
    // selected.
    m_current = Media{};
    m_tabs->setTabText(0, QStringLiteral("Files"));
    m_tabs->setTabText(1, QStringLiteral("Compressed files"));
    for (StatusPanel* p : m_panels)
        p->clear();
}

// For a folder "docs" with two files the tab reads "Files in "docs": 2" and panel 2 "2 file(s)";
// with none it reads "No files in "docs"".
void MainWindow::onFolderOpened(const QString& key, const QList<QuorvaneSDK::FileQuorvane>& files) {
    // Nothing of the folder shown before stays: its selection's size, the
    // entries of its archive and their tab's caption.
    m_panels[0]->clear();
    m_panels[1]->clear();
    m_containedGrid->clearRows();
    // The archive whose entries tab 1 showed or was reading is forgotten along with its rows.
    m_lastArchive = 0;
    m_readingEntries = false;
    m_tabs->setTabText(1, QStringLiteral("Compressed files"));
    m_panels[2]->setText(QString::number(files.size()) + QStringLiteral(" file(s)"));
    // This clears the error tooltip that showReadFailure may have left on the tab.
    m_tabs->setTabToolTip(0, QString());
    const QString quoted = QLatin1Char('"') + key + QLatin1Char('"');
    m_tabs->setTabText(0, files.isEmpty()
                              ? QStringLiteral("No files in ") + quoted
                              : QStringLiteral("Files in ") + quoted + QStringLiteral(": ") +
                                    QString::number(files.size()));
    m_fileGrid->setFiles(files);
}

} // namespace QuorvaneGui
