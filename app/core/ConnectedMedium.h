#pragma once
// A catalogued medium and where it is now, for the jobs that read its
// files (checksums, verification): found through the mount table as it is
// at the call, for that one medium.

#include "MediaPresence.h"

#include "catalogue/MediumIdentity.h"

#include <QElapsedTimer>

namespace QuorvaneSDK {
class Database;
}

namespace QuorvaneApp {

struct ChecksumProgress;

struct ConnectedMedium {
    enum class Status { Connected, NotConnected, Unknown };
    Status status = Status::Unknown;
    QString message; // not Connected: one line for the user
    QuorvaneSDK::MediumLocation medium;
    MediumPlace place;
};

ConnectedMedium findConnectedMedium(QuorvaneSDK::Database& db, qint32 IDMedia);

// Fills in the rate and time left of a progress report and says when the
// next one is due (at most every `intervalMs`, every call with 0).
class ProgressPacer {
public:
    explicit ProgressPacer(int intervalMs) : m_intervalMs(intervalMs) {
        m_run.start();
        m_since.start();
    }
    bool due(ChecksumProgress& p, bool always);
    double seconds() const { return m_run.elapsed() / 1000.0; }

private:
    int m_intervalMs;
    QElapsedTimer m_run, m_since;
};

} // namespace QuorvaneApp
