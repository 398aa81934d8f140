/*
 * Drives the program through its windows on a timed chain of steps and saves a PNG of the screen
 * at each stop. runScreenshotTour makes one heap Tour, queues the steps of the add…Steps helpers
 * and the content steps, then starts it. Each step runs on a single-shot timer only after the step
 * before it has returned, and the Tour deletes itself once its queue is empty. Steps that must
 * wait for the window's worker, a search, a scan or a modal dialog spin a local event loop with a
 * time cap, so the next step is not scheduled before that state exists. Two other entry points
 * photograph start-up boxes and the set-up panel.
 */
#include "ScreenshotTour.h"

#include "../../tests/app/gui/common/TextContrast.h"
#include "ScreenshotContent.h"

#include "FolderTree.h"
#include "MainWindow.h"
#include "MediaBar.h"
#include "NX_ProgressBar_.h"
#include "NX_ProgressCircle_.h"
#include "cataloguing/CataloguingWindows.h"
#include "cataloguing/ChangeReportWindow.h"
#include "cataloguing/DriveInfo.h"
#include "cataloguing/ExcludeBox.h"
#include "cataloguing/FolderBrowser.h"
#include "cataloguing/NewCatalogueDialog.h"
#include "cataloguing/ScanningWindow.h"
#include "common/FieldsChooser.h"
#include "common/RecordTableModel.h"
#include "common/ReportGrid.h"
#include "common/WindowStyle.h"
#include "find/Find.h"
#include "find/QuickSearch.h"
#include "properties/FileProperty.h"
#include "reports/ReportFiles.h"
#include "settings/ControlPanel.h"
#include "settings/ServerSettingsDialog.h"
#include "settings/SqliteSettingsDialog.h"
#include "statistics/StatisticsWindow.h"

#include "ExplorerBar.h"
#include "PresenceMonitor.h"
#include "catalogue/Main.h"
#include "opening/FileActions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <algorithm>
#include <functional>
#include <memory>

namespace QuorvaneGui {

namespace {

// A queue of (delay, action) pairs run one at a time. It must live on the heap, since next()
// deletes it when the queue runs dry, and the queued steps keep raw pointers to it.
class Tour {
public:
    // The picture folder is made at once, so the saves below can write into it.
    Tour(MainWindow& window, const QString& folder) : m_window(window), m_folder(folder) {
        QDir().mkpath(folder);
    }

    // The delay counts from the end of the previous step, not from start(). A setup step of 100 ms
    // followed by a picture of 600 ms puts the picture 700 ms after the setup began, plus however
    // long the setup itself ran.
    void add(int delayMs, std::function<void()> step) {
        m_steps.append({delayMs, std::move(step)});
    }

    void start() { next(); }

    // The whole primary screen is grabbed rather than the window, so popups, tooltips and separate
    // dialogs appear in the picture. Without a screen, only the main window is drawn.
    void shoot(const QString& name) {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QPixmap picture = screen ? screen->grabWindow(0) : m_window.grab();
        picture.save(QDir(m_folder).filePath(name + QStringLiteral(".png")));
    }

    // Both progress controls as a user meets them: a bar at 42 of 200 with
    // its caption, and a circle at 50.
    void shootControls(const QString& name) {
        // A throwaway panel on the stack, never shown: grab() renders it off screen, and the two
        // controls, as its children, are destroyed with it when the call ends.
        QWidget panel;
        panel.setFixedSize(420, 170);
        applyWindowStyle(&panel);
        auto* bar = new NX_ProgressBar::NX_ProgressBar_(&panel);
        bar->setGeometry(10, 20, 260, 26);
        bar->set_Max(200);
        bar->set_Caption(QStringLiteral("Copying"));
        bar->set_Value(42);
        auto* circle = new NX_ProgressBar::NX_ProgressCircle_(&panel);
        circle->setGeometry(290, 20, 120, 120);
        circle->set_Value(50);
        panel.grab().save(QDir(m_folder).filePath(name + QStringLiteral(".png")));
    }

