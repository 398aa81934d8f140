#pragma once
// The catalogues a benchmark measures: a fresh SQLite file and, when
// QUORVANE_TEST_PGHOST/PGPORT/PGUSER[/PGPASSWORD] name a server, a scratch
// PostgreSQL database created and dropped here.

#include "catalogue/Main.h"
#include "engine/Database.h"

#include <QString>
#include <functional>
#include <optional>

namespace QuorvaneBench {

struct PgServer {
    QString host, user, password;
    int port = 0;
};

// The test server that QUORVANE_TEST_PGHOST/PGPORT/PGUSER[/PGPASSWORD] name.
std::optional<PgServer> testPgServer();
// A new empty database on the server (its name; empty on failure).
QString createScratchDatabase(const PgServer& server);
void dropScratchDatabase(const PgServer& server, const QString& name);

// Runs body once per engine with a Database (the current one) on that
// engine's catalogue; the SQLite file goes into folder. Returns the exit
// code: 0, or 1 when the scratch PostgreSQL database could not be made.
int forEachEngine(const QString& folder,
                  const std::function<void(const char* engine, QuorvaneSDK::Database& db)>& body);

// Makes db a fresh SQLite catalogue with the whole schema in folder; false
// when that fails.
bool openSqliteCatalogue(QuorvaneSDK::Database& db, const QString& folder);

// Stores the medium "bench" (serial "BENCH") and returns its key.
qint32 addBenchMedium(QuorvaneSDK::Main& main);

// Catalogues of millions of files take minutes to make: they are made once
// and kept in benchDataFolder(), $QUORVANE_BENCH_DATA or else bench-data/ in
// the build folder.
QString benchDataFolder();

// Fills an empty catalogue (no schema yet); false when that failed.
using CatalogueMaker = std::function<bool(QuorvaneSDK::Database& db)>;

// The SQLite file `name`.sqlite in benchDataFolder(), made by make the first
// time under a temporary name, renamed once it is whole. "" when it could
// not be made.
QString keptSqliteCatalogue(const QString& name, const CatalogueMaker& make);

// The same on the server: the database `name` (made under a temporary name,
// analysed, then renamed), kept until dropped by hand. A server that lives
// on between runs: bench/support/pg-kept-server. "" when it could not be made.
QString keptPgCatalogue(const PgServer& server, const QString& name, const CatalogueMaker& make);

// db on database `name` of server.
void usePgDatabase(QuorvaneSDK::Database& db, const PgServer& server, const QString& name);

// The peak resident memory of this process in MB, and a new start for it
// (the current size) before a step that is measured on its own.
double peakMegabytes();
void resetPeakMemory();

} // namespace QuorvaneBench
