// db info | check | upgrade | compact | purge-previews | use

#include "CliErrors.h"
#include "CliSession.h"
#include "Commands.h"
#include "DbCommands.h"
#include "Output.h"

#include "ProgramStart.h"
#include "foundation/ConnectionParameters.h"

#include "catalogue/CatalogueMaintenance.h"
#include "foundation/BaseFolder.h"
#include "foundation/DatabaseConnection.h"
#include "foundation/Impostazioni.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace QuorvaneCli {

using namespace QuorvaneSDK;

namespace {

// The usage lines must agree with the actions table in runDb, which enforces which switches each
// action takes.
const char* const kHelp =
    "Usage: quorvane-cli db info [--json]\n"
    "       quorvane-cli db check [--repair] [--json]\n"
    "       quorvane-cli db upgrade\n"
    "       quorvane-cli db compact\n"
    "       quorvane-cli db purge-previews [--text|--images]\n"
    "       quorvane-cli db use sqlite PATH [--create] [--force]\n"
    "       quorvane-cli db use postgresql HOST[:PORT] DATABASE USER [--password-stdin]\n"
    "\n"
    "info            which catalogue is used, where, and what it holds\n"
    "check           whether the catalogue is sound: tables, the engine's own\n"
    "                integrity check, foreign keys, orphan rows, upgrade scripts,\n"
    "                the totals kept per medium, the checksums kept as held more\n"
    "                than once; one line per check (OK, FAILED, SKIPPED), exit 2\n"
    "                when any check failed. --repair counts again the kept totals\n"
    "                and checksums that differ from the rows\n"
    "upgrade         run the schema upgrades the catalogue has not had yet\n"
    "compact         give back unused space (SQLite keeps the old file as .bak)\n"
    "purge-previews  delete the stored previews (both kinds unless one is named)\n"
    "use             switch to another catalogue; the new one is tested (and\n"
    "                brought up to date) before Database.ini is changed.\n"
    "                --create makes a new SQLite catalogue file; --force sets the\n"
    "                catalogue up in an SQLite file of another program's (its\n"
    "                tables stay, the catalogue's are added); the password of\n"
    "                a PostgreSQL user is read from the first line of stdin.\n";

} // namespace

// Reports the catalogue's connection settings, which are read from the stored parameters without
// opening it, so they appear even when the catalogue cannot be reached. It then opens a session
// without applying upgrades, so info never changes the catalogue, and adds counts or a Problem
// line. The exit status is 2 when the open failed.
int dbInfo(const ParsedArgs& a) {
    QuorvaneApp::startSdk();
    Database db;
    QuorvaneSDK::ConnectionParameters::stored().applyTo(db);
    QJsonObject o{{QStringLiteral("Engine"), engineName(engineOf(db))},
                  {QStringLiteral("HostPath"), db.get_DBHostPath()},
                  {QStringLiteral("ConnectionString"), db.get_ConnectionString(true)},
                  {QStringLiteral("BaseFolder"), baseFolder()},
                  {QStringLiteral("DatabaseIni"), DatabaseConnection::settingsFile()},
                  {QStringLiteral("QuorvaneIni"), Impostazioni::settingsFile()}};
    // DatabaseName and UserName are reported only for PostgreSQL.
    if (engineOf(db) == QuorvaneSDK::DatabaseEngine::PostgreSql) {
        o.insert(QStringLiteral("DatabaseName"), db.get_DBName());
        o.insert(QStringLiteral("UserName"), db.get_DBUserName());
    }
    bool reachable = false;
    // Only WorkError, which CliSession throws on a failed open, is caught here. It becomes the
    // Problem entry and leaves Reachable false. Any other exception still propagates.
    try {
        CliSession session(false);
        reachable = true;
        // A catalogue made empty (the default one of a new home) has no
        // tables until its first upgrade: say so instead of a failed count.
        CatalogueMaintenance maintenance(session.db());
        if (!maintenance.isSetUp()) {
            o.insert(QStringLiteral("Problem"),
                     QStringLiteral("table Media is missing or unreadable (db upgrade sets up "
                                    "a new catalogue, db check tells more)"));
        } else if (const std::optional<CatalogueCounts> counts =
                       maintenance.get_CatalogueCounts()) {
            o.insert(QStringLiteral("Media"), counts->media);
            o.insert(QStringLiteral("Files"), counts->files);
            o.insert(QStringLiteral("ContainedFiles"), counts->containedFiles);
        }
    } catch (const WorkError& e) {
        o.insert(QStringLiteral("Problem"), e.message());
    }
    o.insert(QStringLiteral("Reachable"), reachable);
    if (a.has(QStringLiteral("json"))) {
        printJson(QJsonDocument(o));
    } else {
        QString text;
        // QJsonObject iterates its keys in sorted order, so the text lines come out
        // alphabetically, not in insertion order. Each label is padded to 18 characters; for
        // example, "Engine:" is followed by 11 spaces before its value.
        for (auto it = o.constBegin(); it != o.constEnd(); ++it)
            text += (it.key() + QLatin1Char(':')).leftJustified(18) +
                    it.value().toVariant().toString() + QLatin1Char('\n');
        printOut(text);
    }
    // Exit status 0 when the session opened, 2 otherwise, even though the report was printed
    // either way.
    return reachable ? ExitOk : ExitFailed;
}

int runDb(const QStringList& args) {
    // Every switch of every action is declared here so that parsing accepts them all. The loop
    // below then rejects any switch the chosen action does not take.
    const ParsedArgs a = parseArgs(args, {{QStringLiteral("json")},
                                          {QStringLiteral("text")},
                                          {QStringLiteral("images")},
                                          {QStringLiteral("create")},
                                          {QStringLiteral("repair")},
                                          {QStringLiteral("force")},
                                          {QStringLiteral("password-stdin")}});
    if (a.has(QStringLiteral("help")))
        return printHelp(kHelp);
    if (a.positionals.isEmpty())
        throw UsageError(QStringLiteral("db needs an action (try --help)"));
    const QString action = a.positionals.first();
    struct Action {
        const char* name;
        int (*run)(const ParsedArgs&);
        QStringList options; // the options this action takes
    };
    const QList<Action> actions{
        {"info", dbInfo, {QStringLiteral("json")}},
        {"check", dbCheck, {QStringLiteral("json"), QStringLiteral("repair")}},
        {"upgrade", dbUpgrade, {}},
        {"compact", dbCompact, {}},
        {"purge-previews", dbPurgePreviews, {QStringLiteral("text"), QStringLiteral("images")}},
        {"use",
         dbUse,
         {QStringLiteral("create"), QStringLiteral("force"), QStringLiteral("password-stdin")}}};
    for (const Action& act : actions) {
        if (action != QLatin1String(act.name))
            continue;
        // For example, "db compact --json" throws UsageError "db compact does not take --json".
        for (const QString& given : a.switches)
            if (!act.options.contains(given))
                throw UsageError(QStringLiteral("db %1 does not take --%2").arg(action, given));
        // Every action except use takes only its own name as a positional. The arguments of use
        // are left for dbUse to check.
        if (action != QLatin1String("use") && a.positionals.size() != 1)
            throw UsageError(QStringLiteral("db %1 takes no arguments (try --help)").arg(action));
        return act.run(a);
    }
    // Reached only when no entry's name matched the first positional.
    throw UsageError(QStringLiteral("unknown db action \"%1\" (try --help)").arg(action));
}

} // namespace QuorvaneCli