    // The window alone, scaled down to `width` pixels (for the README).
    void shootWindow(const QString& name, int width) {
        // The width is clamped to the window's own, so the picture is only shrunk. A 1280-pixel
        // window saved at 800 becomes 800 wide, while a 600-pixel one stays 600.
        const QPixmap picture = m_window.grab();
        picture.scaledToWidth(std::min(width, int(picture.width())), Qt::SmoothTransformation)
            .save(QDir(m_folder).filePath(name + QStringLiteral(".png")));
    }

private:
    void next() {
        // The last step has run, so the tour frees itself. This is why it must be made with new
        // and why nothing may use it afterwards.
        if (m_steps.isEmpty()) {
            delete this;
            return;
        }
        const auto step = m_steps.takeFirst();
        // The timer's context is the window, so a pending step never runs once the window is
        // destroyed. The next step is queued only after this one returns, so a step that spins a
        // local event loop holds back the rest of the tour.
        QTimer::singleShot(step.first, &m_window, [this, step] {
            step.second();
            next();
        });
    }

    MainWindow& m_window;
    QString m_folder;
    QList<QPair<int, std::function<void()>>> m_steps;
};

// The item of the medium with the most files, its group opened.
QToolButton* firstMediumItem(MainWindow& w) {
    // Id 0 remains when no medium qualifies, and the search below then finds no item unless one is
    // tagged 0.
    qint32 wanted = 0;
    // Starting below zero lets a medium with no files still win. The strict comparison keeps the
    // first of several equal counts.
    double most = -1;
    // A medium whose scan was stopped half way is not the one to show.
    for (const QuorvaneSDK::Media& m : w.catalogue().get_Medias(true))
        if (!w.mediaBar()->isMarkedIncomplete(m.id) && m.Statistics.NumberOfFiles > most) {
            most = m.Statistics.NumberOfFiles;
            wanted = m.id;
        }
    // Media items are matched by their tag, which holds the medium id as text, and only within the
    // sections tagged as media groups.
    NX_ExplorerBar::ExplorerBar* bar = w.mediaBar()->bar();
    for (int i = 0; i < bar->sectionCount(); ++i) {
        NX_ExplorerBar::ExplorerBarSection* s = bar->section(i);
        for (int item = 0; item < s->itemCount(); ++item)
            if (s->tag() == QLatin1String(MediaBar::kGroupTag) &&
                s->item(item).tag == QString::number(wanted)) {
                // The group is expanded so that the returned button is visible and can be clicked
                // or used to anchor a popup.
                s->setExpanded(true);
                return s->itemButton(item);
            }
    }
    return nullptr;
}

// Until what the window asked the worker for is shown.
void waitForReads(MainWindow& w) {
    // At most 300 rounds of 20 ms, about six seconds, after which the tour goes on whether or not
    // the reads are done.
    for (int waited = 0; w.isReading() && waited < 300; ++waited) {
        // A local loop lets the worker's results reach the window while this step is still
        // running.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// The first folder node (depth first) that lists files, opened.
void openFolderWithFiles(MainWindow& w) {
    FolderTreeModel* model = w.folderTree()->model();
    waitForReads(w);
    // Depth first over the folder model. Each node is opened and its files tested before any of
    // its subfolders are looked at.
    std::function<bool(const QModelIndex&)> visit = [&](const QModelIndex& index) {
        // Opening a node starts a read on the worker. The file list is checked only after
        // waitForReads, because before that it may still be empty.
        w.folderTree()->openNode(index);
        waitForReads(w);
        if (!w.folderTree()->files().isEmpty())
            return true;
        for (int r = 0; r < model->rowCount(index); ++r)
            if (visit(model->index(r, 0, index)))
                return true;
        // If no folder lists any files, the last node visited stays open and the tour pictures it
        // empty.
        return false;
    };
    visit(model->rootIndex());
}

// Selects the first archive of the list (a file with entries), else the first row.
void selectArchiveOrFirst(MainWindow& w, QuorvaneSDK::Main& main) {
    QTableView* view = w.fileGrid();
    // Nothing is selected on an empty list; otherwise row 0 is the fallback.
    int chosen = view->model()->rowCount() > 0 ? 0 : -1;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        // Rows are tied to catalogue records through the id role, and that id is what the
        // catalogue is asked about.
        const qint32 id = view->model()->index(r, 0).data(RecordTableModel::IdRole).toInt();
        // A file counts as an archive here when the catalogue holds files inside it, and the first
        // such row wins.
        if (main.get_NumberOfContainedFiles(id) > 0) {
            chosen = r;
            break;
        }
    }
    if (chosen >= 0)
        view->selectRow(chosen);
}

// The first page of the current medium's printed catalogue, saved as PDF
// and turned into a picture the way a PDF viewer shows it.
void shootReportPage(MainWindow& w, const QString& folder, const QString& name) {
    // The PDF is written to a temporary folder that is removed when the function returns, so only
    // the picture remains.
    QTemporaryDir work;
    const QString pdf = work.filePath(QStringLiteral("report.pdf"));
    try {
        // A false result and an exception both leave the picture out, and the tour goes on in
        // either case.
        if (!ReportFiles(loadMediumFileList(w.catalogue(), w.currentMedium().id)).saveAsPdf(pdf))
            return;
    } catch (const std::exception&) {
        return; // reported by the catalogue: no picture
    }
    QProcess pdftoppm;
    // pdftoppm renders only page 1 (-f 1 -l 1) at 80 dpi. -singlefile makes it write exactly the
    // name plus .png into the folder, without a page number.
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                    QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                    QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                    QDir(folder).filePath(name)});
    // Waits up to 30 seconds. If pdftoppm cannot be started, no picture is written and the tour
    // still continues.
    pdftoppm.waitForFinished(30000);
}

// The control panel's three pages and the two database dialogs, each shown
// and closed again without storing anything.
void addSettingsSteps(Tour& tour, MainWindow* w, const QString& folder) {
    // The panel opened here is found again by type in the following steps, and those steps do
    // nothing if it is gone.
    tour.add(100, [w] { w->openControlPanel(); });
    tour.add(600, [&tour] { tour.shoot(QStringLiteral("05s1-control-panel-features")); });
    // The options tabs are switched by index, 1 here and 2 below. The picture names that follow
    // tell which page each index shows.
    tour.add(100, [w] {
        if (auto* panel = w->findChild<ControlPanel*>())
            panel->findChild<QTabWidget*>(QStringLiteral("SmartTab_Options"))->setCurrentIndex(1);
    });
    tour.add(600, [&tour] { tour.shoot(QStringLiteral("05s2-control-panel-database")); });
    tour.add(100, [w] {
        if (auto* panel = w->findChild<ControlPanel*>())
            panel->findChild<QTabWidget*>(QStringLiteral("SmartTab_Options"))->setCurrentIndex(2);
    });
    tour.add(500, [&tour] { tour.shoot(QStringLiteral("05s2b-control-panel-exclude")); });
    // Each dialog is made with the panel as parent, so it is found below the window, and it
    // deletes itself when closed.
    const auto showDialog = [w](bool server) {
        auto* panel = w->findChild<ControlPanel*>();
        QDialog* dialog = server ? static_cast<QDialog*>(new ServerSettingsDialog(panel))
                                 : static_cast<QDialog*>(new SqliteSettingsDialog(panel));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    };
    // Closes every connection dialog under the window, so only the one about to be shown is on
    // screen for the next picture.
    const auto closeDialogs = [w] {
        for (auto* open : w->findChildren<ConnectionDialog*>())
            open->close();
    };
    tour.add(100, [showDialog] { showDialog(false); });
    tour.add(600, [&tour] { tour.shoot(QStringLiteral("05s3-sqlite-setup")); });
    // The SQLite dialog is closed before the server dialog opens, so the two are not on screen
    // together.
    tour.add(100, [showDialog, closeDialogs] {
        closeDialogs();
        showDialog(true);
    });
    tour.add(600, [&tour] { tour.shoot(QStringLiteral("05s4-postgresql-setup")); });
    // Switches each open server settings dialog to its tab 1, the page pictured as its address.
    tour.add(100, [w] {
        for (auto* open : w->findChildren<ServerSettingsDialog*>())
            open->findChild<QTabWidget*>()->setCurrentIndex(1);
    });
    tour.add(500, [&tour] { tour.shoot(QStringLiteral("05s5-postgresql-address")); });
    // The last settings step. Everything opened here is closed before the printed report page is
    // rendered off screen through pdftoppm.
    tour.add(100, [w, closeDialogs, folder] {
        closeDialogs();
        if (auto* panel = w->findChild<ControlPanel*>())
            panel->close();
        shootReportPage(*w, folder, QStringLiteral("05s6-report-page"));
    });
}

// Closing the active modal widget ends its exec loop, which lets the code that is waiting on that
// loop go on.
void closeModal() {
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
}

// The find window with the results of a search, its column chooser, and the
// print preview of the open medium (modal: the picture is taken from inside
// its loop, which then closes it).
void addFindAndPrintSteps(Tour& tour, MainWindow* w, const QString& folder) {
    tour.add(100, [w] {
        // The name field is filled with a search word first. If the field is not found, the search
        // runs with whatever the window holds.
        Find* find = w->openFind();
        if (auto* name = find->findChild<QLineEdit*>(QStringLiteral("txtFileName")))
            name->setText(QStringLiteral("day"));
        // The loop ends on searchFinished or after 30 seconds, whichever comes first.
        QEventLoop loop;
        QObject::connect(find, &Find::searchFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        find->searchNow();
        // The loop is entered only while the search is still running. If searchNow already
        // finished, the signal has gone, and the loop would otherwise wait the full 30 seconds.
        if (find->isSearching())
            loop.exec();
    });
    tour.add(600, [&tour] { tour.shoot(QStringLiteral("05t-find")); });
    tour.add(100, [w] {
        // The chooser is opened for the results table, and FieldsChooser::current() finds it again
        // in the next step.
        if (auto* find = w->findChild<Find*>())
            FieldsChooser::showFor(find->results());
    });
    tour.add(500, [&tour] { tour.shoot(QStringLiteral("05u-column-chooser")); });
    tour.add(100, [w, folder] {
        if (FieldsChooser* chooser = FieldsChooser::current())
            chooser->close();
        if (auto* find = w->findChild<Find*>())
            find->close();
        // The list is read on the worker and the preview opens when it
        // comes: the tour waits here until its picture is taken, so that the
        // next steps' windows do not open over it.
        QEventLoop shown;
        // The timer is set before printMedium because the preview's modal loop may start inside
        // that call. The timer then fires within that loop: it takes the picture, closes the
        // preview and releases this step's own loop.
        QTimer::singleShot(1200, w, [folder, &shown] {
            QScreen* screen = QGuiApplication::primaryScreen();
            screen->grabWindow(0).save(
                QDir(folder).filePath(QStringLiteral("05v-print-preview.png")));
            closeModal();
            shown.quit();
        });
        w->printMedium(w->currentMedium().id);
        // Holds the step until the picture is taken. If the preview never opens, the timer still
        // fires after 1.2 s, grabs whatever is shown and ends the wait, and closeModal then finds
        // nothing to close.
        shown.exec();
    });
}

// The media bar with the connected media marked (the tooltip of one names
// its mount point), and the notice of a medium to connect after its file
// was asked to open.
void addConnectedMediaSteps(Tour& tour, MainWindow* w) {
    tour.add(100, [w] {
        w->tabs()->setCurrentIndex(0);
        QToolButton* shown = nullptr;
        NX_ExplorerBar::ExplorerBar* bar = w->mediaBar()->bar();
        for (int i = 0; i < bar->sectionCount(); ++i) {
            NX_ExplorerBar::ExplorerBarSection* s = bar->section(i);
            if (s->tag() != QLatin1String(MediaBar::kGroupTag))
                continue;
            // Every media group is expanded, but only the first item with a connected place is
            // kept for the tooltip.
            s->setExpanded(true);
            for (int item = 0; item < s->itemCount() && !shown; ++item)
                if (!w->mediaBar()->connectedAt(s->item(item).tag.toInt()).isEmpty())
                    shown = s->itemButton(item);
        }
        // As the pointer asks for it: the counts are read, then it shows.
        if (shown)
            QTimer::singleShot(300, shown, [shown] {
                // A synthetic tooltip request, 24 pixels in from the button's left edge at half
                // its height, as a hovering pointer would send it. The 900 ms before the picture
                // leave time for the tooltip to be filled and shown.
                const QPoint at(24, shown->height() / 2);
                QHelpEvent help(QEvent::ToolTip, at, shown->mapToGlobal(at));
                QApplication::sendEvent(shown, &help);
            });
    });
    tour.add(900, [&tour] { tour.shoot(QStringLiteral("08-connected-media")); });
    tour.add(100, [w] {
        // Without this, the tooltip from the previous picture would stay over the notice.
        QToolTip::hideText();
        const auto& places = w->presence()->places();
        // Connected places are skipped. The first place whose opened folder shows any rows is
        // used, and places with no rows are passed over for the next one.
        for (auto it = places.cbegin(); it != places.cend(); ++it) {
            if (it->Connected)
                continue;
            w->openMedium(it.key());
            openFolderWithFiles(*w);
            if (w->fileGrid()->rowsShown() == 0)
                continue;
            w->fileGrid()->selectRow(0);
            // The file menu's Open entry is found by its exact text. Opening a file of a medium
            // that is not connected is what the following picture shows as the notice.
            for (QAction* a : w->buildFileMenu()->actions())
                if (a->text() == QLatin1String("Open"))
                    a->trigger();
            // One notice is enough, so the search stops after the first medium that got this far.
            return;
        }
    });
    tour.add(700, [&tour] { tour.shoot(QStringLiteral("09-connect-notice")); });
    // The open that is waiting for the medium is called off before the steps that follow.
    tour.add(100, [w] { w->fileActions()->cancelWaiting(); });
}

// The cataloguing windows: the new-catalogue dialog on the folder the
// screenshot script made for it, the scanning window running and finished,
// the drive information window's two tabs, and both progress controls.
void addCataloguingSteps(Tour* tour, MainWindow* w, const QString& picturesFolder) {
    // Without a folder of its own the tour catalogues its pictures' folder:
    // a few files, never the user's whole home.
    const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOT_TREE", picturesFolder);
    // The folder is chosen in the dialog's browser and exclusion rules are typed in. If the dialog
    // is not returned, the step does nothing.
    tour->add(100, [w, folder] {
        if (NewCatalogueDialog* dialog = w->openNewCatalog(false)) {
            dialog->folderBrowser()->selectFolder(folder);
            // Rules typed: the preview says what they would skip.
            dialog->excludeBox()->rulesEdit()->setPlainText(
                QStringLiteral("# not the first days\nday 0*/\n*.tmp"));
        }
    });
    // A longer wait than most steps lets the dialog settle after the folder and rules were set.
    tour->add(1500, [tour] { tour->shoot(QStringLiteral("05c-new-catalogue")); });
    tour->add(100, [w] {
        // The dialog is fetched again from the cataloguing windows, since the one returned in the
        // earlier step is not kept.
        if (NewCatalogueDialog* dialog = w->cataloguing()->newCatalog())
            dialog->start();
    });
    // Taken 400 ms after the start, to catch the window while the scan is running.
    tour->add(400, [tour] { tour->shoot(QStringLiteral("05d-scanning")); });
    tour->add(100, [w] {
        // The run's end, however long a loaded machine takes.
        ScanningWindow* scan = w->cataloguing()->scanningWindow();
        // Waits only while the scan is still in process, because runEnded would not come again for
        // a run that has already ended. The 90-second cap stops a stuck scan from holding the
        // tour.
        if (scan && scan->ScanningInProcess()) {
            QEventLoop loop;
            QObject::connect(scan, &ScanningWindow::runEnded, &loop, &QEventLoop::quit);
            QTimer::singleShot(90000, &loop, &QEventLoop::quit);
            loop.exec();
        }
    });
    tour->add(300, [tour] { tour->shoot(QStringLiteral("05e-scan-finished")); });
    tour->add(100, [w] {
        // The button is pressed only after the run has ended.
        if (ScanningWindow* scan = w->cataloguing()->scanningWindow())
            if (!scan->ScanningInProcess())
                scan->clickButton();
        // Opens the drive information of the current medium. The next steps reach it by searching
        // the visible top-level windows for DriveInfo.
        w->openDriveInfo(w->currentMedium().id);
    });
    tour->add(600, [tour] { tour->shoot(QStringLiteral("05f-drive-info")); });
    tour->add(100, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* info = qobject_cast<DriveInfo*>(top); info && info->isVisible())
                info->tabs()->setCurrentIndex(1);
    });
    tour->add(500, [tour] { tour->shoot(QStringLiteral("05g-drive-info-statistics")); });
    tour->add(100, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* info = qobject_cast<DriveInfo*>(top); info && info->isVisible())
                info->tabs()->setCurrentIndex(2);
    });
    tour->add(500, [tour] { tour->shoot(QStringLiteral("05g2-drive-info-scan")); });
    tour->add(100, [tour] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* info = qobject_cast<DriveInfo*>(top); info && info->isVisible())
                info->close();
        // shootControls renders off screen, so it needs no delay after the drive window closes.
        tour->shootControls(QStringLiteral("05h-progress-controls"));
    });
}

