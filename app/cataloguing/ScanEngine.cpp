#include "ScanEngine.h"

#include "ContentPrefetch.h"
#include "MainContentStores.h"
#include "ScanBatch.h"
#include "ScanChecksums.h"
#include "ScanIdentity.h"
#include "ScanText.h"
#include "WorkFolder.h"

#include "DescriptionCache.h"
#include "NX_DiskFileInfo_.h"
#include "catalogue/Main.h"
#include "catalogue/MediumIdentityStore.h"
#include "devices/CdIdentifier.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTime>

namespace QuorvaneCataloguing {

using namespace QuorvaneSDK;

namespace {
const QString kNoSerial = QStringLiteral("[noserialnumber]");
constexpr int kPopUpSecs = 10;
// Labels change faster than anyone reads them: they are put together at
// most this often (the counters go to the host with every file).
constexpr qint64 kLabelMs = 50;
} // namespace

ScanEngine::ScanEngine(Main& main, ScanHost& host)
    : m_main(main), m_host(host), m_mainStores(std::make_unique<MainContentStores>(main)) {
    m_stores = m_mainStores.get();
    m_volumeInfo = [](const QString& path) {
        return NX_DiskFileInfo::NX_DiskFileInfo_().GetUnityInfo(path);
    };
    m_volumePlace = [](const QString& path) {
        NX_DiskFileInfo::LinuxVolumeSystem system;
        return NX_DiskFileInfo::volumePlace(path, system);
    };
}

ScanEngine::~ScanEngine() = default;

void ScanEngine::setInfo(const QString& DriveLabel, const QString& DriveGroup,
                         const QString& DriveDescription, const QString& PathToStart,
                         bool UpdateToMedia, qint32 UpdateToMediaID) {
    m_driveLabel = DriveLabel;
    m_driveGroup = DriveGroup;
    m_driveDescription = DriveDescription;
    m_pathToStart = PathToStart;
    m_updateToMedia = UpdateToMedia;
    m_updateToMediaId = UpdateToMediaID;
}

void ScanEngine::ResetCounters() {
    m_fileCounter = 0;
    m_archivedCounter = 0;
    m_folderCounter = 0;
    m_runClock.start();
    m_labelClock.invalidate();
    m_fileLabelStale = m_archivedLabelStale = false;
    m_progress = ScanProgress{};
}

void ScanEngine::set_ScanningInProcess(bool value) {
    if (m_scanning == value)
        return;
    m_scanning = value;
    m_host.scanningChanged(value);
}

double ScanEngine::FileSizeWFD(quint32 plngFileSizeHigh, quint32 plngFileSizeLow) {
    return double(plngFileSizeHigh) * 4294967296.0 + double(plngFileSizeLow);
}

void ScanEngine::NewFileScanned(const QString& NewFile) {
    fileScanned(QString(), NewFile);
}

void ScanEngine::fileScanned(const QString& folder, const QString& name, double size) {
    m_progress.files = ++m_fileCounter;
    m_progress.folders = m_folderCounter;
    m_progress.bytes += size;
    m_progress.elapsedMs = m_runClock.elapsed();
    m_pendingFolder = folder;
    m_pendingName = name;
    m_fileLabelStale = true;
    if (labelsDue())
        refreshLabels();
    m_host.progress(m_progress);
}

void ScanEngine::NewFileArchivedScanned(const QString& NewFile) {
    m_progress.archivedFiles = ++m_archivedCounter;
    m_progress.elapsedMs = m_runClock.elapsed();
    m_pendingArchived = NewFile;
    m_archivedLabelStale = true;
    if (labelsDue())
        refreshLabels();
    m_host.progress(m_progress);
}

bool ScanEngine::labelsDue() const {
    return !m_labelClock.isValid() || m_labelClock.elapsed() >= kLabelMs;
}

void ScanEngine::refreshLabels() {
    if (m_fileLabelStale) {
        m_progress.LabelProgress = shortenedFilePath(m_pendingFolder + m_pendingName);
        m_progress.Label_FileCounter =
            QStringLiteral("Count of processed files: ") + QString::number(m_fileCounter);
        m_fileLabelStale = false;
    }
    if (m_archivedLabelStale) {
        m_progress.LabelArchivedProgress = shortenedArchivedName(m_pendingArchived);
        m_progress.Label_FileArchivedCounter =
            QStringLiteral("Count of archived processed files: ") +
            QString::number(m_archivedCounter);
        m_archivedLabelStale = false;
    }
    m_progress.Label_TimeElapsed = QStringLiteral("Elapsed ") +
                                   QString::number(m_runClock.elapsed() / 1000) +
                                   QStringLiteral(" seconds");
    m_labelClock.start();
}

// The labels of the last file and entry, when they were not shown yet.
void ScanEngine::finalProgress() {
    if (!m_fileLabelStale && !m_archivedLabelStale)
        return;
    refreshLabels();
    m_host.progress(m_progress);
}

void ScanEngine::showErrorPopUp(const QString& text) {
    m_host.showPopUp(text, kPopUpSecs, MessageType::Error);
}

void ScanEngine::wroteRows(int rows) {
    if (m_batch)
        m_batch->wrote(rows);
}

void ScanEngine::AddFiles() {
    set_ScanningInProcess(true);
    ResetCounters();
    m_adding = true;
    m_media = Media{};
    m_audioCd = false;
    m_freshMedium = false;
    m_walkMs = m_indexMs = 0;
    m_excludedFiles = m_excludedFolders = 0;
    m_excludedBytes = 0;
    m_report = ChangeReport{};
    m_changesApplied = false;
    m_walkCutShort = false;

    // Drive information: what cannot be read stays empty.
    const NX_DiskFileInfo::MediaInfo info = m_volumeInfo(m_pathToStart);
    m_mountPoint = info.DriveLetter;
    m_media.Letter = info.DriveLetter;
    m_media.Label = info.UnityLabel;
    m_media.SerialNumber = info.UnitySerialNumber;
    m_media.IsNetworkDrive = info.UnityIsNetwork;
    m_media.Space_Capacity = info.UnitySize;
    m_media.Space_Used = info.UnityUsedSpace;
    m_media.Space_Free = info.UnityFreeSpace;
    m_media.Type = mediaTypeOfVolume(info.UnityType);
    m_media.PartitionType = info.UnityPartitionType;

    m_media.Group = m_driveGroup;
    m_media.Description = m_driveDescription;
    if (!m_driveLabel.isEmpty())
        m_media.Label = m_driveLabel;

    // An audio disc is only reachable through its device.
    QString cdId;
    if (m_pathToStart.startsWith(QLatin1String("/dev/"))) {
        LinuxCdDriveAccess linuxDrives;
        CdDriveAccess& access = m_cdAccess ? *m_cdAccess : linuxDrives;
        cdId = m_main.get_CDDBID(m_pathToStart, access);
        if (cdId == QLatin1String(CCd::kUnavailable))
            cdId.clear();
    }

    try {
        if (!settleMedium(cdId))
            return;
    } catch (const CatalogueError&) {
        m_host.showPopUp(QStringLiteral("No media found!"), kPopUpSecs, MessageType::Warning);
        return;
    }

    ResetCounters();
    QElapsedTimer phase;
    phase.start();
    const bool byChanges = m_updateToMedia && m_byChanges && !m_audioCd;
    if (byChanges) {
        updateByChanges();
    } else {
        // An audio disc has no files to compare: its tracks are written again.
        if (m_updateToMedia && m_byChanges)
            m_main.set_Media(m_media);
        if (!m_audioCd)
            recordIdentity();
        settleExcludes(true);
        markIncomplete();
        walkStart();
    }
    finalProgress();
    m_walkMs = phase.restart();
    if (m_adding && !stopAsked() && !m_walkCutShort && (!byChanges || m_changesApplied))
        MediumScanStore(m_main.database()).setIncomplete(m_media.id, false);
    // Once per run rather than per row: searches stay right without it (new
    // rows are scanned directly), only slower until the index catches up.
    m_main.refresh_SearchIndex();
    m_indexMs = phase.elapsed();

    m_host.finished(m_media.id, QStringLiteral("Finish at ") +
                                    QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    set_ScanningInProcess(false);
}

bool ScanEngine::settleMedium(const QString& cdId) {
    if (!cdId.isEmpty()) {
        m_media.SerialNumber = cdId;
        m_media.Type = MediaType::AudioCD;
        m_audioCd = true;
    } else if (m_media.SerialNumber.isEmpty()) {
        m_media.SerialNumber = kNoSerial;
    }

    if (m_updateToMedia) {
        if (!settleUpdatedMedium())
            return false;
    } else {
        settleNewMedium();
    }
    if (m_media.id == 0) {
        m_host.showPopUp(QStringLiteral("No media found!"), kPopUpSecs, MessageType::Warning);
        return false;
    }
    return true;
}

bool ScanEngine::settleUpdatedMedium() {
    m_media = m_main.get_Media(QString(), QString(), m_updateToMediaId, false);
    if (m_media.id == 0 || !m_main.exists_Media(m_media)) {
        m_host.showPopUp(QStringLiteral("Please select a catalog before updating"), kPopUpSecs,
                         MessageType::Warning);
        set_ScanningInProcess(false);
        m_media = Media{};
        return false;
    }
    // By changes: nothing is written before the host saw what changed.
    if (m_byChanges)
        return true;
    const bool clean = m_host.askYesNo(
        QStringLiteral("The unity ") + m_media.Label +
        QStringLiteral(" is already archived: do you want to clean previous archived info (Yes) "
                       "or just apppend newer (No)?"));
    if (clean) {
        // By the medium's own key: the serial number may be shared
        // ("[noserialnumber]") and would name another medium.
        m_freshMedium = m_main.delete_AllFiles(m_media.id);
    }
    // The stored row keeps its key and code.
    m_main.set_Media(m_media);
    return true;
}

void ScanEngine::settleNewMedium() {
    const QString serial = m_media.SerialNumber;
    QRandomGenerator random(quint32(QDateTime::currentMSecsSinceEpoch()));
    // Every number may be taken: give up after many draws rather than loop.
    for (int attempt = 0; attempt < 100000 && m_main.exists_Media(m_media); ++attempt)
        m_media.SerialNumber =
            serial + QLatin1Char('[') + QString::number(random.bounded(10000)) + QLatin1Char(']');
    if (m_main.exists_Media(m_media))
        return;
    m_media.EAN13 = m_main.get_EAN13(Item::Media);
    if (!m_main.set_Media(m_media))
        return;
    m_media.id = storedMediumId();
    m_freshMedium = m_media.id != 0;
}

QString ScanEngine::startFolder() const {
    const QString start = QDir::cleanPath(QDir(m_pathToStart).absolutePath());
    const QString real = QDir(start).canonicalPath();
    return real.isEmpty() ? start : real;
}

// Every run, an update too: a medium catalogued before identities were
// kept gains one, and one that changed (a new label) is described anew.
void ScanEngine::recordIdentity() {
    const QString start = startFolder();
    // The folder names of the run start from the mount point when the start
    // lies below it (see catalogueFolderName), else from "/".
    QString root = QStringLiteral("/");
    if (!m_mountPoint.isEmpty() &&
        catalogueFolderName(m_mountPoint, start) != catalogueFolderName(QStringLiteral("/"), start))
        root = QDir::cleanPath(m_mountPoint);
    QuorvaneSDK::MediumIdentity identity = scanIdentity(
        m_volumePlace ? m_volumePlace(start) : NX_DiskFileInfo::VolumePlace(), root, start);
    identity.IDMedia = m_media.id;
    MediumIdentityStore store(m_main.database());
    if (!m_freshMedium)
        if (const std::optional<MediumIdentity> before = store.identity(m_media.id))
            identity = mergedIdentity(*before, identity);
    store.setIdentity(identity);
}

// The rules of the run: those given (stored with the medium), else for an
// update those stored with it; the global rules on top unless the medium's
// say otherwise.
void ScanEngine::settleExcludes(bool storeThem) {
    MediumScanStore store(m_main.database());
    m_excludes = m_givenExcludes.value_or(MediumExcludes{});
    if (m_givenExcludes || !m_updateToMedia) {
        if (storeThem)
            store.setExcludes(m_media.id, m_excludes);
    } else if (const std::optional<MediumExcludes> stored = store.excludes(m_media.id))
        m_excludes = *stored;
    m_rules = ExcludeRules();
    m_rules.setIgnoreCase(m_excludes.ignoreCase);
    if (m_excludes.globalExcludes)
        m_rules.add(m_globalExcludes);
    m_rules.add(m_excludes.rules);
}

// Until the run ends, whatever stops it (a stop, a fault, the program
// killed) leaves the medium marked as not completely catalogued.
void ScanEngine::markIncomplete() {
    MediumScanStore(m_main.database()).setIncomplete(m_media.id, true);
}

qint32 ScanEngine::storedMediumId() {
    // By the code this run gave the row: two runs that found the same
    // identity free at the same time each store a row with it, and each must
    // write into its own.
    const qint32 byCode = m_main.mediumIdWithCode(m_media.EAN13);
    if (byCode > 0)
        return byCode;
    // Found by the identity exists_Media tested: the serial number, or the
    // label for a medium without one (many media share "[noserialnumber]").
    if (m_media.SerialNumber == kNoSerial)
        return m_main.get_Media(QString(), m_media.Label, 0, false).id;
    return m_main.get_Media(m_media.SerialNumber, QString(), 0, false).id;
}

} // namespace QuorvaneCataloguing
