// The main window's work on media: the task items, the medium's context
// menu, renaming a medium, and leaving the program.

#include "MainWindow.h"

#include "AboutWindow.h"
#include "Asker.h"
#include "BrowseJobs.h"
#include "FolderTree.h"
#include "MediaBar.h"
#include "Notices.h"
#include "StatusPanel.h"

#include "FileExport.h"
#include "PresenceMonitor.h"

#include "catalogue/Main.h"
#include "common/JobNotice.h"
#include "common/ReportGrid.h"
#include "find/Find.h"
#include "reports/ReportFiles.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QSaveFile>

namespace QuorvaneGui {

using QuorvaneSDK::Media;
using QuorvaneSDK::MessageType;

void MainWindow::onTask(const QString& key) {
    if (key == QLatin1String("New") || key == QLatin1String("Update"))
        openNewCatalog(key == QLatin1String("Update"));
    else if (key == QLatin1String("Info"))
        openDriveInfo(m_current.id);
    else if (key == QLatin1String("Excel"))
        exportMedium(m_current.id);
    else if (key == QLatin1String("Statistics"))
        openStatistics(m_current.id);
    else if (key == QLatin1String("Print"))
        printMedium(m_current.id);
    else if (key == QLatin1String("Find"))
        openFind();
    else if (key == QLatin1String("Delete"))
        deleteMedium(m_current.id);
    else if (key == QLatin1String("Refresh"))
        refreshMediaBar();
    else if (key == QLatin1String("Exit"))
        exitSequence();
    else if (key == QLatin1String("Options"))
        openControlPanel();
}

QMenu* MainWindow::buildMediumMenu(qint32 mediaId) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("menu_popup"));
    // The label the bar shows, else that of the media the window follows:
    // the menu is built without a statement.
    QString label = m_mediaBar->labelOf(mediaId);
    if (label.isNull()) {
        const QuorvaneSDK::MediumLocation* medium = m_presence->medium(mediaId);
        label = medium ? medium->Label : QString::number(mediaId);
    }
    menu->addAction(QStringLiteral("Delete the disk ") + label, this,
                    [this, mediaId] { deleteMedium(mediaId); });
    menu->addAction(QStringLiteral("Print ") + label, this,
                    [this, mediaId] { printMedium(mediaId); });
    menu->addAction(QStringLiteral("Show properties for ") + label, this,
                    [this, mediaId] { openDriveInfo(mediaId); });
    menu->addAction(QStringLiteral("Rename"), this, [this, mediaId] { renameMedium(mediaId); });
    menu->addAction(QStringLiteral("Statistics of ") + label, this,
                    [this, mediaId] { openStatistics(mediaId); });
    menu->addSeparator();
    addContentMenu(menu, mediaId, label);
    menu->addSeparator();
    menu->addAction(QStringLiteral("About Quorvane"), this,
                    [this] { AboutWindow::showFor(this, m_state); });
    return menu;
}

Find* MainWindow::openFind() {
    auto* find = new Find(main(), this);
    find->setFileActions(m_fileActions);
    find->setMediaList(m_mediaList);
    connect(find, &Find::fileChosen, this,
            [this](const Media& media, const QString& folder, qint32 id) {
                select_File(media, folder, id);
            });
    find->show();
    // The new window takes the keys at once (its name box has the focus).
    find->raise();
    find->activateWindow();
    return find;
}

namespace {

// What the export reads on the worker: the medium's label and its files as CSV.
struct MediumCsv {
    QString label;
    QString csv;
};

} // namespace

void MainWindow::exportMedium(qint32 mediaId) {
    if (mediaId == 0) {
        showNotice(QStringLiteral("Please select at least one drive!"), 10, MessageType::Warning);
        return;
    }
    m_jobs->post(
        QString(),
        [mediaId](QuorvaneApp::JobContext& job) {
            const Media media = job.main().get_Media(QString(), QString(), mediaId, false);
            return MediumCsv{media.Label,
                             QuorvaneApp::filesCsv(QuorvaneApp::mediaFiles(job.main(), media))};
        },
        this,
        [this](const QuorvaneApp::JobResult<MediumCsv>& r) {
            if (r.stopped)
                return;
            if (r.failed())
                tellJobFailure(QStringLiteral("The medium could not be exported"), r.error);
            else
                saveExport(r.value.label, r.value.csv);
        });
}