// An update by changes of the medium catalogued from the folder the
// screenshot script changed since: the change report, then Cancel.
void addChangeReportSteps(Tour* tour, MainWindow* w) {
    // With no environment value, no steps are added and the change report is left out of the tour.
    const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOT_CHANGED");
    if (folder.isEmpty())
        return;
    tour->add(100, [w, folder] {
        // The medium is matched by its label against the last component of the folder path; for
        // example, /tmp/demo/Trip gives Trip.
        const QString label = QFileInfo(folder).fileName();
        for (const QuorvaneSDK::Media& m : w->catalogue().get_Medias(false))
            if (m.Label == label && w->select_Media(m))
                if (waitForReads(*w); NewCatalogueDialog* dialog = w->openNewCatalog(true)) {
                    dialog->folderChosen(folder);
                    dialog->start();
                }
    });
    tour->add(100, [w] {
        // The report, however long a loaded machine takes to walk.
        ScanningWindow* scan = w->cataloguing()->scanningWindow();
        // Polls every 100 ms for the report window, up to 300 times, about 30 seconds. Without a
        // scanning window there is no wait.
        for (int waited = 0; scan && !scan->changeReport() && waited < 300; ++waited) {
            QEventLoop loop;
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
            loop.exec();
        }
    });
    tour->add(400, [tour] { tour->shoot(QStringLiteral("05w-change-report")); });
    tour->add(100, [w] {
        if (ScanningWindow* scan = w->cataloguing()->scanningWindow()) {
            // Rejecting the report is the Cancel named in the comment above.
            if (ChangeReportWindow* report = scan->changeReport())
                report->reject();
        }
    });
    // The button is pressed only if the run is no longer in process.
    tour->add(600, [w] {
        if (ScanningWindow* scan = w->cataloguing()->scanningWindow())
            if (!scan->ScanningInProcess())
                scan->clickButton();
    });
}

