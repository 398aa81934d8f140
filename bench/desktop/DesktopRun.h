#pragma once
// One catalogue run started from the desktop program's main window
// (offscreen), measured from the user-interface thread: the run's time, the
// longest gap between ticks of a 10 ms timer on that thread, and how long
// opening another medium in the main window takes while the run goes on.

#include <QString>

namespace QuorvaneBench {

struct DesktopMeasure {
    bool ok = false;
    QString failure;
    long files = 0;
    double seconds = 0;         // the scan job's own time
    double wallSeconds = 0;     // from Start to the window's end of run
    double longestGapMs = 0;    // while the run went on
    double openMediumMaxMs = 0; // while the run went on
    int mediumOpens = 0;
    double endStepsMs = 0; // the window's steps at the end (the new medium shown)
    // The same measures with no run, just before it (the machine's own noise).
    double idleGapMs = 0;
    double idleOpenMaxMs = 0;
};

// The catalogue is the one Database.ini of $QUORVANE_HOME selects; `tree`
// is scanned as a new medium with content analysis off (MP3 tags read, as
// the desktop program always does); the main window opens another medium
// every `openEveryMs`.
DesktopMeasure desktopScan(const QString& tree, int openEveryMs);

} // namespace QuorvaneBench
