#pragma once
// One cataloguing run for any front end: the checks of the start path, the
// default label, the run's settings, the scan engine, the stop at the first
// fault of the catalogue's storage, and the outcome as a value.
//
// run() works on the calling thread. On a worker thread use the overload
// that takes connection settings: it opens a Database and Main of its own
// there. stop() may be called from any thread (and from a signal handler):
// the run ends at the next entry and what was written stays.
//
//     QuorvaneApp::ScanJob job(request);
//     job.setListener(&listener);               // progress, problems
//     std::thread worker([&] { outcome = job.run(QuorvaneSDK::ConnectionParameters::stored()); });
//     ... job.stop();                           // from the window's button
//     worker.join();

#include "Failure.h"
#include "PauseGate.h"
#include "foundation/ConnectionParameters.h"

#include "ChangeReport.h"
#include "catalogue/MediumScanStore.h"
#include "foundation/Records.h"

#include <QStringList>
#include <atomic>
#include <optional>

namespace QuorvaneSDK {
class Main;
}

namespace QuorvaneApp {

class CatalogueSession;

// Per-run choices that replace those of the settings record.
struct ScanOverrides {
    std::optional<bool> archives;      // ScanCompressedFiles
    std::optional<bool> words;         // CreateWordIndex
    std::optional<bool> textPreviews;  // ImportPreviewText
    std::optional<bool> imagePreviews; // ImportPreviewImage
    std::optional<bool> subFolders;    // ScanSubFolders
    std::optional<bool> onlyFolders;   // ScanOnlyFolders
};

// The settings a run follows: `base` (Quorvane.ini, or the program's record
// in memory) with the overrides applied.
QuorvaneSDK::SetUp runSettings(const QuorvaneSDK::SetUp& base, const ScanOverrides& overrides);

struct ScanRequest {
    QString path;               // the folder to catalogue (or an audio disc's device)
    QString label;              // new medium; empty: the volume's label or "[NoLabel_n]"
    QString group, description; // new medium
    qint32 updateId = 0;        // above 0: catalogue again into this medium
    bool cleanOnUpdate = false; // with updateId: remove what was catalogued first (else append)
    // With updateId: compare the tree with the stored rows and write only
    // what changed (cleanOnUpdate is not used); with dryRun only report it.
    bool byChanges = false;
    bool dryRun = false;
    // With byChanges: folders not modified since catalogued, with as many
    // entries, keep their files unseen (ScanEngine::setQuick).
    bool quick = false;
    bool readMp3Tags = true; // false: MP3 tags are not read
    // Content checksums of the files content analysis opens, read as each
    // is analysed; a run that opens no file leaves them to a ChecksumJob.
    bool checksums = false;
    // The medium's exclude rules for this run (stored with it); nullopt: an
    // update follows those stored with the medium, a new medium the global
    // rules alone.
    std::optional<QuorvaneSDK::MediumExcludes> excludes;
    // The global rules; nullopt: those of Quorvane.ini.
    std::optional<QStringList> globalExcludes;
    QuorvaneSDK::SetUp settings; // see runSettings()
};

// Numbers of a run so far. Sent to the listener on the run's thread.
struct ScanProgressInfo {
    qint32 files = 0;
    qint32 folders = 0;
    double bytes = 0; // sizes of the files catalogued
    qint32 archivedFiles = 0;
    QString currentFile;         // last file (shortened for display)
    QString currentArchivedFile; // last archive entry (shortened)
    qint64 elapsedMs = 0;
};

struct ScanOutcome {
    enum class Result {
        Done,          // the whole tree was catalogued
        Stopped,       // stop() ended it; what was written stays
        StorageFault,  // the catalogue took no more writes (fault says why)
        NoMedium,      // the medium could not be stored (reason says why)
        BadStart,      // the start path cannot be read (reason); nothing written
        UnknownMedium, // updateId names no medium; nothing written
        NoCatalogue,   // the catalogue could not be opened (failure)
    };
    Result result = Result::Done;
    QuorvaneSDK::Media media; // the medium written (id 0 when none)
    ScanProgressInfo counts;
    double seconds = 0, walkSeconds = 0, indexSeconds = 0;
    int problems = 0;     // entries passed over (unreadable folders, damaged archives)
    int errors = 0;       // errors the catalogue reported during the run
    QString fault;        // StorageFault: "the catalogue's disk is full (...)"
    QString reason;       // NoMedium, BadStart: one line
    Failure failure;      // NoCatalogue
    bool started = false; // false when stopped before the engine began
    bool stopped = false; // stop() was called (whatever else ended the run)
    // The medium's rules the run followed, and what the rules passed over
    // (an excluded folder counts once; what it holds is not looked at).
    QuorvaneSDK::MediumExcludes excludes;
    qint32 excludedFiles = 0, excludedFolders = 0;
    double excludedBytes = 0;
    // An update by changes: what it found, and whether it was applied
    // (false for a dry run, a refusal, or a stop before the report).
    std::optional<QuorvaneCataloguing::ChangeReport> changes;
    bool changesApplied = false;
    // Content checksums written during the run (ScanRequest::checksums).
    qint64 checksumFiles = 0, checksumBytes = 0;
};

class ScanJob {
public:
    // Told on the run's thread; a window posts it to its own thread.
    class Listener {
    public:
        virtual ~Listener() = default;
        // At most every progressInterval ms (every file with 0).
        virtual void progress(const ScanProgressInfo& info) { (void)info; }
        // An entry passed over, or a catalogue error (each text once, at most five).
        virtual void problem(const QString& text) { (void)text; }
        // An update by changes found these changes (nothing written yet);
        // true applies them. Not asked on a dry run.
        virtual bool confirmChanges(const QuorvaneCataloguing::ChangeReport& report) {
            (void)report;
            return true;
        }
    };

