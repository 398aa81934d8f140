#pragma once
// The checksums that more than one file holds (table SharedChecksums), kept
// with the checksums so that the duplicates by content start from them. On
// a file catalogue triggers keep the set in the same transaction as the
// checksums. On the server catalogue each statement that writes or removes
// checksums leaves them as rows of SharedChecksumsChanges (files deleted
// leave a mark), which fold() counts into the set; a read takes those rows
// as candidates too, so that the set read always holds every checksum held
// more than once (and may hold one held once until the fold). This store
// folds, compares the set with a count and repairs it.

#include <QString>
#include <optional>

namespace QuorvaneSDK {

class Database;

class SharedChecksums {
public:
    // Every statement goes to db, which outlives the store.
    explicit SharedChecksums(Database& db);

    // The checksums to look up for the files holding one more than once
    // (a query of one column, Checksum): the kept set, and on the server
    // the changes not folded yet.
    static QString candidates(bool server);

    // Brings the set up to date with the changes left by writers (server
    // catalogue; nothing to do on a file catalogue). False when it failed
    // (reported); the set read stays whole through the changes.
    bool fold();

    struct Difference {
        qint64 missing = 0; // held more than once, not in the set
        qint64 extra = 0;   // in the set, held once or not at all
        bool none() const { return missing == 0 && extra == 0; }
    };
    // The set against a count of the checksums, after a fold (a change a
    // writer has not committed yet waits for the next); nullopt when a query
    // or the fold failed.
    std::optional<Difference> difference();
    // Writes the count as the set, in one transaction. False when it failed
    // (reported; the set stays as it was).
    bool repair();

private:
    bool server() const;

    Database& m_db;
};

} // namespace QuorvaneSDK
