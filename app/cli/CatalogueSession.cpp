/*
 * Keeps the last error text the SDK signals in one process-wide string, which the CLI attaches to
 * its failure messages. It also opens the catalogue for a command in a fixed order: connection
 * parameters applied, default file created when missing, connection tried, upgrades run, and only
 * then the Main object built on the database.
 */
#include "CatalogueSession.h"

#include "CliErrors.h"
#include "Output.h"

#include "foundation/DatabaseConnection.h"
#include "foundation/FirstStart.h"
#include "foundation/Messages.h"
#include "foundation/SchemaUpgrade.h"

namespace QuorvaneCli {

using namespace QuorvaneSDK;

namespace {

QString& lastError() {
    // A function-local static, so there is one string for the whole process; the Messages signals
    // fill it and withSdkReason reads it.
    static QString text;
    return text;
}

} // namespace

void watchSdkErrors() {
    QObject::connect(&Messages::shared(), &Messages::Errors,
                     [](ErrorObject& error, const QString&, const QString&, const QString&, bool,
                        const QString&) { lastError() = error.Description.simplified(); });
    QObject::connect(&Messages::shared(), &Messages::Message,
                     [](const QString& text, MessageType priority) {
                         // Only messages above Normal priority count as errors; simplified() folds
                         // a multi-line text onto one line.
                         if (priority != MessageType::Normal)
                             lastError() = text.simplified();
                     });
}

QString lastSdkError() {
    return lastError();
}

void clearSdkError() {
    lastError().clear();
}

QString withSdkReason(const QString& what) {
    const QString reason = lastSdkError();
    return reason.isEmpty() ? what : what + QStringLiteral(": ") + reason;
}

void quietServerNotices(Database& db) {
    // For any other syntax nothing is sent.
    if (db.get_DBPredefinito() == SqlSyntax::SqlServer)
        db.execute_Sql(QStringLiteral("SET client_min_messages TO ERROR"),
                       QStringLiteral("quorvane-cli.quietServerNotices"), false);
}

void warnFailedUserScripts(const SchemaUpgrade::Outcome& outcome) {
    for (const SchemaUpgrade::ScriptFailure& f : outcome.userScriptFailures)
        printMessage(QStringLiteral("upgrade script %1 failed and was not applied (tried again at "
                                    "the next start): %2")
                         .arg(f.script, f.error.simplified()));
}

QString describeCatalogue(const Database& db) {
    if (db.get_DBPredefinito() == SqlSyntax::SqlServer)
        return QStringLiteral("PostgreSQL database %1 on %2 as %3")
            .arg(db.get_DBName(), db.get_DBHostPath(), db.get_DBUserName());
    return QStringLiteral("SQLite file %1").arg(db.get_DBHostPath());
}

CatalogueSession::CatalogueSession(bool applyUpgrades) : m_db(std::make_unique<Database>()) {
    DatabaseConnection().set_DBParameters(*m_db);
    createDefaultCatalogueIfMissing(*m_db);
    // Cleared so that a failure below reports only what this open caused.
    clearSdkError();
    // The connection first: a fresh catalogue has no tables for the test
    // query until its upgrades ran.
    if (!m_db->get_EmptyRecordSet(true))
        throw WorkError(withSdkReason(
            QStringLiteral("cannot open the catalogue (%1)").arg(describeCatalogue(*m_db))));
    quietServerNotices(*m_db);
    if (applyUpgrades) {
        const SchemaUpgrade::Outcome outcome = SchemaUpgrade(*m_db).run();
        warnFailedUserScripts(outcome);
        // Example: failedScript "x.sql" gives "cannot bring the catalogue up to date: x.sql:
        // <error>"; an empty failedScript drops the "x.sql: " part.
        if (!outcome.ok())
            throw WorkError(QStringLiteral("cannot bring the catalogue up to date: %1%2")
                                .arg(outcome.failedScript.isEmpty()
                                         ? QString()
                                         : outcome.failedScript + QStringLiteral(": "),
                                     outcome.error.simplified()));
        // Cleared again so the connection test reports only its own error, not one left over from
        // the upgrade.
        clearSdkError();
        if (!m_db->test_Connection())
            throw WorkError(withSdkReason(
                QStringLiteral("cannot use the catalogue (%1)").arg(describeCatalogue(*m_db))));
    }
    // Built last, on the tested and upgraded database; declared after m_db, so it is also
    // destroyed before it.
    m_main = std::make_unique<Main>(*m_db);
}

CatalogueSession::~CatalogueSession() = default;

} // namespace QuorvaneCli
