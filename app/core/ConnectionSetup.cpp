/*
 * Tests and adopts catalogue connections, each on a temporary Database of its own. Each call
 * returns a Failure naming the stage that failed and the catalogue concerned. checkConnection only
 * opens and tests. useConnection refuses a SQLite file holding other data, may create a missing
 * file, opens and upgrades through connectAndUpgrade, and writes the settings only after that
 * succeeded.
 */
#include "ConnectionSetup.h"

#include "CatalogueSession.h"

#include "engine/CatalogueFile.h"
#include "engine/Database.h"
#include "engine/SqliteFileContents.h"

#include <QFileInfo>

namespace QuorvaneApp {

using namespace QuorvaneSDK;

namespace {

Failure unknownEngine() {
    Failure f;
    f.stage = Stage::Settings;
    f.reason = QStringLiteral("no known database engine was chosen");
    return f;
}

} // namespace

Failure checkConnection(const QuorvaneSDK::ConnectionParameters& settings) {
    if (!settings.knownEngine())
        return unknownEngine();
    Database db;
    settings.applyTo(db);
    Failure f;
    f.catalogue = describeCatalogue(db);
    // A missing SQLite file is told by the test itself (and never created).
    if (engineOf(db) == QuorvaneSDK::DatabaseEngine::PostgreSql && !db.get_EmptyRecordSet(true)) {
        f.stage = Stage::Connect;
    } else if (!db.test_Connection()) {
        // Reached, but the test query fails: no catalogue there yet (or a
        // missing file, which is a connection that cannot be made).
        f.stage = engineOf(db) == QuorvaneSDK::DatabaseEngine::Sqlite &&
                          !QFileInfo::exists(db.get_DBHostPath())
                      ? Stage::Connect
                      : Stage::Test;
    }
    // The reason comes from the Database's last failure; on success the catalogue's description is
    // cleared as well.
    if (f.failed())
        f.reason = lastFailure(db).reason();
    else
        f.catalogue.clear();
    return f;
}

bool holdsOtherData(const QuorvaneSDK::ConnectionParameters& settings) {
    // The path is trimmed; an empty path or a PostgreSQL setting never counts as other data.
    return settings.engine == QuorvaneSDK::DatabaseEngine::Sqlite &&
           !settings.hostPath.trimmed().isEmpty() &&
           sqliteFileContents(settings.hostPath.trimmed()) == SqliteFileContents::OtherData;
}

Failure useConnection(const QuorvaneSDK::ConnectionParameters& settings, UseOptions options) {
    if (!settings.knownEngine())
        return unknownEngine();
    QStringList warnings;
    {
        Database db;
        settings.applyTo(db);
        // Checked before any file is made or upgrade runs, so another program's file is left as it
        // was unless addToOtherData is set.
        if (!options.addToOtherData && holdsOtherData(settings)) {
            Failure f;
            f.stage = Stage::OtherData;
            f.catalogue = describeCatalogue(db);
            return f;
        }
        if (settings.engine == QuorvaneSDK::DatabaseEngine::Sqlite && options.createMissingFile &&
            !QFileInfo::exists(db.get_DBHostPath())) {
            const StatementResult made = makeCatalogueFile(db.get_DBHostPath());
            if (!made.ok) {
                Failure f;
                f.stage = Stage::Create;
                f.catalogue = describeCatalogue(db);
                f.reason = made.reason();
                return f;
            }
        }
        Failure f = connectAndUpgrade(db, true);
        if (f.failed())
            return f;
        // The warnings of a successful connect and upgrade are carried into the returned value.
        warnings = f.warnings;
    }
    // Database.ini is written only here, after the connection was made and brought up to date.
    settings.store();
    Failure done;
    done.warnings = warnings;
    return done;
}

} // namespace QuorvaneApp