    explicit ScanJob(ScanRequest request);
    ~ScanJob();
    ScanJob(const ScanJob&) = delete;
    ScanJob& operator=(const ScanJob&) = delete;

    void setListener(Listener* listener) { m_listener = listener; }
    void setProgressInterval(int ms) { m_progressMs = ms; }
    const ScanRequest& request() const { return m_request; }

    // The run on this thread, with the session's catalogue.
    ScanOutcome run(CatalogueSession& session);
    // The run on this thread, with the catalogue of main (a worker's).
    ScanOutcome run(QuorvaneSDK::Main& main);
    // The run on this thread with a connection of its own (for a worker
    // thread): opens the catalogue with these settings, without upgrades.
    ScanOutcome run(const QuorvaneSDK::ConnectionParameters& settings);

    // Ends the run at its next entry. Thread-safe and async-signal-safe.
    void stop() { m_stop.store(true); }
    bool stopRequested() const { return m_stop.load(); }
    // Holds the run at its next entry (the walk waits on its thread) until
    // resume() or stop(): a question about the run ("stop it?") is answered
    // before it goes on. Thread-safe.
    void pause() { m_gate.close(); }
    void resume() { m_gate.open(); }
    bool paused() const { return m_gate.isClosed(); }

    // The start folder as an absolute path, or nullopt with *error set
    // ("cannot read PATH: reason") when it cannot be read.
    static std::optional<QString> readableStart(const QString& given, QString* error);
    // The volume's label of the path, or "[NoLabel_n]" (n random, 0 to 9999).
    static QString defaultLabel(const QString& path);
    // The label given, or "[NoLabel_n]" when it is blank: the one place
    // that names a medium without a label.
    static QString labelOrDefault(const QString& volumeLabel);

private:
    ScanRequest m_request;
    Listener* m_listener = nullptr;
    int m_progressMs = 100;
    std::atomic<bool> m_stop{false};
    static_assert(std::atomic<bool>::is_always_lock_free);
    PauseGate m_gate;
};

} // namespace QuorvaneApp
