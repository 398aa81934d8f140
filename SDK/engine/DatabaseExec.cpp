// Connection handling, statements and queries of Database.
#include "engine/CatalogueFile.h"
#include "engine/Database.h"

#include "engine/DatabaseImpl.h"
#include "engine/FileStorage.h"
#include "engine/RowAppender.h"
#include "foundation/Errors.h"
#include "foundation/Reporting.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QUrl>

#include <libpq-fe.h>
#include <poll.h>

namespace QuorvaneSDK {
namespace {

const QString kConnectionRoutine = QStringLiteral("DBConnection.get_NewConnection");

// How long a statement waits for a lock another program holds before it
// fails: a scan then stops and says so instead of hanging.
constexpr int kLockWaitMs = 5000;

// Server sessions wait for locks no longer than SQLite does, and send no
// notices or warnings: the client library would print them on stderr.
// Text literals are quoted by doubling apostrophes only, which is safe
// only while backslashes are ordinary characters in them: the session
// says so itself, whatever the server's or the database's default.
QString serverConnectOptions() {
    return QStringLiteral("connect_timeout=10;options='-c lock_timeout=%1 -c "
                          "client_min_messages=error -c standard_conforming_strings=on'")
        .arg(kLockWaitMs);
}

PGconn* serverHandle(const QSqlDatabase& db) {
    if (!db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The type is named by the struct behind the typedef in some builds.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

// Whether backslashes are ordinary characters in the session's literals.
bool literalsStandard(PGconn* conn) {
    const char* value = PQparameterStatus(conn, "standard_conforming_strings");
    return value && qstrcmp(value, "on") == 0;
}

// A catalogue file keeps a write-ahead log while it is open: readers then
// never wait for a writer, so the main window opens a medium while a scan
// commits its batches or refreshes the search index. The mode is stored in
// the file; the switch needs the file to itself for a moment: while another
// connection holds it (in the other mode), or when the file cannot be
// written, it is given up at once, without the lock wait.
void preferWriteAheadLog(QSqlQuery& setup) {
    const auto inWal = [&setup] {
        const bool wal =
            setup.exec(QStringLiteral("PRAGMA journal_mode")) && setup.next() &&
            setup.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        setup.finish();
        return wal;
    };
    if (!inWal()) {
        if (!setup.exec(QStringLiteral("PRAGMA busy_timeout = 0")))
            return;
        setup.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        setup.finish();
        setup.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(kLockWaitMs));
        setup.finish();
        if (!inWal())
            return;
    }
    // Checkpoints (the log's pages copied into the file) every 64 MB of log
    // rather than every 4: a scan's batches then cost no more than with a
    // rollback journal. Commits still wait for the disk as before.
    setup.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 16384"));
    setup.finish();
}

// The last connection to close takes the catalogue back to a rollback
// journal, with the log's pages in the file: at rest the catalogue is one
// file, complete in itself, that can be copied alone and read from a
// read-only folder or medium (a file with a write-ahead log cannot). While
// other connections hold the file the switch fails at once and the log
// stays for them.
void leaveWriteAheadLog(const QSqlDatabase& db) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA busy_timeout = 0")))
        return;
    q.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    q.finish();
}

const QString kLiteralsRefused =
    QStringLiteral("The server does not accept standard_conforming_strings = on for this "
                   "session; the catalogue is not used on it, since text values could not be "
                   "passed safely");

// Whether an idle server connection is known to be gone before anything is
// sent on it: the client library saw it fail, or the server has written to
// it unasked, which it only does when it ends the session (shutdown,
// pg_terminate_backend) just before closing it.
bool serverConnectionGone(PGconn* conn) {
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        return true;
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        return false; // a result is still being read: not idle
    pollfd socket{PQsocket(conn), POLLIN, 0};
    if (socket.fd < 0)
        return true;
    return ::poll(&socket, 1, 0) > 0;
}

// The engine's error of a statement during which the connection was lost,
// saying that its outcome is not known.
QSqlError lostDuringStatement(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("The connection to the server was lost");
    text += QStringLiteral(" (the connection was lost during the statement: whether the server "
                           "carried it out is not known)");
    return QSqlError(error.driverText(), text, error.type(), error.nativeErrorCode());
}

struct HostPort {
    QString host;
    int port = -1;
};

// "host:port" or a bare host; a bracketed IPv6 address may carry a port too.
HostPort splitHost(const QString& text) {
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && text.count(QLatin1Char(':')) == 1) {
        bool ok = false;
        const int port = text.mid(colon + 1).toInt(&ok);
        if (ok)
            return {text.left(colon), port};
    }
    if (text.startsWith(QLatin1Char('[')) && colon > 0 && text.at(colon - 1) == QLatin1Char(']')) {
        bool ok = false;
        const int port = text.mid(colon + 1).toInt(&ok);
        if (ok)
            return {text.mid(1, colon - 2), port};
    }
    return {text, -1};
}

} // namespace

