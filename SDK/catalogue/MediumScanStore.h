#pragma once
// What a medium's scans keep beside its files (tables MediaScanState and
// MediaExcludeRules): whether its last scan finished, and the exclude rules
// given for it. A medium without a row counts as complete and follows the
// global rules alone. Failures are reported by the database layer; reads
// then give nothing, writes false.

#include <QSet>
#include <QStringList>

#include <optional>

namespace QuorvaneSDK {

class Database;

// The exclude rules of one medium.
struct MediumExcludes {
    QStringList rules;          // in the order given, as written
    bool globalExcludes = true; // the global rules (Quorvane.ini) apply too
    bool ignoreCase = false;    // letters match without regard to case
    bool operator==(const MediumExcludes&) const = default;
};

class MediumScanStore {
public:
    // Every statement goes to db, which outlives the store.
    explicit MediumScanStore(Database& db) : m_db(db) {}

    // Replaces the medium's rules (in one transaction).
    bool setExcludes(qint32 IDMedia, const MediumExcludes& excludes);
    // Nothing when none were ever stored (or the query failed).
    std::optional<MediumExcludes> excludes(qint32 IDMedia);

    // Set when a scan of the medium starts, cleared when one ends.
    bool setIncomplete(qint32 IDMedia, bool incomplete);
    bool isIncomplete(qint32 IDMedia);
    // The media whose last scan did not finish; nothing when the query failed.
    std::optional<QSet<qint32>> incompleteMedia();

private:
    bool ensureRow(qint32 IDMedia);

    Database& m_db;
};

} // namespace QuorvaneSDK
