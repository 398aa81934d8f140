// The statistics windows opened from the main window (Manager menu, the
// medium's menu, Drive info), and showing here what is double clicked there.

#include "MainWindow.h"

#include "FolderTreeModel.h"
#include "catalogue/Main.h"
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
    QuorvaneSDK::Media media;
    try {
        media = main().get_Media(QString(), QString(), mediaId, false);
    } catch (const std::exception&) {
        return false;
    }
    if (media.id != mediaId)
        return false;
    const QString labelled = FolderTreeModel::kSeparator + media.Label + folderName;
    const bool shown =
        idFile > 0 ? select_File(media, labelled, idFile) : select_Folder(media, labelled);
    raise();
    activateWindow();
    return shown;
}

} // namespace QuorvaneGui