QSqlDatabase Database::connection() const {
    return QSqlDatabase::database(d->connectionName, false);
}

void Database::closeConnection() {
    // Statements on the engine's own handle end before it closes.
    for (RowAppender* appender : d->appenders)
        appender->release(false);
    DatabaseInternals::finalizeSqliteStatements(*this);
    if (QSqlDatabase::contains(d->connectionName)) {
        QSqlDatabase db = connection();
        if (db.isOpen() && d->batchDepth == 0 && db.driverName() == QLatin1String("QSQLITE"))
            leaveWriteAheadLog(db);
        if (db.isOpen())
            db.close();
    }
    if (d->open)
        ++d->generation;
    d->open = false;
    d->statementTimeoutMs = -1;
    if (d->batchDepth > 0) {
        // Closing ends the transaction: the open batch is rolled back.
        d->batchDepth = 0;
        d->batchBroken = false;
        notifyRollback();
    }
}

ErrorObject Database::captureSqlError(const QSqlError& error) const {
    setPendingSqlError(error);
    return Errors::shared().set_CurrentError();
}

void Database::setPendingSqlError(const QSqlError& error) const {
    QString description = error.databaseText().trimmed();
    if (description.isEmpty())
        description = error.driverText().trimmed();
    if (description.isEmpty())
        description = error.text().trimmed();
    const QString code = error.nativeErrorCode().trimmed();
    qint32 number = 0;
    if (d->dialect == SqlSyntax::SqlServer && !code.isEmpty()) {
        number = sqlStateToNumber(code);
        description = QStringLiteral("[SQLSTATE %1] %2").arg(code, description);
    } else {
        number = code.toInt();
    }
    if (number == 0)
        number = 1; // an engine error without a code is still an error
    Errors::setPendingError(number, lookUp_DataBaseName(d->dialect), description);
}

bool Database::ensureOpen(bool report, bool avoidShowing, ErrorObject* error) {
    if (d->useWatch)
        d->useWatch();
    if (d->open && d->openedVersion != d->settingsVersion &&
        d->openedWith == get_ConnectionString())
        d->openedVersion = d->settingsVersion; // set again to the same values
    if (d->open && d->openedVersion == d->settingsVersion && connection().isOpen()) {
        // Nothing has been sent yet: a connection found gone here is
        // opened again below without any doubt about a statement.
        if (!connectionGone())
            return keepLiteralsStandard(report, avoidShowing, error);
    }
    if (d->batchDepth > 0) {
        // Never reconnect under an open batch: its transaction is gone. A
        // server's connection that broke is told as such (SQLSTATE 08006),
        // whichever statement meets the broken connection first.
        const bool server = d->dialect == SqlSyntax::SqlServer && d->open;
        ErrorObject e =
            server ? captureError(sqlStateToNumber(QStringLiteral("08006")),
                                  lookUp_DataBaseName(d->dialect),
                                  QStringLiteral("[SQLSTATE 08006] The connection of an open batch "
                                                 "was lost"))
                   : captureError(kErrorBatchLost, lookUp_DataBaseName(d->dialect),
                                  QStringLiteral("The connection of an open batch was lost"));
        if (report)
            DatabaseInternals::report(*this, e, kConnectionRoutine, QString(), avoidShowing);
        if (error)
            *error = e;
        return false;
    }
    return openConnection(report, avoidShowing, error);
}

