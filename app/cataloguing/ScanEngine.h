#pragma once
// One cataloguing run without a window: identifies the medium, stores its
// row, walks the folder tree below the start path writing one virtual row
// per folder and one row per file, and hands every file to the content
// dispatch. The host answers questions, shows pop-ups and gets progress;
// a stop (set_AddingProcess(false)) is honoured at the next entry.

#include "ChangeReport.h"
#include "ContentDispatch.h"
#include "ExcludeRules.h"
#include "ScanHost.h"
#include "TreeReader.h"

#include "MediaInfo.h"
#include "VolumePlace.h"
#include "catalogue/MediumScanStore.h"
#include "foundation/Records.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QHash>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace QuorvaneSDK {
class Main;
class CdDriveAccess;
struct StoredEntry;
} // namespace QuorvaneSDK

namespace QuorvaneCataloguing {

class ContentPrefetch;
class DescriptionCache;
class MainContentStores;
class ScanBatch;
class ScanChecksums;
class WorkFolder;

class ScanEngine : private DispatchOwner {
public:
    using VolumeInfoSource = std::function<NX_DiskFileInfo::MediaInfo(const QString& path)>;
    using VolumePlaceSource = std::function<NX_DiskFileInfo::VolumePlace(const QString& path)>;

    ScanEngine(QuorvaneSDK::Main& main, ScanHost& host);
    ~ScanEngine() override;

    // The in-memory settings the run follows (walk switches, content analysis).
    void setSettings(const QuorvaneSDK::SetUp& settings) { m_settings = settings; }
    // Word index, previews and MP3 tags: by default those of the catalogue
    // API; none (nullptr): that analysis is skipped and plain files are not
    // read unless archives are listed.
    void setContentStores(ContentStores* stores) { m_stores = stores; }
    // Where drive information comes from (default: the volume control).
    void setVolumeInfoSource(VolumeInfoSource source) { m_volumeInfo = std::move(source); }
    // Where the identity the run records for its medium comes from (default:
    // the mount table and the volumes' own identification).
    void setVolumePlaceSource(VolumePlaceSource source) { m_volumePlace = std::move(source); }
    // Where optical drives are read (default: the Linux drives).
    void setCdDriveAccess(QuorvaneSDK::CdDriveAccess* access) { m_cdAccess = access; }
    // MP3 tags are read whatever the settings say, unless a run turns them
    // off here (the command line's --no-mp3). With every kind of content
    // analysis off no file is opened.
    void setReadMp3Tags(bool read) { m_readMp3Tags = read; }
    // A flag another thread may set to end the run; it is tested at every
    // entry, as set_AddingProcess(false) is.
    void setStopFlag(const std::atomic<bool>* flag) { m_stopFlag = flag; }
    // The global exclude rules (Quorvane.ini's, or the defaults).
    void setGlobalExcludes(const QStringList& rules) { m_globalExcludes = rules; }
    // The medium's own rules given for this run; they are stored with it.
    // Not given: an update follows the rules stored with the medium, a new
    // medium the global rules alone.
    void setMediumExcludes(std::optional<QuorvaneSDK::MediumExcludes> excludes) {
        m_givenExcludes = std::move(excludes);
    }
    // An update (UpdateToMedia) by changes: the tree is walked and compared
    // with the stored rows, the host sees the report (confirmChanges), and
    // only what changed is written; no question about cleaning is asked.
    void setUpdateByChanges(bool byChanges) { m_byChanges = byChanges; }
    // With it an update by changes takes the files of a folder as unchanged,
    // without looking at them, when the folder was not modified since its
    // row was written and holds as many entries as are stored for it. A
    // file rewritten in place does not touch its folder: quick misses it.
    void setQuick(bool quick) { m_quick = quick; }
    // Content checksums of the files the run opens for content analysis,
    // read right after it (see ScanChecksums); a run that opens no file
    // reads none.
    void setChecksums(bool read) { m_readChecksums = read; }
    // The checksums this run wrote, and the bytes they cover.
    qint64 checksumFiles() const;
    qint64 checksumBytes() const;

    void setInfo(const QString& DriveLabel, const QString& DriveGroup,
                 const QString& DriveDescription, const QString& PathToStart,
                 bool UpdateToMedia = false, qint32 UpdateToMediaID = 0);
    // The whole run; returns when it ends.
    void AddFiles();

