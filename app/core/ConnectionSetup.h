#pragma once
// Choosing the catalogue: what the database dialogs and "db use" do.
//
// checkConnection() tries the settings on a temporary Database of its own
// and stores nothing: the dialogs' "Check connection". useConnection()
// opens the candidate, brings it up to date and only then writes it to
// Database.ini, so a mistyped or broken catalogue never replaces a working
// setting.

#include "Failure.h"
#include "foundation/ConnectionParameters.h"

namespace QuorvaneApp {

// Opens a connection with these settings and runs the test query. Stage
// None when the catalogue answers; Connect when no connection can be made
// (a missing SQLite file included); Test when the database answers but the
// test query fails (no catalogue there yet: useConnection() sets it up).
// Nothing is created, upgraded or stored.
Failure checkConnection(const QuorvaneSDK::ConnectionParameters& settings);

struct UseOptions {
    // SQLite: make the catalogue file when it does not exist (else a
    // missing file fails at Stage::Connect).
    bool createMissingFile = false;
    // SQLite: set the catalogue up in a file that holds another program's
    // tables (else it fails at Stage::OtherData and the file is left alone).
    bool addToOtherData = false;
};

// SQLite: whether the file exists and holds tables, none of them a
// catalogue's (another program's database). False for PostgreSQL.
bool holdsOtherData(const QuorvaneSDK::ConnectionParameters& settings);

// Opens the candidate (creating its SQLite file when asked), applies its
// pending upgrades and tests it; on success stores the settings in
// Database.ini. On failure Database.ini is left as it was, and so is a file
// of another program's unless options say otherwise.
Failure useConnection(const QuorvaneSDK::ConnectionParameters& settings, UseOptions options = {});

} // namespace QuorvaneApp