void MainWindow::saveExport(const QString& label, const QString& csv) {
    QString suggested = label.trimmed();
    suggested.replace(QLatin1Char('/'), QLatin1Char('_'));
    const std::optional<QString> path = m_asker->askSaveFile(
        this, QStringLiteral("Export"),
        QDir::home().filePath((suggested.isEmpty() ? QStringLiteral("medium") : suggested) +
                              QStringLiteral(".csv")),
        QStringLiteral("CSV files (*.csv);;All files (*)"));
    if (!path)
        return;
    // Written whole or not at all: an earlier export of that name stays
    // until the new one is complete.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv.toUtf8()) < 0 || !file.commit()) {
        showNotice(QStringLiteral("Cannot write %1: %2").arg(*path, file.errorString()), 10,
                   MessageType::Warning);
        return;
    }
    showNotice(QStringLiteral("%1 exported to %2").arg(label, *path), 5, MessageType::Normal);
}

void MainWindow::setReportViewer(ReportViewer viewer) {
    m_reportViewer = std::move(viewer);
}

void MainWindow::printMedium(qint32 mediaId) {
    if (mediaId == 0) {
        showNotice(QStringLiteral("Please select at least one drive!"), 10, MessageType::Warning);
        return;
    }
    // Each request is printed (none replaces another).
    m_jobs->post(
        QString(),
        [mediaId](QuorvaneApp::JobContext& job) { return loadMediumFileList(job.main(), mediaId); },
        this,
        [this](const QuorvaneApp::JobResult<MediumFileList>& r) {
            if (r.stopped)
                return;
            if (r.failed()) {
                tellJobFailure(QStringLiteral("The medium could not be printed"), r.error);
                return;
            }
            const ReportFiles report(r.value);
            if (m_reportViewer)
                m_reportViewer(report);
            else
                report.showPreview(this);
        });
}

void MainWindow::renameMedium(qint32 mediaId) {
    // The label the bar shows is the stored one: the bar is read again
    // whenever a label changes.
    const QString old = m_mediaBar->labelOf(mediaId);
    if (mediaId <= 0)
        return;
    if (old.isNull()) {
        showNotice(QStringLiteral("This medium is not in the media bar: Refresh (F5) shows "
                                  "the media catalogued now."),
                   10, MessageType::Warning);
        return;
    }
    const std::optional<QString> answer = m_asker->askText(
        this, QStringLiteral("Media label change"), QStringLiteral("Type new label"), old);
    if (!answer)
        return;
    const QString label = answer->trimmed();
    if (label.isEmpty() || label == old.trimmed())
        return;
    // By key: a medium without a serial number keeps its row as well.
    m_jobs->post(
        QString(),
        [mediaId, label](QuorvaneApp::JobContext& job) {
            return job.main().rename_Media(mediaId, label);
        },
        this,
        [this, mediaId, label](const QuorvaneApp::JobResult<bool>& r) {
            if (r.failed() || !r.value) {
                showNotice(QStringLiteral("The label could not be changed; the catalogue "
                                          "keeps \"%1\".")
                               .arg(m_mediaBar->labelOf(mediaId)),
                           10, MessageType::Warning);
                return;
            }
            m_mediaBar->Bar_ChangeLabelSub(mediaId, label);
            mediumChanged(mediaId);
        });
}

void MainWindow::mediumChanged(qint32 mediaId) {
    // The tree's root and its keys, the tab's caption and the rows' Media
    // column all carry the label: the medium shown is read again, in the
    // folder the user was in (which renames its item too).
    if (mediaId != 0 && m_current.id == mediaId)
        rereadView();
    else
        Bar_ChangeLabelSub(mediaId);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_exiting) {
        event->accept();
        return;
    }
    // The frame's close asks first; Yes runs the exit sequence, which ends
    // the program (the window closes with it).
    showNotice(QStringLiteral("Quorvane is going to be closed :-("), 10, MessageType::Normal);
    if (m_asker->askYesNo(this, QStringLiteral("Request to leave Quorvane"),
                          QStringLiteral("Do you really want to exit from Quorvane?"))) {
        finishExit();
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::exitSequence() {
    if (m_exiting)
        return;
    finishExit();
    close();
}

void MainWindow::finishExit() {
    m_exiting = true;
    ReportGrid::saveAllLayouts(this);
    rememberShownMedium();
    if (m_state.saveSettings)
        m_state.saveSettings(m_state.settings);
    emit exitRequested();
}

} // namespace QuorvaneGui
