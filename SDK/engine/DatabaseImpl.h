#pragma once
// Private state of Database (not part of the public headers).

#include "engine/Database.h"
#include "engine/Database_Local.h"
#include "engine/StatementResult.h"

#include <QMap>
#include <map>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
class QSqlQuery;

namespace QuorvaneSDK {

struct Database::Impl {
    // The next older living Database of the creating thread (see current()).
    Database* olderLiving = nullptr;
    QString hostPath;
    QString dbName;
    QString dbUserName;
    QString dbPassword;
    QString defaultAccessPath;
    QString defaultSqlServerPath = QStringLiteral("localhost");
    QString defaultAccessUserName = QStringLiteral("Admin");
    QString defaultSqlServerUserName = QStringLiteral("Quorvane");
    QString defaultSqlServerDatabaseName;
    QString defaultAccessPassword;
    QString defaultSqlServerPassword = QStringLiteral("Hq7TzRk2VpNs4Wd");
    QString defaultSqlServerInitialCatalog = QStringLiteral("Quorvane");
    QString testConnectionSql = QStringLiteral("SELECT Count(IDMedia) as n_rec FROM Media");
    QString className = QStringLiteral("QuorvaneSDK");
    SqlSyntax dialect = SqlSyntax::Access2000;
    bool logSql = false;
    QString pathToLog;
    qint32 statementCounter = 0;
    bool connectionLogged = false;
    std::unique_ptr<Database_Local> local;

    // The kept connection.
    QString connectionName; // unique per object
    bool open = false;
    QString openedWith;          // connection string the kept connection was opened with
    quint64 settingsVersion = 0; // bumped by every setter the connection string depends on
    quint64 openedVersion = 0;   // settingsVersion when openedWith was last compared
    int statementTimeoutMs = -1; // PostgreSQL session value last set
    int batchDepth = 0;
    bool batchBroken = false; // the engine ended the transaction under an open batch
    // PostgreSQL: work was done in the batch since its standing savepoint
    // last moved (see execute_Sql).
    bool standingStale = false;
    quint64 generation = 0; // bumped whenever the kept connection is (re)opened or closed
    QMap<int, std::function<void()>> rollbackListeners;
    std::vector<RowAppender*> appenders; // living appenders on this database
    RowAppender* holding = nullptr;      // the one holding rows back, if any
    // Statements prepared on an SQLite connection's own handle by the
    // layer's helpers (insertIntegerRows), by their text; finalized before
    // the connection closes.
    std::map<QString, sqlite3_stmt*> sqliteStatements;
    int nextListenerId = 1;
    std::function<void()> useWatch;
    StatementResult lastFailure;
    quint64 failures = 0;
    std::function<void(const StatementResult&)> failureWatch;
    // Lives as long as the database: what may outlive it (a prepared
    // statement kept by a store) tells by it whether it is still there.
    std::shared_ptr<const bool> life = std::make_shared<const bool>(true);
};

// What one run of a statement needs (see DatabaseInternals::run).
struct StatementRun {
    QString sql;       // NUL characters removed
    QString routine;   // the caller's label
    QString procedure; // the log's name of the entry point ("execute_Sql")
    bool avoidShowing = false;
    int timeoutSeconds = 60;
    // false: the work joins an open batch itself (execute_Sql's one round trip)
    bool joinsBatch = true;
    // a plain read (see DatabaseInternals::readsOnly)
    bool readsOnly = false;
    const qint64* rows = nullptr; // rows read, logged when given
};

// What the layer's own helpers (the row appenders' engine writers) reach
// inside a Database.
struct DatabaseInternals {
    using Impl = Database::Impl;
    static Database::Impl& impl(Database& db) { return *db.d; }
    static const Database::Impl& impl(const Database& db) { return *db.d; }
    static QSqlDatabase connection(const Database& db) { return db.connection(); }
    static bool ensureOpen(Database& db, ErrorObject* error) {
        return db.ensureOpen(true, false, error);
    }
    // Opens the connection without reporting a failure (a connection the
    // caller can do without).
    static bool openQuietly(Database& db) { return db.ensureOpen(false, true, nullptr); }
    static void setStatementTimeout(Database& db, int seconds) { db.setStatementTimeout(seconds); }
    // The engine's own handle of an SQLite connection (nullptr for another engine).
    static sqlite3* sqliteHandle(const Database& db);
    // The client library's handle of a PostgreSQL connection (nullptr for another engine).
    static pg_conn* serverHandle(const Database& db);
    // Whether an SQLite connection holds no open transaction (false when
    // the connection is not SQLite's).
    static bool sqliteInAutocommit(const Database& db);
    // Ends the statements kept in sqliteStatements (before a close).
    static void finalizeSqliteStatements(Database& db);
    static void writeSqlLog(Database& db, const QString& caller, const QString& sql, qint32 n);
    // The one path of every statement: rows held back sent first, the
    // statement numbered, the connection opened, the text logged, the time
    // limit set, the work run (joining an open batch unless the statement
    // joins it itself), a connection lost meanwhile noticed, the outcome
    // logged and, on failure, reported and kept. work fills in the engine's
    // error when it fails.
    static StatementResult run(Database& db, const StatementRun& statement,
                               const std::function<bool(QSqlError&)>& work);
    // Reports a failure through the SDK's error events and keeps it as the
    // database's newest failure (told to the failure watch).
    static StatementResult report(Database& db, ErrorObject& error, const QString& routine,
                                  const QString& additionalInfo, bool avoidShowing);
    // Whether sql is a plain SELECT that changes nothing (no locks, no
    // sequences, no SELECT INTO), so that the batch's savepoint need not
    // move past it.
    static bool readsOnly(const QString& sql);
    // execute_Sql inside an open batch on PostgreSQL.
    static bool execInServerBatch(Database& db, QSqlQuery& q, const QString& sql,
                                  QSqlError& failure);
    // A query's rows copied out, in order.
    static Recordset copyRows(QSqlQuery& q);
    // Captures and reports a failed statement as execute_Sql does.
    static ErrorObject reportFailure(Database& db, const QSqlError& error, const QString& routine,
                                     const QString& sql, qint32 n);
    // The same for an error of the layer itself (number and text given).
    static ErrorObject reportLayerError(Database& db, qint32 number, const QString& text,
                                        const QString& routine, const QString& sql, qint32 n);
};

} // namespace QuorvaneSDK
