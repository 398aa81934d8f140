#pragma once
// The outcome of one statement (or of opening the connection, a batch's
// commit, an appended row): whether it succeeded, the error record when it
// did not, and whether that error means the catalogue takes no more writes.
//
// Every statement of a Database ends in one; the Database keeps the newest
// failure, so that a caller above a store that answers only true or false
// can still tell its user why:
//
//     if (!main.rename_Files(id, name))
//         tell("cannot rename: " + lastFailure(db).reason());
//
// The owner of a Database (a scan) may also watch each failure as it
// happens, on the thread that uses the Database.

#include "engine/StorageFault.h"
#include "foundation/Records.h"

#include <QString>
#include <functional>

namespace QuorvaneSDK {

class Database;

struct StatementResult {
    bool ok = true;
    ErrorObject error; // Number 0 when ok
    QString routine;   // the routine label the failure was reported with
    StorageFault fault = StorageFault::None;

    // The error's description on one line ("" when ok).
    QString reason() const { return ok ? QString() : error.Description.simplified(); }
    static StatementResult failed(const ErrorObject& error, const QString& routine);
};

// The newest failure of the database (ok when none since it was made or
// since forgetFailure), and how many failures it has had so far.
StatementResult lastFailure(const Database& database);
quint64 failureCount(const Database& database);
void forgetFailure(Database& database);

// Called with each failure as the database reports it (on the thread that
// uses it). An empty watch removes the one installed.
void setFailureWatch(Database& database, std::function<void(const StatementResult&)> watch);

} // namespace QuorvaneSDK
