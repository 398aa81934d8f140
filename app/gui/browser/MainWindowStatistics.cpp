// The statistics windows opened from the main window (Manager menu, the
// medium's menu, Drive info), and showing here what is double clicked there.

#include "MainWindow.h"

#include "MediaBar.h"
#include "statistics/StatisticsWindow.h"

namespace QuorvaneGui {

StatisticsWindow* MainWindow::openStatistics(qint32 mediaId) {
    // The figures are read on the worker; the window says so meanwhile.
    StatisticsWindow* window = mediaId > 0
                                   ? StatisticsWindow::openForMedium(worker(), mediaId, this)
                                   : StatisticsWindow::openForCatalogue(worker(), this);
    connect(window, &StatisticsWindow::folderChosen, this,
            [this](qint32 media, const QString& folder) { showInBrowser(media, folder); });
    connect(window, &StatisticsWindow::fileChosen, this,
            [this](qint32 media, const QString& folder, qint32 id) {
                showInBrowser(media, folder, id);
            });
    window->raise();
    window->activateWindow();
    return window;
}

bool MainWindow::showInBrowser(qint32 mediaId, const QString& folderName, qint32 idFile) {
    // The medium is read on the worker with its folder; one the bar does
    // not list is no longer catalogued.
    if (mediaId <= 0 || !m_mediaBar->expandGroupOf(mediaId))
        return false;
    browse(mediaId, folderName, idFile, true);
    raise();
    activateWindow();
    return true;
}

} // namespace QuorvaneGui
