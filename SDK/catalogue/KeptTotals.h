#pragma once
// The totals kept with each medium (table MediaTotals): the figures of a
// medium and of the whole catalogue without reading the file rows. They
// change in the same transaction as the rows: by triggers, and on an SQLite
// catalogue by the file store for the rows it appends (AppendedTotals);
// this store reads them, compares them with a recount and repairs them. On the server catalogue
// each writing statement leaves its change as a row of its own, read with the totals and folded
// into them by fold().

#include "foundation/Records.h"

#include <QList>
#include <QMap>
#include <optional>

namespace QuorvaneSDK {

class Database;

struct KeptTotal {
    qint64 Files = 0;   // rows with a size (folder rows too)
    qint64 Folders = 0; // distinct folder names
    qint64 Bytes = 0;   // sum of the sizes

    // The same as the statistics a recount of the rows gives.
    MediaStatistics statistics() const;
    friend bool operator==(const KeptTotal&, const KeptTotal&) = default;
};

class KeptTotals {
public:
    // Every statement goes to db, which outlives the store.
    explicit KeptTotals(Database& db);

    // Totals by medium key; nullopt when the read failed (reported, unless
    // quiet). A medium without a kept row is missing from the map.
    std::optional<QMap<qint32, KeptTotal>> all(bool quiet = false);
    std::optional<KeptTotal> ofMedium(qint32 IDMedia, bool quiet = false);
    // Bytes of every medium together; nullopt when the read failed (not
    // reported: the caller counts the rows instead).
    std::optional<qint64> catalogueBytes();

    // The totals a count of the rows gives now, by medium key (every
    // medium, empty ones too); nullopt when the count failed.
    std::optional<QMap<qint32, KeptTotal>> recount();

    struct Difference {
        qint32 IDMedia = 0;
        std::optional<KeptTotal> kept; // none: the medium has no kept row
        KeptTotal counted;
    };
    // Media whose kept totals are not those of a recount; nullopt when a
    // query failed.
    std::optional<QList<Difference>> differences();
    // Writes the recount as the kept totals, in one transaction. False when
    // it failed (reported; the totals stay as they were).
    bool repair();
    // Adds the changes left by writing statements to the totals (server
    // catalogue; nothing to do on a file catalogue). False when it failed.
    bool fold();

private:
    bool server() const;
    std::optional<QMap<qint32, KeptTotal>> totals(const QString& sql, bool quiet);

    Database& m_db;
};

} // namespace QuorvaneSDK