bool Database::openConnection(bool report, bool avoidShowing, ErrorObject* error) {
    closeConnection();
    const bool sqlite = d->dialect == SqlSyntax::Access2000;
    const QString driver = sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    if (QSqlDatabase::contains(d->connectionName) && connection().driverName() != driver)
        QSqlDatabase::removeDatabase(d->connectionName);
    QSqlDatabase db = QSqlDatabase::contains(d->connectionName)
                          ? connection()
                          : QSqlDatabase::addDatabase(driver, d->connectionName);
    ErrorObject failure;
    if (d->dialect != SqlSyntax::Access2000 && d->dialect != SqlSyntax::SqlServer) {
        failure = captureError(kErrorFileMissing, QStringLiteral("Database"),
                               QStringLiteral("No database dialect chosen"));
    } else if (sqlite) {
        // mode=rw: an existing catalogue only; a mistyped path must not
        // silently become a new empty catalogue.
        QUrl url = QUrl::fromLocalFile(QFileInfo(get_DBHostPath()).absoluteFilePath());
        url.setQuery(QStringLiteral("mode=rw"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kLockWaitMs));
    } else {
        const HostPort hp = splitHost(get_DBHostPath());
        db.setHostName(hp.host);
        db.setPort(hp.port);
        db.setDatabaseName(get_DBName());
        db.setUserName(d->dbUserName);
        db.setPassword(d->dbPassword);
        db.setConnectOptions(serverConnectOptions());
    }
    if (failure.Number == 0) {
        db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (db.open()) {
            QSqlQuery setup(db);
            if (!sqlite && !literalsStandard(serverHandle(db))) {
                failure = captureError(sqlStateToNumber(QStringLiteral("22023")),
                                       lookUp_DataBaseName(d->dialect),
                                       QStringLiteral("[SQLSTATE 22023] ") + kLiteralsRefused);
                db.close();
            } else if (!sqlite || setup.exec(QStringLiteral("PRAGMA foreign_keys=ON"))) {
                // A page cache of up to 32 MB instead of 2: browsing a large
                // catalogue reads the same index and table pages again and
                // again, and each page missed is a system call. Only a cache.
                // Temporary data in memory: a nested batch's savepoint journal
                // otherwise spills to a file in /var/tmp and every changed
                // page is written there once more (content analysis: 204,000
                // writes for 1,040 files).
                // Pages read through a memory map of up to 1 GB on a fixed
                // local disk: queries that probe indexes all over a large
                // catalogue (duplicates, the files of a medium held nowhere
                // else) spent more time in the system calls of the page reads
                // than in their own work.
                // No write-ahead log on a network share: its index lives in
                // memory shared by the processes of one computer only.
                if (sqlite) {
                    const FileStorage storage = fileStorageOf(get_DBHostPath());
                    setup.exec(QStringLiteral("PRAGMA cache_size=-32768"));
                    if (memoryMapIsSafe(storage))
                        setup.exec(QStringLiteral("PRAGMA mmap_size=1073741824"));
                    setup.exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
                    if (writeAheadLogIsSafe(storage))
                        preferWriteAheadLog(setup);
                }
                d->open = true;
                d->openedWith = get_ConnectionString();
                d->openedVersion = d->settingsVersion;
                ++d->generation;
                return true;
            } else {
                failure = captureSqlError(setup.lastError());
                db.close();
            }
        } else {
            failure = captureSqlError(db.lastError());
        }
    }
    if (report)
        DatabaseInternals::report(*this, failure, kConnectionRoutine, QString(), avoidShowing);
    if (error)
        *error = failure;
    return false;
}

bool Database::connectionGone() {
    if (!d->open)
        return true;
    if (d->dialect != SqlSyntax::SqlServer)
        return false; // a file connection does not break under its user
    return serverConnectionGone(serverHandle(connection()));
}

bool Database::keepLiteralsStandard(bool report, bool avoidShowing, ErrorObject* error) {
    if (d->dialect != SqlSyntax::SqlServer)
        return true;
    PGconn* conn = serverHandle(connection());
    if (!conn || literalsStandard(conn))
        return true;
    // A statement of the caller's switched the setting off: on again
    // before anything is quoted for this session.
    QSqlQuery set(connection());
    if (set.exec(QStringLiteral("SET standard_conforming_strings = on")) && literalsStandard(conn))
        return true;
    ErrorObject e =
        captureError(sqlStateToNumber(QStringLiteral("22023")), lookUp_DataBaseName(d->dialect),
                     QStringLiteral("[SQLSTATE 22023] ") + kLiteralsRefused);
    if (report)
        DatabaseInternals::report(*this, e, kConnectionRoutine, QString(), avoidShowing);
    if (error)
        *error = e;
    return false;
}

void Database::noteLostConnection(QSqlError& failure) {
    if (d->batchDepth > 0 || !connectionGone())
        return;
    // The statement was sent: it may have been carried out before the
    // answer was lost, so it is not sent again; the caller decides. The
    // next statement opens a new connection.
    failure = lostDuringStatement(failure);
    closeConnection();
}

void Database::setStatementTimeout(int seconds) {
    if (d->dialect != SqlSyntax::SqlServer)
        return; // SQLite waits for locks through its busy timeout only
    const int ms = std::max(0, seconds) * 1000;
    if (ms == d->statementTimeoutMs)
        return;
    QSqlQuery q(connection());
    if (q.exec(QStringLiteral("SET statement_timeout = %1").arg(ms)))
        d->statementTimeoutMs = ms;
}

