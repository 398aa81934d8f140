#pragma once
// A second connection to the catalogue of a Database, on a thread of its
// own, that reads the same committed state as the Database: two reads of a
// large catalogue that do not depend on each other then run side by side
// on two cores. The Database reads in a transaction the partner opens on
// it, from construction to destruction:
//  - PostgreSQL: both transactions are read-only and repeatable read, the
//    partner's on the snapshot the Database's exports.
//  - SQLite: both hold a read transaction. The partner looks at the
//    catalogue's data version before the Database's transaction begins and
//    again inside its own: unchanged, no commit came in between, and both
//    see the state of that moment.
// When the state cannot be shared (the Database has an open batch, the
// partner cannot connect, a commit came in between) the partner runs
// nothing and finish() says so: the caller then does the work on the
// Database itself, which still reads in one transaction (none when a
// batch was open: the batch's).

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace QuorvaneSDK {

class Database;

class ReadPartner {
public:
    // `work` gets the partner's connection and says whether it succeeded;
    // it runs on the partner's thread and must touch nothing the caller
    // uses until finish(). serverSettings: statements that begin both
    // server transactions ("SET LOCAL ..."); nothing on SQLite.
    ReadPartner(Database& db, std::function<bool(Database&)> work,
                const QStringList& serverSettings = {});
    // Waits for the work and ends the Database's transaction.
    ~ReadPartner();
    ReadPartner(const ReadPartner&) = delete;
    ReadPartner& operator=(const ReadPartner&) = delete;

    // Waits for the work: true when the partner did it on the shared state
    // and it succeeded; false when it did not run or failed (a failure of
    // its reads is reported as any read's).
    bool finish();
    // Whether the Database reads in the transaction the partner began on it
    // (false when a batch was open, or the transaction could not begin).
    bool began() const;
    // Whether the Database's connection is still the one the transaction
    // began on (a connection lost and opened again between two reads
    // would read a later state).
    bool sameConnection() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace QuorvaneSDK
