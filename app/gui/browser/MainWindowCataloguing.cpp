// The main window's cataloguing entries ("New", "Update", "Info"). The
// window follows each scan's end and each drive information window's save
// by their signals.

#include "MainWindow.h"

#include "Asker.h"

#include "cataloguing/CataloguingWindows.h"
#include "cataloguing/DriveInfo.h"
#include "cataloguing/NewCatalogueDialog.h"
#include "cataloguing/ScanningWindow.h"

#include <QTabWidget>

namespace QuorvaneGui {

namespace {

// A run that wrote a medium (finished, stopped or cut short by the
// catalogue's storage): the bar and the view show it as it is now.
void showCatalogued(MainWindow& window, const QuorvaneApp::ScanOutcome& outcome) {
    using Result = QuorvaneApp::ScanOutcome::Result;
    if (outcome.result != Result::Done && outcome.result != Result::Stopped &&
        outcome.result != Result::StorageFault)
        return;
    window.Bar_RemoveSub(outcome.media.id);
    window.Bar_CreateSub(outcome.media);
    window.select_Media(outcome.media);
    window.Bar_RemoveBarGroupEmpty();
    window.UpdateCaption();
    window.tabs()->setCurrentIndex(0);
}

// A medium saved by Drive info: the bar shows it in its group (a new group
// made, an emptied one gone) with its label, and the view where it shows.
void showSaved(MainWindow& window, const QuorvaneSDK::Media& record) {
    window.Bar_CreateBarGroup(record.Group);
    window.Bar_RemoveSub(record.id);
    window.Bar_CreateSub(record);
    window.mediumChanged(record.id);
}

} // namespace

CataloguingWindows* MainWindow::cataloguing() {
    if (!m_cataloguing) {
        CataloguingContext context;
        context.main = &main();
        context.settings = &m_state.settings;
        context.owner = this;
        context.worker = &worker();
        context.mediaList = m_mediaList;
        Asker* asker = m_asker;
        context.ask = [asker](QWidget* parent, const QString& title, const QString& text) {
            return asker->askYesNo(parent, title, text);
        };
        m_cataloguing = new CataloguingWindows(context, this);
        connect(m_cataloguing, &CataloguingWindows::checksumsWanted, this,
                [this](qint32 mediaId) { computeChecksums(mediaId); });
        connect(m_cataloguing, &CataloguingWindows::scanStarted, this, [this](ScanningWindow* run) {
            connect(run, &ScanningWindow::runEnded, this,
                    [this](const QuorvaneApp::ScanOutcome& o) { showCatalogued(*this, o); });
            connect(run, &ScanningWindow::closedByUser, this, [this] {
                show();
                raise();
                activateWindow();
            });
        });
    }
    return m_cataloguing;
}

NewCatalogueDialog* MainWindow::openNewCatalog(bool update) {
    return cataloguing()->openNewCatalog(update, m_current);
}

DriveInfo* MainWindow::openDriveInfo(qint32 mediaId) {
    DriveInfo* info = cataloguing()->openDriveInfo(mediaId);
    if (info) {
        connect(info, &DriveInfo::mediumSaved, this,
                [this](const QuorvaneSDK::Media& record) { showSaved(*this, record); });
        connect(info, &DriveInfo::statisticsWanted, this,
                [this](qint32 id) { openStatistics(id); });
    }
    return info;
}

} // namespace QuorvaneGui
