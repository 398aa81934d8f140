#pragma once
// The search of file names as the user types: every file whose name holds
// each blank-separated part of the text, across the whole catalogue, then
// (when asked) the archives holding an entry whose name holds the text. It
// reads the catalogue in key order, one short statement at a time, and
// hands the rows over in pages: the first as soon as a screenful is found
// (or after a short while with what there is), so a common pattern shows
// rows at once and a rare one is not slower than one statement per key
// range. Between two statements it asks whether a newer text has made it
// stale, and then stops.
//
// No threads here: the caller runs it where it likes (the desktop program
// on a worker thread with a catalogue connection of its own).

#include "foundation/Records.h"

#include <QList>
#include <functional>

namespace QuorvaneSDK {
class Main;
}

namespace QuorvaneApp {

struct TypedSearchOptions {
    bool archives = false;       // archives of matching entries after the files
    qint32 firstRows = 100;      // the first page is handed over with this many rows
    qint32 pageRows = 1000;      // later pages
    qint32 maxRows = 10000;      // no more rows than this in all
    qint32 keysPerStep = 250000; // key range read by one statement (SQLite)
    // The same on PostgreSQL; 0: walks of the key index sized by what the
    // walks before found, then the rest through the name index when the
    // text proves rare (see KeyWindows).
    qint32 serverKeysPerStep = 0;
    qint32 serverFirstWalk = 16384; // keys of the first walk
    qint64 pageWaitMs = 60;         // rows found are handed over at least this often
};

// One page of new rows; last: nothing follows (all found, or the maximum).
using TypedSearchSink =
    std::function<void(const QList<QuorvaneSDK::FileQuorvane>& rows, bool last)>;

// Runs the search; the last page comes even when nothing matched. Returns
// false when stale() stopped it (no last page then). Errors of the
// catalogue reach the caller as exceptions.
bool runTypedSearch(QuorvaneSDK::Main& main, const QString& text, const TypedSearchOptions& options,
                    const std::function<bool()>& stale, const TypedSearchSink& deliver);

} // namespace QuorvaneApp
