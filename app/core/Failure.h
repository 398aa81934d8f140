#pragma once
// Why a step of the application layer failed: the stage it failed at and
// the SDK's own reason. A value: the desktop program shows it, the command
// line prints it, tests compare it. Nothing of this layer throws for a
// failure it can name.

#include <QString>
#include <QStringList>

namespace QuorvaneApp {

enum class Stage {
    None,      // no failure
    Instance,  // another instance of the program runs (holderPid says which)
    Settings,  // the connection settings name no engine this build knows
    Create,    // the catalogue file could not be made
    Lock,      // the one-instance lock file could not be made or locked (reason says where)
    OtherData, // the SQLite file holds another program's tables, not a catalogue
    Connect,   // no connection to the catalogue could be opened
    Upgrade,   // a schema upgrade script failed (script says which)
    Test,      // the catalogue does not answer the test query after the upgrade
};

struct Failure {
    Stage stage = Stage::None;
    QString reason;       // the SDK's reason, one line (may be empty)
    QString catalogue;    // which catalogue, as describeCatalogue() says it
    QString script;       // Upgrade: the script that failed
    qint64 holderPid = 0; // Instance: the process that runs (0 when unknown)
    // What went wrong without stopping the step, one line each (an upgrade
    // script of the user's that failed is not applied and is tried again at
    // the next start); kept on success too.
    QStringList warnings;

    bool failed() const { return stage != Stage::None; }
    // A sentence for the user, e.g. "cannot open the catalogue (SQLite file
    // /x/Dati.sqlite): unable to open database file".
    QString message() const;
};

// "Instance", "Settings", "Create", "Lock", "OtherData", "Connect", "Upgrade",
// "Test" ("" for None).
QString stageName(Stage stage);

} // namespace QuorvaneApp
