#pragma once
// Verifies a connected medium against its catalogue: each catalogued file
// is OK, changed (other size or modification time), missing, or silently
// corrupted (same size and time, other content: its checksum is read again
// where one was stored); files on the medium that the catalogue does not
// hold are new. Nothing is written anywhere.
//
// run() works on the calling thread; stop() may be called from any thread
// and from a signal handler.

#include "ChecksumJob.h"

#include "catalogue/CopyRow.h"

#include <QStringList>

namespace QuorvaneApp {

struct VerifyFinding {
    enum class State { Changed, Corrupted, Missing, New, Unreadable };
    State state = State::Changed;
    QString path;             // on the medium now
    QuorvaneSDK::CopyRow row; // the catalogue's (New: what the medium shows)
    QString detail;           // what differs, or why it cannot be read
};

// "changed", "silent corruption", "missing", "new", "unreadable".
QString stateName(VerifyFinding::State state);

struct VerifyOutcome {
    enum class Result { Done, Stopped, NotConnected, Failed };
    Result result = Result::Done;
    QString message;
    QString folder; // where the medium's folder is now
    qint64 ok = 0;
    qint64 contentChecked = 0;  // of the OK files: checksum read again and equal
    qint64 withoutChecksum = 0; // of the OK files: size and time only
    QList<VerifyFinding> findings;
    QStringList unreadableFolders;
    ChecksumProgress last;
    double seconds = 0;

    qint64 count(VerifyFinding::State state) const;
    bool allOk() const { return findings.isEmpty() && unreadableFolders.isEmpty(); }
};

class VerifyJob {
public:
    VerifyJob(QuorvaneSDK::Main& main, qint32 IDMedia) : m_main(main), m_media(IDMedia) {}

    // Progress of the content read again; problems are not told (they are findings).
    void setListener(ChecksumJob::Listener* listener) { m_listener = listener; }
    void setProgressInterval(int ms) { m_progressMs = ms; }

    VerifyOutcome run();
    void stop() { m_stop.store(true); }

private:
    QuorvaneSDK::Main& m_main;
    qint32 m_media;
    ChecksumJob::Listener* m_listener = nullptr;
    int m_progressMs = 250;
    std::atomic<bool> m_stop{false};
};

} // namespace QuorvaneApp
