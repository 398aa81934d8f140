#pragma once

#include "foundation/Enums.h"

#include <QString>
#include <QStringList>

// Brings a catalogue up to the current schema: runs the upgrade scripts of
// its dialect that t3 does not list yet, each in one transaction, and
// records a script in t3 only when all of it succeeded. A shipped script
// that fails stops the upgrade (the catalogue is not at the level the
// program needs); a script the user added that fails is reported and left
// for the next start, and the upgrade goes on. Behind
// Database::UpgradeDataBase().
namespace QuorvaneSDK {

class Database;

class SchemaUpgrade {
public:
    // A script that did not run through.
    struct ScriptFailure {
        QString script;
        QString statement; // the failing statement (empty: not a statement)
        QString error;
        bool reported = false; // the database layer has reported it already
    };

    // What the last run did.
    struct Outcome {
        QStringList applied;     // scripts run and recorded, in order
        QStringList skipped;     // scripts already listed in t3
        QString failedScript;    // the shipped script that failed (empty: none)
        QString failedStatement; // its failing statement (empty: not a statement)
        QString error;           // what went wrong
        // Scripts of the user's that failed: reported, not recorded, tried
        // again at the next start. They do not make the outcome fail.
        QList<ScriptFailure> userScriptFailures;
        bool ok() const { return failedScript.isEmpty() && error.isEmpty(); }
    };

    explicit SchemaUpgrade(Database& database);

    // The whole upgrade: copies the shipped scripts to <base>/dati/ when
    // missing, runs the pending scripts of <base>/dati/<dialect folder>/,
    // then tries the optional server features. Never throws; problems are
    // reported through the SDK's error reporting.
    Outcome run();
    // The same over a given script folder, without copying shipped scripts
    // and without the optional features. Only the scripts named in shipped
    // stop the upgrade when they fail.
    Outcome runFolder(const QString& folder, const QStringList& shipped = {});

    // The optional server features (PostgreSQL: the pg_trgm extension).
    // Each is tried in its own transaction; a refusal is reported and only
    // turns that feature off. True when every feature of the dialect is there.
    bool installOptionalFeatures();

    // "Access" or "SqlServer"; empty for another dialect.
    static QString scriptFolderName(SqlSyntax dialect);
    // Whether the catalogue can use trigram indexes (PostgreSQL with
    // pg_trgm installed). Asks the catalogue; false on SQLite.
    static bool trigramSearchAvailable(Database& database);

private:
    bool ensureScriptRecord();
    // 1: applied, 0: not applied, -1: the lookup failed.
    int isApplied(const QString& name);
    bool runScript(const QString& folder, const QString& name, ScriptFailure& failure);
    void fail(Outcome& outcome, const ScriptFailure& failure);
    void reportUserScriptFailure(const ScriptFailure& failure);

    Database& m_db;
    SqlSyntax m_dialect;
};

} // namespace QuorvaneSDK
