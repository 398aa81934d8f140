#pragma once
// Reads the content checksums of a connected medium's catalogued files:
// those that have none yet, so a run that was stopped goes on where it
// stopped. A file is read only when it is still as catalogued (same size
// and modification time); one that changed, went away or cannot be read is
// told and passed over. Finished checksums are written every second in one
// transaction, so a stop (or a crash) loses at most the last second.
//
// run() works on the calling thread; stop() may be called from any thread
// and from a signal handler.

#include "catalogue/ChecksumStore.h"

#include <QString>
#include <atomic>

namespace QuorvaneSDK {
class Main;
}

namespace QuorvaneApp {

struct ChecksumProgress {
    qint64 files = 0, filesTotal = 0; // files of this run
    qint64 bytes = 0, bytesTotal = 0; // bytes of this run
    double bytesPerSecond = 0;        // 0 while unknown
    double secondsLeft = -1;          // -1 while unknown
    QString currentFile;              // its path
};

struct ChecksumOutcome {
    enum class Result {
        Done,         // every file that could be read has its checksum
        Stopped,      // stop() ended it; what was read is written
        NotConnected, // the medium is not connected (message says which)
        Failed,       // the catalogue could not be read or written (message)
    };
    Result result = Result::Done;
    QString message;
    ChecksumProgress last; // the numbers at the end (files looked at)
    qint64 filesRead = 0;  // files whose checksum was read (passed over ones left out)
    qint64 bytesRead = 0;  // their bytes
    qint64 passedOver = 0; // files changed, missing or unreadable
    double seconds = 0;
    QuorvaneSDK::ChecksumCounts counts; // the medium's, after the run
};

class ChecksumJob {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void progress(const ChecksumProgress& info) { (void)info; }
        // A file passed over: "path: why".
        virtual void problem(const QString& text) { (void)text; }
    };

    ChecksumJob(QuorvaneSDK::Main& main, qint32 IDMedia) : m_main(main), m_media(IDMedia) {}

    void setListener(Listener* listener) { m_listener = listener; }
    // Progress at most this often (every file with 0).
    void setProgressInterval(int ms) { m_progressMs = ms; }
    // Stops after this many files were read (tests of a stopped run).
    void setFileLimit(qint64 files) { m_fileLimit = files; }

    ChecksumOutcome run();
    void stop() { m_stop.store(true); }

private:
    QuorvaneSDK::Main& m_main;
    qint32 m_media;
    Listener* m_listener = nullptr;
    int m_progressMs = 250;
    qint64 m_fileLimit = -1;
    std::atomic<bool> m_stop{false};
    static_assert(std::atomic<bool>::is_always_lock_free);
};

} // namespace QuorvaneApp