    void ResetCounters();
    void set_ScanningInProcess(bool value);
    bool ScanningInProcess() const { return m_scanning; }
    void set_AddingProcess(bool NewValue) { m_adding = NewValue; }
    bool AddingProcess() const { return m_adding; }
    void NewFileScanned(const QString& NewFile);
    void NewFileArchivedScanned(const QString& NewFile) override;
    static double FileSizeWFD(quint32 plngFileSizeHigh, quint32 plngFileSizeLow);

    // After a run: the medium written (id 0 when none) and the counters.
    const QuorvaneSDK::Media& media() const { return m_media; }
    qint32 filesScanned() const { return m_fileCounter; }
    qint32 archivedFilesScanned() const { return m_archivedCounter; }
    // Folders entered (each has its virtual row), the start folder included.
    qint32 foldersScanned() const { return m_folderCounter; }
    int batchCommits() const { return m_batchCommits; }
    // The medium's rules the run followed, and what they passed over: files
    // and folders met (a folder is not entered, so what it holds is not
    // counted) and the files' sizes.
    const QuorvaneSDK::MediumExcludes& mediumExcludes() const { return m_excludes; }
    // An update by changes: what it found, and whether the host let it apply.
    const ChangeReport& changeReport() const { return m_report; }
    bool changesApplied() const { return m_changesApplied; }
    qint32 excludedFiles() const { return m_excludedFiles; }
    qint32 excludedFolders() const { return m_excludedFolders; }
    double excludedBytes() const { return m_excludedBytes; }
    // Milliseconds of the walk (rows written and committed) and of bringing
    // the name index up to date after it.
    qint64 walkMs() const { return m_walkMs; }
    qint64 indexMs() const { return m_indexMs; }

private:
    bool isScanning() const override { return m_scanning && !stopAsked(); }
    bool stopAsked() const { return m_stopFlag && m_stopFlag->load(std::memory_order_relaxed); }
    void showErrorPopUp(const QString& text) override;
    void wroteRows(int rows) override;

    bool settleMedium(const QString& cdId);
    bool settleUpdatedMedium();
    void settleNewMedium();
    qint32 storedMediumId();
    QString startFolder() const;
    void recordIdentity();
    void settleExcludes(bool store);
    void markIncomplete();
    struct ChangePlan;
    struct QuickFolders;
    static QuickFolders quickFolders(const QList<QuorvaneSDK::StoredEntry>& stored);
    static std::function<bool(const QByteArray&, qint64, qint64)>
    quickTest(const QuickFolders& quick, const QString& startCataloguePath);
    void updateByChanges();
    bool planChanges(ChangePlan& plan);
    void reportChanges(const ChangePlan& plan);
    void applyChanges(const ChangePlan& plan);
    void applyProgress(const QString& folder, const QString& name);
    void openRun();
    void closeRun();
    QString startCataloguePath() const;
    void excludedEntry(const TreeItem& item);
    void walkStart();
    // A sub-folder is opened through its parent's descriptor by its name;
    // the start folder (no parent: -1) by its path.
    // A folder of the walk: its path as bytes and as shown (both ending in
    // "/" once entered), its catalogue path before and after cleaning (the
    // whole name is cleaned, so blanks inside it stay) and whether its old
    // rows were removed in this run (no per-file delete is needed then).
    struct WalkFolder {
        QByteArray raw;
        QString shown;
        QString cataloguePath;
        QString catalogueName;
        bool cleared = false;
    };
    void walkTree(const QString& start, const QString& startCataloguePath);
    static WalkFolder folderOf(const std::vector<WalkFolder>& path, const TreeItem& item,
                               const QString& start, const QString& startCataloguePath);
    void enterFolder(WalkFolder& folder, int openError);
    void processFile(const WalkFolder& folder, const TreeItem& item);
    // Analyses the first `count` files whose rows were written and whose
    // content waits (all of them by default).
    void analysePending(size_t count = SIZE_MAX);
    // Offers the waiting files from `from` on to the content read ahead, as
    // far as it takes them.
    void offerPending(size_t from);
    // Whether some content analysis wants the files opened.
    bool readsFiles() const;
    bool analysed(const TreeItem& item) const;
    const QuorvaneSDK::FileQuorvane& buildRow(const WalkFolder& folder, const TreeItem& item,
                                              const QString& name);
    void analyseFile(const WalkFolder& folder, const TreeItem& item, const QString& name,
                     qint32 fileId = 0);
    void analyse(const QByteArray& rawPath, const QString& name, const TreeItem& item,
                 qint32 fileId = 0);
    void catalogueAudioTracks();
    void writeVirtualRow(const QString& shownPath, const QString& catalogueName,
                         bool deleteOld = true);
    // Progress of one file; its path is put together only when the labels
    // are due.
    void fileScanned(const QString& folder, const QString& name, double size = 0);
    // The labels are refreshed at most every kLabelMs (and at the end); the
    // counters go to the host with every file.
    bool labelsDue() const;
    void refreshLabels();
    void finalProgress();

