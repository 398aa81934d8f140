// The windows the keyboard walks cover. A new window joins every walk with
// one line here: its name and how the main window opens it.

#include "KeyboardWalk.h"

#include "AboutWindow.h"
#include "ExplorerBar.h"
#include "MediaBar.h"

#include "catalogue/Main.h"
#include "cataloguing/CataloguingWindows.h"
#include "cataloguing/DriveInfo.h"
#include "cataloguing/NewCatalogueDialog.h"
#include "cataloguing/ScanningWindow.h"
#include "common/FieldsChooser.h"
#include "common/RecordTableModel.h"
#include "common/ReportGrid.h"
#include "find/CollapsibleGroup.h"
#include "find/Find.h"
#include "find/FindCriteriaPanel.h"
#include "properties/FileProperty.h"
#include "reports/MediumFileList.h"
#include "reports/ReportFiles.h"
#include "settings/ControlPanel.h"
#include "settings/ServerSettingsDialog.h"
#include "settings/SqliteSettingsDialog.h"

#include <QDir>
#include <QPrintPreviewDialog>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

namespace QuorvaneTest {

namespace {

using QuorvaneGui::MainWindow;

// Every bar of the media bar opened, so that every medium item shows.
QWidget* withEveryGroupOpen(MainWindow& w) {
    NX_ExplorerBar::ExplorerBar* bar = w.mediaBar()->bar();
    for (int i = 0; i < bar->sectionCount(); ++i)
        bar->section(i)->setExpanded(true);
    return &w;
}

QWidget* findWithEveryGroupOpen(MainWindow& w) {
    QuorvaneGui::Find* find = w.openFind();
    for (QuorvaneGui::CollapsibleGroup* group : find->criteria()->groups())
        group->setExpanded(true);
    return find;
}

QWidget* about(MainWindow& w) {
    auto* window = new QuorvaneGui::AboutWindow(QStringLiteral("1.2.3"), &w);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

// The print preview of the open medium; the report lives as long as it.
QWidget* reportPreview(MainWindow& w) {
    auto report = std::make_shared<QuorvaneGui::ReportFiles>(
        QuorvaneGui::loadMediumFileList(w.catalogue(), w.currentMedium().id));
    QPrintPreviewDialog* preview = report->makePreview(&w);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(preview, &QObject::destroyed, [report] {});
    return preview;
}

// The new-catalogue dialog with a folder chosen: Start is enabled and the default.
QWidget* newCatalogWithFolder(MainWindow& w) {
    QuorvaneGui::NewCatalogueDialog* dialog = w.openNewCatalog(false);
    dialog->folderChosen(QDir::tempPath());
    return dialog;
}

// The scanning window as a run shows it: its one button reads "C&ancel".
// Not started, so that the walk's time does not race a run's end.
QWidget* scanningWhileRunning(MainWindow& w) {
    QuorvaneGui::CataloguingContext context;
    context.main = &w.catalogue();
    context.owner = &w;
    auto* window = new QuorvaneGui::ScanningWindow(context, &w);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

// The scanning window after a real run over an empty folder. The run's end
// shows the new medium; the medium open before is shown again for the
// windows walked next.
QWidget* scanningFinished(MainWindow& w) {
    static QTemporaryDir empty;
    const qint32 shown = w.currentMedium().id;
    QuorvaneGui::CataloguingWindows* windows = w.cataloguing();
    QuorvaneGui::ScanningWindow* scan = nullptr;
    QObject::connect(
        windows, &QuorvaneGui::CataloguingWindows::scanStarted, windows,
        [&scan](QuorvaneGui::ScanningWindow* started) { scan = started; },
        Qt::SingleShotConnection);
    QuorvaneApp::ScanRequest request;
    request.path = empty.path();
    request.label = QStringLiteral("Empty");
    windows->startScan(request);
    if (!scan)
        return nullptr;
    if (scan->ScanningInProcess()) {
        QSignalSpy ended(scan, &QuorvaneGui::ScanningWindow::runEnded);
        if (!ended.wait(30000))
            return nullptr;
    }
    w.PopulateFirstLevelDirsFiles(shown);
    return scan;
}

QWidget* driveInfoOn(MainWindow& w, int tab) {
    QuorvaneGui::DriveInfo* window = w.openDriveInfo(w.currentMedium().id);
    window->tabs()->setCurrentIndex(tab);
    return window;
}

// The properties of the open medium's archive (it lists one entry), on one tab.
QWidget* filePropertiesOn(MainWindow& w, int tab) {
    QuorvaneGui::FileTableModel* files = w.fileModel();
    for (int row = 0; row < files->rowCount(); ++row) {
        if (files->record(row).Name != QLatin1String("photos.zip"))
            continue;
        QuorvaneGui::FileProperty* window = propertiesOf(w, files->record(row).id);
        if (window)
            window->tabs()->setCurrentIndex(tab);
        return window;
    }
    return nullptr;
}

QWidget* controlPanelOn(MainWindow& w, int page) {
    QuorvaneGui::ControlPanel* panel = w.openControlPanel();
    panel->findChild<QTabWidget*>()->setCurrentIndex(page);
    return panel;
}

QWidget* sqliteDialog(MainWindow& w) {
    auto* dialog = new QuorvaneGui::SqliteSettingsDialog(&w);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}

QWidget* postgresqlDialogOn(MainWindow& w, int tab) {
    auto* dialog = new QuorvaneGui::ServerSettingsDialog(&w);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->findChild<QTabWidget*>()->setCurrentIndex(tab);
    return dialog;
}

} // namespace

const QList<KeyboardWindow>& keyboardWindows() {
    using E = EscapeKey;
    static const QList<KeyboardWindow> windows = {
        {"MainWindow", [](MainWindow& w) -> QWidget* { return &w; }, E::KeepsItOpen},
        {"MainWindowEveryGroupOpen", withEveryGroupOpen, E::KeepsItOpen},
        {"Find", [](MainWindow& w) -> QWidget* { return w.openFind(); }},
        {"FindEveryGroupOpen", findWithEveryGroupOpen},
        {"About", about},
        {"ReportPreview", reportPreview},
        {"ColumnChooser",
         [](MainWindow& w) -> QWidget* {
             return QuorvaneGui::FieldsChooser::showFor(w.fileGrid());
         }},
        {"NewCatalog", [](MainWindow& w) -> QWidget* { return w.openNewCatalog(false); }},
        {"NewCatalogWithFolder", newCatalogWithFolder},
        {"ScanningWhileRunning", scanningWhileRunning, E::KeepsItOpen},
        {"ScanningFinished", scanningFinished},
        {"DriveInfoGeneral", [](MainWindow& w) { return driveInfoOn(w, 0); }},
        {"DriveInfoStatistics", [](MainWindow& w) { return driveInfoOn(w, 1); }},
        {"FilePropertyGeneral", [](MainWindow& w) { return filePropertiesOn(w, 0); }},
        {"FilePropertyContents", [](MainWindow& w) { return filePropertiesOn(w, 1); }},
        {"FilePropertyMp3", [](MainWindow& w) { return filePropertiesOn(w, 2); }},
        {"FilePropertyPicture", [](MainWindow& w) { return filePropertiesOn(w, 3); }},
        {"FilePropertyText", [](MainWindow& w) { return filePropertiesOn(w, 4); }},
        {"ControlPanelFeatures",
         [](MainWindow& w) { return controlPanelOn(w, 0); },
         E::KeepsItOpen,
         {QStringLiteral("p")}},
        {"ControlPanelDatabase", [](MainWindow& w) { return controlPanelOn(w, 1); },
         E::KeepsItOpen},
        {"SQLiteSetup", sqliteDialog},
        {"PostgreSQLSetupCredentials", [](MainWindow& w) { return postgresqlDialogOn(w, 0); }},
        {"PostgreSQLSetupAddress", [](MainWindow& w) { return postgresqlDialogOn(w, 1); }},
    };
    return windows;
}

} // namespace QuorvaneTest
