/*
 * Opens one catalogue per session in fixed stages: a known engine is required, the default file is
 * made if wanted, then the connection is opened, upgrade scripts are run and the catalogue is
 * tested, and only then is Main built. Each stage that fails fills a Failure with its stage and
 * reason, so callers can say which step went wrong. connectAndUpgrade is also used by the worker
 * thread's own connection.
 */
#include "CatalogueSession.h"

#include "catalogue/Main.h"
#include "engine/Database.h"
#include "engine/SchemaUpgrade.h"
#include "engine/StatementResult.h"
#include "foundation/FirstStart.h"

#include <QFileInfo>

namespace QuorvaneApp {

using namespace QuorvaneSDK;

namespace {

// The server's notices (such as "relation already exists" from the upgrade
// scripts' guards) are no news to the user; errors still come back.
void quietServerNotices(Database& db) {
    // Only PostgreSQL gets the setting; any other engine is left as it is.
    if (engineOf(db) == QuorvaneSDK::DatabaseEngine::PostgreSql)
        db.execute_Sql(QStringLiteral("SET client_min_messages TO ERROR"),
                       QStringLiteral("QuorvaneApp.quietServerNotices"), false);
}

} // namespace

QString describeCatalogue(const Database& db) {
    return ConnectionParameters::of(db).describe();
}

// Failed user scripts only warn; they do not make the open fail.
QStringList userScriptWarnings(const SchemaUpgrade::Outcome& outcome) {
    QStringList lines;
    for (const SchemaUpgrade::ScriptFailure& s : outcome.userScriptFailures)
        lines << QStringLiteral("upgrade script %1 failed and was not applied (tried again at "
                                "the next start): %2")
                     .arg(s.script, s.error.simplified());
    return lines;
}

Failure connectAndUpgrade(Database& db, bool upgrade) {
    Failure f;
    // The catalogue's description is filled first, so every failure, even at connect, names the
    // catalogue.
    f.catalogue = describeCatalogue(db);
    // The connection first: a fresh catalogue has no tables for the test
    // query until its upgrades ran.
    if (!db.get_EmptyRecordSet(true)) {
        f.stage = Stage::Connect;
        f.reason = lastFailure(db).reason();
        return f;
    }
    quietServerNotices(db);
    // Without upgrade, neither scripts nor the test run, and the Failure keeps stage None.
    if (!upgrade)
        return f;
    const SchemaUpgrade::Outcome outcome = SchemaUpgrade(db).run();
    // Warnings are kept even when the upgrade as a whole succeeded.
    f.warnings = userScriptWarnings(outcome);
    if (!outcome.ok()) {
        f.stage = Stage::Upgrade;
        f.script = outcome.failedScript;
        f.reason = outcome.error.simplified();
        return f;
    }
    // The old failure is forgotten so that a failed test reports its own reason, not one left over
    // from the upgrade.
    forgetFailure(db);
    if (!db.test_Connection()) {
        f.stage = Stage::Test;
        f.reason = lastFailure(db).reason();
    }
    return f;
}

CatalogueSession::CatalogueSession() : m_db(std::make_unique<Database>()) {
}

CatalogueSession::~CatalogueSession() {
    // The catalogue API goes before the connection it uses.
    m_main.reset();
}

bool CatalogueSession::open(SessionOptions options) {
    return open(QuorvaneSDK::ConnectionParameters::stored(), options);
}

bool CatalogueSession::open(const QuorvaneSDK::ConnectionParameters& settings,
                            SessionOptions options) {
    // Main is dropped first so that a failed reopen leaves isOpen() false; the same Database
    // object is reused.
    m_main.reset();
    m_settings = settings;
    m_failure = Failure{};
    if (!settings.knownEngine()) {
        m_failure.stage = Stage::Settings;
        m_failure.reason = QStringLiteral("Database.ini names no known database engine");
        return false;
    }
    settings.applyTo(*m_db);
    if (options.createDefaultFile) {
        QuorvaneSDK::forgetFailure(*m_db);
        // Creation counts as failed only when it returned false, a failure was recorded and the
        // file still does not exist; a file that is there anyway goes on to the connect stage.
        if (!createDefaultCatalogueIfMissing(*m_db) && !lastFailure(*m_db).ok &&
            !QFileInfo::exists(m_db->get_DBHostPath())) {
            m_failure.stage = Stage::Create;
            m_failure.reason = lastFailure(*m_db).reason();
            m_failure.catalogue = describeCatalogue(*m_db);
            return false;
        }
    }
    m_failure = connectAndUpgrade(*m_db, options.upgrade);
    if (m_failure.failed())
        return false;
    // Main is made only after every stage passed, and isOpen() depends on it.
    m_main = std::make_unique<Main>(*m_db);
    return true;
}

QString CatalogueSession::withReason(const QString& what) const {
    const QString reason = lastFailure(*m_db).reason();
    // For example "the files of the medium cannot be read: disk I/O error".
    return reason.isEmpty() ? what : what + QStringLiteral(": ") + reason;
}

void CatalogueSession::forgetFailure() {
    QuorvaneSDK::forgetFailure(*m_db);
}

} // namespace QuorvaneApp