    QuorvaneSDK::Main& m_main;
    ScanHost& m_host;
    QuorvaneSDK::SetUp m_settings;
    std::unique_ptr<MainContentStores> m_mainStores;
    ContentStores* m_stores = nullptr;
    VolumeInfoSource m_volumeInfo;
    VolumePlaceSource m_volumePlace;
    QuorvaneSDK::CdDriveAccess* m_cdAccess = nullptr;

    QString m_driveLabel, m_driveGroup, m_driveDescription, m_pathToStart;
    bool m_updateToMedia = false;
    qint32 m_updateToMediaId = 0;

    bool m_scanning = false;
    bool m_adding = false;
    qint32 m_fileCounter = 0;
    qint32 m_archivedCounter = 0;
    qint32 m_folderCounter = 0;
    QElapsedTimer m_runClock;   // since ResetCounters: the elapsed seconds
    QElapsedTimer m_labelClock; // since the labels were last refreshed
    QString m_pendingFolder, m_pendingName, m_pendingArchived;
    bool m_fileLabelStale = false, m_archivedLabelStale = false;
    ScanProgress m_progress;
    qint64 m_walkMs = 0, m_indexMs = 0;
    bool m_readMp3Tags = true;
    const std::atomic<bool>* m_stopFlag = nullptr;
    QStringList m_globalExcludes;
    std::optional<QuorvaneSDK::MediumExcludes> m_givenExcludes;
    QuorvaneSDK::MediumExcludes m_excludes;
    ExcludeRules m_rules;
    bool m_byChanges = false;
    bool m_quick = false;
    bool m_readChecksums = false;
    std::unique_ptr<ScanChecksums> m_checksums;
    bool m_changesApplied = false;
    bool m_walkCutShort = false; // the tree's listing ended early by a fault
    ChangeReport m_report;
    qint32 m_excludedFiles = 0, m_excludedFolders = 0;
    double m_excludedBytes = 0;
    bool m_readFiles = true;         // some content analysis wants the files opened
    QuorvaneSDK::FileQuorvane m_row; // reused for every file
    // Files of the walk whose rows are written and whose content waits.
    struct PendingFile {
        WalkFolder folder;
        TreeItem item;
        QString name;
        qint32 id = 0;
    };
    // Files analysed together, their word links written at the end. Two
    // groups wait at most: the older one is analysed and its links written
    // while the content workers read the files of the newer one. Few enough
    // that a stop waits for little: the files waiting are analysed.
    static constexpr size_t kPendingGroup = 64;
    std::vector<PendingFile> m_pending;
    size_t m_offered = 0; // m_pending[0, m_offered) were offered to m_prefetch

    QuorvaneSDK::Media m_media;
    QString m_mountPoint;
    bool m_freshMedium = false; // nothing of it is catalogued: deletes are skipped
    bool m_audioCd = false;
    int m_batchCommits = 0;
    // Catalogue names entered in this run, and whether their rows were
    // cleared: two folders whose names clean to the same text share them,
    // and the second must not clear what the first just wrote.
    QHash<QString, bool> m_enteredFolders;
    std::unique_ptr<DescriptionCache> m_descriptions;
    std::unique_ptr<WorkFolder> m_work;
    std::unique_ptr<ScanBatch> m_batch;
    std::unique_ptr<ContentDispatch> m_dispatch;
    std::unique_ptr<ContentPrefetch> m_prefetch; // words and thumbnails made ahead, if any
};

} // namespace QuorvaneCataloguing
