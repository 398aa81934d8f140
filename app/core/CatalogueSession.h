#pragma once
// One catalogue opened for use: a Database of its own given the connection
// settings, the default SQLite file made on a fresh installation, the
// connection opened, pending schema upgrades applied and the catalogue
// tested, then a Main on that Database. Create and use it on one thread (a
// scan on a worker thread opens a session of its own there).
//
//     QuorvaneApp::CatalogueSession session;
//     if (!session.open())
//         show(session.failure().message());
//     else
//         session.main().get_Medias();

#include "Failure.h"
#include "foundation/ConnectionParameters.h"

#include "engine/SchemaUpgrade.h"

#include <memory>

namespace QuorvaneSDK {
class Database;
class Main;
} // namespace QuorvaneSDK

namespace QuorvaneApp {

struct SessionOptions {
    bool upgrade = true;           // run pending upgrade scripts and test afterwards
    bool createDefaultFile = true; // make the default SQLite file when it is missing
};

class CatalogueSession {
public:
    CatalogueSession();
    ~CatalogueSession();
    CatalogueSession(const CatalogueSession&) = delete;
    CatalogueSession& operator=(const CatalogueSession&) = delete;

    // The catalogue Database.ini selects.
    bool open(SessionOptions options = {});
    // The catalogue these settings name (nothing is stored).
    bool open(const QuorvaneSDK::ConnectionParameters& settings, SessionOptions options = {});

    bool isOpen() const { return m_main != nullptr; }
    // Why the last open() failed (stage None after a success).
    const Failure& failure() const { return m_failure; }
    const QuorvaneSDK::ConnectionParameters& settings() const { return m_settings; }

    // The session's database: configured from construction, connected
    // once open() succeeded.
    QuorvaneSDK::Database& db() { return *m_db; }
    // The catalogue API on db(); only after open() succeeded.
    QuorvaneSDK::Main& main() { return *m_main; }

    // "what: why", why being the newest failure of db() ("what" alone when
    // none), for a step of the catalogue API that only says it failed.
    QString withReason(const QString& what) const;
    // Forgets db()'s newest failure, before a step whose reason is wanted.
    void forgetFailure();

private:
    std::unique_ptr<QuorvaneSDK::Database> m_db;
    std::unique_ptr<QuorvaneSDK::Main> m_main;
    QuorvaneSDK::ConnectionParameters m_settings;
    Failure m_failure;
};

// "SQLite file /x/Dati.sqlite" or "PostgreSQL database Q on host:port as user",
// from what the database was given (defaults filled in).
QString describeCatalogue(const QuorvaneSDK::Database& db);

// Opens the connection of db, quiets the server's notices, and (with
// upgrade) runs the upgrade scripts and tests the catalogue. Stage None on
// success.
Failure connectAndUpgrade(QuorvaneSDK::Database& db, bool upgrade);

// One line for each upgrade script of the user's that failed (the program
// works on; the script is tried again at the next start).
QStringList userScriptWarnings(const QuorvaneSDK::SchemaUpgrade::Outcome& outcome);

} // namespace QuorvaneApp