ErrorObject Database::execute_Sql(const QString& SqlString, const QString& RoutineCaller,
                                  bool UseTransaction, qint16 CommandTimeout) {
    StatementRun s;
    s.sql = removeNul(SqlString);
    s.routine = RoutineCaller;
    s.procedure = QStringLiteral("execute_Sql");
    s.timeoutSeconds = CommandTimeout;
    s.joinsBatch = false;
    return DatabaseInternals::run(
               *this, s,
               [&](QSqlError& failure) {
                   QSqlDatabase db = connection();
                   QSqlQuery q(db);
                   if (d->batchDepth > 0 && d->dialect == SqlSyntax::SqlServer && !d->batchBroken)
                       return DatabaseInternals::execInServerBatch(*this, q, s.sql, failure);
                   if (d->batchDepth > 0) {
                       return runJoined([&] {
                           if (q.exec(s.sql))
                               return true;
                           failure = q.lastError();
                           return false;
                       });
                   }
                   const bool tx = UseTransaction && db.transaction();
                   if (UseTransaction && !tx) {
                       failure = db.lastError();
                       return false;
                   }
                   if (!q.exec(s.sql)) {
                       failure = q.lastError();
                       if (tx)
                           db.rollback();
                       return false;
                   }
                   if (tx && !db.commit()) {
                       failure = db.lastError();
                       db.rollback();
                       return false;
                   }
                   return true;
               })
        .error;
}

// One round trip: every batch level holds a standing savepoint (see
// beginBatch); the statement goes first, then the savepoint is moved past
// it. On failure the server skips the rest and only the undo follows. Work
// done since the savepoint last moved by other means (prepared statements,
// appended rows) moves it first, or the undo would take that work back.
// (The move cannot go in front of the statement in the same text: the
// driver tells the outcome of the first command of a text only.)
bool DatabaseInternals::execInServerBatch(Database& database, QSqlQuery& q, const QString& sql,
                                          QSqlError& failure) {
    Database::Impl* d = database.d.get();
    QSqlDatabase db = database.connection();
    if (d->standingStale) {
        QSqlQuery move(db);
        if (!move.exec(QStringLiteral("RELEASE SAVEPOINT qv_standing;SAVEPOINT qv_standing")))
            d->batchBroken = true;
        d->standingStale = false;
    }
    if (q.exec(sql + QStringLiteral("\n;RELEASE SAVEPOINT qv_standing;SAVEPOINT qv_standing")))
        return true;
    failure = q.lastError();
    QSqlQuery undo(db);
    if (!undo.exec(QStringLiteral("ROLLBACK TO SAVEPOINT qv_standing")))
        d->batchBroken = true;
    return false;
}

std::optional<Recordset> Database::get_Recordset(const QString& SqlString,
                                                 const QString& RoutineCaller,
                                                 bool AvoidShowingErrorMessages) {
    StatementRun s;
    s.sql = removeNul(SqlString);
    s.routine = RoutineCaller;
    s.procedure = QStringLiteral("get_RecordSet");
    s.readsOnly = DatabaseInternals::readsOnly(s.sql);
    s.avoidShowing = AvoidShowingErrorMessages;
    qint64 count = 0;
    s.rows = &count;
    std::optional<Recordset> rows;
    const StatementResult result = DatabaseInternals::run(*this, s, [&](QSqlError& failure) {
        QSqlQuery q(connection());
        q.setForwardOnly(true);
        if (!q.exec(s.sql)) {
            failure = q.lastError();
            return false;
        }
        rows = DatabaseInternals::copyRows(q);
        if (q.lastError().isValid()) {
            failure = q.lastError();
            return false;
        }
        count = rows->RecordCount();
        return true;
    });
    if (!result.ok)
        return std::nullopt;
    return rows;
}

Recordset DatabaseInternals::copyRows(QSqlQuery& q) {
    const QSqlRecord record = q.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    QList<QVariantList> data;
    while (q.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row << q.value(i);
        data << std::move(row);
    }
    return Recordset(names, std::move(data));
}

std::optional<Recordset> Database::get_EmptyRecordSet(bool AvoidShowingErrorMessages) {
    if (!ensureOpen(true, AvoidShowingErrorMessages, nullptr))
        return std::nullopt;
    return Recordset();
}

bool Database::IsDatabaseReadyFor(const QString& SqlString) {
    sendHeldRows();
    if (!ensureOpen(false, false, nullptr))
        return false;
    const QString sql = removeNul(SqlString);
    const bool ok = runJoined([&] {
        QSqlQuery q(connection());
        q.setForwardOnly(true);
        return q.exec(sql);
    });
    Errors::clearPendingError();
    return ok;
}

bool Database::test_Connection() {
    if (d->dialect == SqlSyntax::Access2000) {
        const QString path = get_DBHostPath();
        if (!QFileInfo(path).isFile()) {
            const QString text = QStringLiteral("Database non trovato: ") + path;
            raiseMessage(text, MessageType::Warning);
            ErrorObject e;
            e.Number = kErrorFileMissing;
            e.Source = lookUp_DataBaseName(d->dialect);
            e.Description = text;
            keepFailure(*this, StatementResult::failed(e, QStringLiteral("test_Connection")));
            return false;
        }
    }
    return get_Recordset(d->testConnectionSql, QStringLiteral("test_Connection"), true).has_value();
}

} // namespace QuorvaneSDK