// The statistics of the medium (space map, kinds, largest) and of the
// catalogue; `suffix` names the colour choice of the pictures.
void addStatisticsSteps(Tour* tour, MainWindow* w, const QString& suffix = QString()) {
    // Tabs are switched on each visible statistics window found among the top-level windows, so
    // any open one is covered.
    const auto showTab = [](int tab) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<StatisticsWindow*>(top); s && s->isVisible())
                s->findChild<QTabWidget*>(QStringLiteral("Tab_Statistics"))->setCurrentIndex(tab);
    };
    const auto closeAll = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<StatisticsWindow*>(top); s && s->isVisible())
                s->close();
    };
    tour->add(100, [w] { w->openStatistics(w->currentMedium().id); });
    // The suffix is empty for the program's colours and -desktop-dark for the dark pass, which
    // gives each set of pictures its own names.
    tour->add(700, [tour, suffix] { tour->shoot("05i-statistics-space-map" + suffix); });
    tour->add(100, [showTab] { showTab(1); });
    tour->add(400, [tour, suffix] { tour->shoot("05j-statistics-kinds" + suffix); });
    tour->add(100, [showTab] { showTab(2); });
    tour->add(400, [tour, suffix] { tour->shoot("05k-statistics-largest" + suffix); });
    // The medium's window is closed before the next one opens, so showTab and the pictures meet
    // only one window. The id 0 gives the catalogue pictures that follow.
    tour->add(100, [w, closeAll] {
        closeAll();
        w->openStatistics(0);
    });
    tour->add(700, [tour, suffix] { tour->shoot("05l-catalogue-statistics" + suffix); });
    tour->add(100, [showTab] { showTab(1); });
    tour->add(400, [tour, suffix] { tour->shoot("05m-catalogue-totals" + suffix); });
    tour->add(100, [showTab] { showTab(2); });
    tour->add(400, [tour, suffix] { tour->shoot("05n-catalogue-growth" + suffix); });
    tour->add(100, closeAll);
}

