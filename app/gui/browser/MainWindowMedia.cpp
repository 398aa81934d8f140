// The main window's work on media: the task items, the medium's context
// menu, renaming a medium, and leaving the program.

#include "MainWindow.h"

#include "AboutWindow.h"
#include "Asker.h"
#include "FolderTree.h"
#include "MediaBar.h"
#include "Notices.h"
#include "StatusPanel.h"

#include "FileExport.h"
#include "PresenceMonitor.h"

#include "catalogue/Main.h"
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
    // The last menu of this kind goes when the next one is made, not when it
    // closes: an action it triggers may let events run (the catalogue does
    // while it queries), which would delete the menu while QMenu still uses it.
    delete findChild<QMenu*>(QStringLiteral("menu_popup"), Qt::FindDirectChildrenOnly);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("menu_popup"));
    // The label of the media the window follows: no statement on this thread.
    const QuorvaneSDK::MediumLocation* medium = m_presence->medium(mediaId);
    const QString label = medium ? medium->Label : QString::number(mediaId);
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

void MainWindow::exportMedium(qint32 mediaId) {
    if (mediaId == 0) {
        showNotice(QStringLiteral("Please select at least one drive!"), 10, MessageType::Warning);
        return;
    }
    QString csv;
    QuorvaneSDK::Media media;
    try {
        media = main().get_Media(QString(), QString(), mediaId, false);
        csv = QuorvaneApp::filesCsv(QuorvaneApp::mediaFiles(main(), media));
    } catch (const std::exception&) {
        return; // the database layer has shown its error
    }
    QString suggested = media.Label.trimmed();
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
    showNotice(QStringLiteral("%1 exported to %2").arg(media.Label, *path), 5, MessageType::Normal);
}

void MainWindow::setReportViewer(ReportViewer viewer) {
    m_reportViewer = std::move(viewer);
}

void MainWindow::printMedium(qint32 mediaId) {
    if (mediaId == 0) {
        showNotice(QStringLiteral("Please select at least one drive!"), 10, MessageType::Warning);
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    MediumFileList rows;
    try {
        rows = loadMediumFileList(main(), mediaId);
    } catch (const std::exception&) {
        // The catalogue has reported the error: nothing to print.
        QGuiApplication::restoreOverrideCursor();
        return;
    }
    QGuiApplication::restoreOverrideCursor();
    const ReportFiles report(std::move(rows));
    if (m_reportViewer)
        m_reportViewer(report);
    else
        report.showPreview(this);
}

void MainWindow::renameMedium(qint32 mediaId) {
    try {
        const Media medium = main().get_Media(QString(), QString(), mediaId, true);
        if (medium.id == 0)
            return;
        const std::optional<QString> answer =
            m_asker->askText(this, QStringLiteral("Media label change"),
                             QStringLiteral("Type new label"), medium.Label);
        if (!answer)
            return;
        const QString label = answer->trimmed();
        if (label.isEmpty() || label == medium.Label.trimmed())
            return;
        // By key: a medium without a serial number keeps its row as well.
        if (!main().rename_Media(mediaId, label))
            return;
        m_mediaBar->Bar_ChangeLabelSub(mediaId);
        mediumChanged(mediaId);
    } catch (const std::exception&) {
        // The database layer has reported it.
    }
}

void MainWindow::mediumChanged(qint32 mediaId) {
    // The tree's root and its keys, the tab's caption and the rows' Media
    // column all carry the label: the medium shown is read again, in the
    // folder the user was in.
    if (mediaId != 0 && m_current.id == mediaId)
        rereadView();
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
