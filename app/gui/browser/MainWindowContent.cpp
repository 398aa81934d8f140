// The main window's windows over file contents: duplicates across media,
// and a medium's checksums, verification and comparison. Their reads and
// jobs run on the catalogue worker; what they show is read there.

#include "MainWindow.h"

#include "Asker.h"
#include "Notices.h"

#include "CatalogueWorker.h"
#include "PresenceMonitor.h"
#include "duplicates/ContentReports.h"
#include "duplicates/DuplicatesWindow.h"

#include <QDir>
#include <QMenu>

#include <algorithm>

namespace QuorvaneGui {

using QuorvaneSDK::MessageType;

namespace {

// Returns the label the presence monitor holds for the medium, or the id as text when the monitor
// does not know it (medium 42 gives "42"), so a window title is made without a catalogue read.
QString labelOf(const QuorvaneApp::PresenceMonitor& presence, qint32 mediaId) {
    const QuorvaneSDK::MediumLocation* medium = presence.medium(mediaId);
    return medium ? medium->Label : QString::number(mediaId);
}

} // namespace

// True only when the presence monitor has a place for the medium and that place is marked
// Connected; an id with no place counts as not connected.
bool MainWindow::isConnected(qint32 mediaId) const {
    const QuorvaneApp::MediumPlace* place = m_presence->place(mediaId);
    return place && place->Connected;
}

// The window gets its connectedness test and the placesChanged link before it loads, so what it
// shows follows media being plugged in or removed; a chosen file opens in this window's browser.
DuplicatesWindow* MainWindow::openDuplicates() {
    auto* window = new DuplicatesWindow(worker(), this);
    window->setConnectedTest([this](qint32 id) { return isConnected(id); });
    connect(m_presence, &QuorvaneApp::PresenceMonitor::placesChanged, window,
            &DuplicatesWindow::connectionsChanged);
    connect(window, &DuplicatesWindow::fileChosen, this,
            [this](qint32 media, const QString& folder, qint32 id) {
                showInBrowser(media, folder, id);
            });
    window->show();
    window->load();
    return window;
}

// Sends a report row's activation to the browser; the row's tag must be a three-item list of
// medium, folder and file id, and any other tag is ignored.
JobReportWindow* MainWindow::followed(JobReportWindow* window) {
    connect(window, &JobReportWindow::rowActivated, this, [this](const QVariant& tag) {
        const QVariantList file = tag.toList();
        if (file.size() == 3)
            showInBrowser(file[0].toInt(), file[1].toString(), file[2].toInt());
    });
    return window;
}

JobReportWindow* MainWindow::computeChecksums(qint32 mediaId) {
    // Id 0 means no medium is chosen: no window opens and null is returned.
    if (mediaId == 0)
        return nullptr;
    return followed(openChecksumWindow(worker(), mediaId, labelOf(*m_presence, mediaId), this));
}

JobReportWindow* MainWindow::verifyMedium(qint32 mediaId) {
    if (mediaId == 0)
        return nullptr;
    const QString label = labelOf(*m_presence, mediaId);
    // Verifying reads the medium itself, so a medium that is not connected gets a ten-second
    // warning and no window.
    if (!isConnected(mediaId)) {
        showNotice(QStringLiteral("Connect %1 to verify it.").arg(label), 10, MessageType::Warning);
        return nullptr;
    }
    return followed(openVerifyWindow(worker(), mediaId, label, this));
}

JobReportWindow* MainWindow::compareMedium(qint32 mediaId, qint32 other) {
    if (mediaId == 0)
        return nullptr;
    QString folder;
    // Other 0 means a folder on disk, asked for from the home folder; a cancelled choice opens
    // nothing. Against another medium the folder stays empty.
    if (other == 0) {
        const std::optional<QString> chosen = m_asker->askFolder(
            this, QStringLiteral("Compare %1 with the folder").arg(labelOf(*m_presence, mediaId)),
            QDir::homePath());
        if (!chosen)
            return nullptr;
        folder = *chosen;
    }
    return followed(
        openCompareWindow(worker(), mediaId, labelOf(*m_presence, mediaId), other, folder, this));
}

void MainWindow::addContentMenu(QMenu* menu, qint32 mediaId, const QString& label) {
    menu->addAction(QStringLiteral("Compute checksums of ") + label, this,
                    [this, mediaId] { computeChecksums(mediaId); })
        ->setObjectName(QStringLiteral("action_Checksums"));
    QAction* verify = menu->addAction(QStringLiteral("Verify ") + label, this,
                                      [this, mediaId] { verifyMedium(mediaId); });
    verify->setObjectName(QStringLiteral("action_Verify"));
    // Enabled only while the medium is connected, and the tooltip says why when it is not.
    verify->setEnabled(isConnected(mediaId));
    if (!verify->isEnabled())
        verify->setToolTip(QStringLiteral("Connect the medium to verify it"));
    QMenu* compare = menu->addMenu(QStringLiteral("Compare %1 with").arg(label));
    compare->setObjectName(QStringLiteral("menu_Compare"));
    QList<QuorvaneSDK::MediumLocation> others = m_presence->media();
    // Case-insensitive by label, so "alpha" comes before "Beta"; the medium itself is left out of
    // the list below.
    std::sort(others.begin(), others.end(), [](const auto& a, const auto& b) {
        return a.Label.compare(b.Label, Qt::CaseInsensitive) < 0;
    });
    for (const QuorvaneSDK::MediumLocation& other : others)
        if (other.IDMedia != mediaId)
            compare->addAction(other.Label, this,
                               [this, mediaId, id = other.IDMedia] { compareMedium(mediaId, id); });
    compare->addSeparator();
    compare
        ->addAction(QStringLiteral("A folder on disk..."), this,
                    [this, mediaId] { compareMedium(mediaId, 0); })
        ->setObjectName(QStringLiteral("action_CompareFolder"));
}

} // namespace QuorvaneGui