// The same statistics with the colours of a dark desktop followed, then
// the program's own colours back.
void addDarkStatisticsSteps(Tour* tour, MainWindow* w) {
    // Shared so that the palette saved by the first step still exists for the last one. It is read
    // when the step runs, so it holds whatever colours the earlier steps left.
    auto light = std::make_shared<QPalette>();
    tour->add(100, [light] {
        *light = QApplication::palette();
        // The dark palette and following of the desktop colours are set together, and both are
        // undone in reverse order at the end.
        QApplication::setPalette(QuorvaneTest::darkDesktopPalette());
        setFollowDesktopColours(true);
    });
    // Repeats every statistics picture, named with the dark suffix.
    addStatisticsSteps(tour, w, QStringLiteral("-desktop-dark"));
    tour->add(100, [tour] {
        tour->shootControls(QStringLiteral("05h2-progress-controls-desktop-dark"));
    });
    // Following is turned off before the saved palette is put back.
    tour->add(100, [light] {
        setFollowDesktopColours(false);
        QApplication::setPalette(*light);
    });
}

} // namespace

// The returned timer is its only owner. When the caller drops it, the timer is destroyed and stops
// looking for boxes.
std::unique_ptr<QObject> shootStartBoxes(const QString& folder) {
    auto timer = std::make_unique<QTimer>();
    QTimer* t = timer.get();
    auto shot = std::make_shared<int>(0);
    // Every 1.2 s, a modal box that is up is photographed and closed, and ticks with no modal box
    // do nothing. The shared counter names the pictures 00c-start-box-1 to -4, and after the
    // fourth the timer stops even if the object is still held.
    QObject::connect(t, &QTimer::timeout, t, [t, shot, folder] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        QDir().mkpath(folder);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(
                QDir(folder).filePath(QStringLiteral("00c-start-box-%1.png").arg(++*shot)));
        modal->close();
        if (*shot >= 4)
            t->stop();
    });
    t->start(1200);
    return timer;
}

// Returns at once. The pictures are taken later by timers tied to the panel, so they do not fire
// if the panel is destroyed first.
void shootSetUpMode(ControlPanel& panel, const QString& folder) {
    const auto shoot = [&panel, folder](const QString& name) {
        QDir().mkpath(folder);
        QScreen* screen = QGuiApplication::primaryScreen();
        (screen ? screen->grabWindow(0) : panel.grab())
            .save(QDir(folder).filePath(name + QStringLiteral(".png")));
    };
    // One second for the panel to appear before the first page is taken. The second page follows
    // 500 ms after switching to tab 1, and then the panel is closed.
    QTimer::singleShot(1000, &panel, [&panel, shoot] {
        shoot(QStringLiteral("00-setup-mode"));
        if (auto* tabs = panel.findChild<QTabWidget*>(QStringLiteral("SmartTab_Options")))
            tabs->setCurrentIndex(1);
        QTimer::singleShot(500, &panel, [&panel, shoot] {
            shoot(QStringLiteral("00b-setup-mode-database"));
            panel.close();
        });
    });
}

void runScreenshotTour(MainWindow& window, const QString& folder) {
    // Made with new because the tour deletes itself after its last step, and every step captures
    // this pointer.
    auto* tour = new Tour(window, folder);
    MainWindow* w = &window;
    // The media bar is read on the worker.
    waitForReads(window);
    // A first start: the welcome where the list stands, and no more.
    if (w->mediaBar()->mediaIds().isEmpty() && w->mediaBar()->unlistedMedia() == 0) {
        // Only the welcome is pictured. The program is then ended, and the function returns before
        // any other step is queued.
        tour->add(1200, [tour] { tour->shoot(QStringLiteral("00a-first-start")); });
        tour->add(100, [w] { w->exitSequence(); });
        tour->start();
        return;
    }
    tour->add(1200, [tour] { tour->shoot(QStringLiteral("01-main-window")); });
    tour->add(100, [w] {
        // The Manager menu pops up below its entry in the menu bar, as a click there would open
        // it, and is closed through the active popup after its picture.
        QMenu* manager = w->menuBar()->findChild<QMenu*>(QStringLiteral("menu_Manager"));
        const QRect at = w->menuBar()->actionGeometry(manager->menuAction());
        manager->popup(w->menuBar()->mapToGlobal(at.bottomLeft()));
    });
    tour->add(500, [tour] {
        tour->shoot(QStringLiteral("01b-manager-menu"));
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    tour->add(100, [w] {
        // The medium with the most files is opened, then a folder that lists files, the tree is
        // expanded and an archive row is chosen. All of this happens in one step, so the next
        // picture sees the result.
        if (QToolButton* item = firstMediumItem(*w))
            item->click();
        openFolderWithFiles(*w);
        w->expand_all();
        selectArchiveOrFirst(*w, w->catalogue());
    });
    tour->add(600, [tour] { tour->shoot(QStringLiteral("02-medium-open")); });
    // A delay of 0 takes the README picture at once after the screenshot, so it shows the same
    // state.
    tour->add(0, [tour] { tour->shootWindow(QStringLiteral("readme-main-window"), 800); });
    tour->add(100, [w] {
        QTableView* view = w->fileGrid();
        const QModelIndex current = view->selectionModel()->currentIndex();
        // Anchors the menu on the current cell, or on the first cell when nothing is current.
        const QRect cell =
            view->visualRect(current.isValid() ? current : view->model()->index(0, 0));
        w->buildFileMenu()->popup(view->viewport()->mapToGlobal(cell.center()));
    });
    tour->add(500, [tour] { tour->shoot(QStringLiteral("03-file-context-menu")); });
    tour->add(100, [w] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        // The medium menu is built for the open medium and placed over the item that
        // firstMediumItem finds again.
        const qint32 id = w->currentMedium().id;
        if (QToolButton* item = firstMediumItem(*w))
            w->buildMediumMenu(id)->popup(item->mapToGlobal(item->rect().center()));
    });
    tour->add(500, [tour] { tour->shoot(QStringLiteral("04-medium-context-menu")); });
    tour->add(100, [w] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        // Shows tab 1, pictured next as the compressed files, and the following step goes back to
        // tab 0.
        w->tabs()->setCurrentIndex(1);
    });
    tour->add(500, [tour] { tour->shoot(QStringLiteral("05-compressed-files")); });
    tour->add(100, [w] { w->tabs()->setCurrentIndex(0); });
    tour->add(100, [w] {
        w->tabs()->setCurrentIndex(0);
        // Uses the focused file, else the first row's file. The wait below ends on propertiesShown
        // or after 10 seconds.
        const qint32 id =
            w->fileGrid()->focusedId() > 0 ? w->fileGrid()->focusedId() : w->fileGrid()->idAtRow(0);
        // Read on the window's worker, as the file's menu opens it.
        QEventLoop shown;
        QObject::connect(w, &MainWindow::propertiesShown, &shown, &QEventLoop::quit);
        QTimer::singleShot(10000, &shown, &QEventLoop::quit);
        w->showProperties(id, false);
        shown.exec();
    });
    tour->add(600, [tour] { tour->shoot(QStringLiteral("05p-file-properties")); });
    tour->add(100, [w] {
        if (auto* properties = w->findChild<FileProperty*>())
            properties->tabs()->setCurrentIndex(1);
    });
    tour->add(400, [tour] { tour->shoot(QStringLiteral("05q-file-properties-contents")); });
    tour->add(100, [w] {
        if (auto* properties = w->findChild<FileProperty*>())
            properties->close();
        // The quick search gets the focus and a search word, and the 900 ms delay before the
        // picture lets it act on the text.
        if (auto* search = w->findChild<QuickSearch*>()) {
            search->focusField();
            search->field()->setText(QStringLiteral("day"));
        }
    });
    tour->add(900, [tour] { tour->shoot(QStringLiteral("05r-search-field")); });
    tour->add(100, [w] {
        if (auto* search = w->findChild<QuickSearch*>())
            search->field()->clear();
    });
    // The helpers taking Tour& and Tour* both append to the same queue, so their steps run in the
    // order of these calls.
    addFindAndPrintSteps(*tour, w, folder);
    // Before the camera roll's scan, whose many like-named files would fill the duplicates.
    addContentSteps([tour](int delayMs, TourStep step) { tour->add(delayMs, std::move(step)); },
                    [tour](const QString& name) { tour->shoot(name); }, w);
    addCataloguingSteps(tour, w, folder);
    addChangeReportSteps(tour, w);
    addStatisticsSteps(tour, w);
    addDarkStatisticsSteps(tour, w);
    addSettingsSteps(*tour, w, folder);
    addConnectedMediaSteps(*tour, w);
    tour->add(100, [w] {
        w->tabs()->setCurrentIndex(0);
        // The About entry of the Help menu is found by its exact text.
        for (QAction* a : w->menuBar()->findChild<QMenu*>(QStringLiteral("menu_Help"))->actions())
            if (a->text() == QLatin1String("About"))
                a->trigger();
    });
    tour->add(600, [tour] { tour->shoot(QStringLiteral("06-about")); });
    tour->add(100, [w] {
        // The about window is found among the top-level windows by its object name.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("Form_about"))
                top->close();
        // The closing question is modal: the next steps run inside its loop.
        QTimer::singleShot(800, w, [w] {
            QScreen* screen = QGuiApplication::primaryScreen();
            screen->grabWindow(0).save(QDir(qEnvironmentVariable("QUORVANE_SCREENSHOTS"))
                                           .filePath(QStringLiteral("07-closing-question.png")));
            closeModal();
            QTimer::singleShot(200, w, [w] { w->exitSequence(); });
        });
        // Closing the main window raises the question, and this last step returns only once that
        // modal loop has ended.
        w->close();
    });
    tour->start();
}

} // namespace QuorvaneGui
