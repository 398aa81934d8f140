// The one path every statement of a Database takes, and the failure it
// gives back and keeps.
#include "engine/CatalogueFile.h"
#include "engine/Database.h"

#include "engine/DatabaseImpl.h"
#include "foundation/Errors.h"
#include "foundation/Reporting.h"

namespace QuorvaneSDK {
namespace {

// The routine a failure to open the connection is filed under, instead of the statement's own
// routine.
const QString kConnectionRoutine = QStringLiteral("DBConnection.get_NewConnection");

} // namespace

// A failed result carries the error, the routine and the fault storageFaultOf derives from both;
// success is a default StatementResult, as run returns it.
StatementResult StatementResult::failed(const ErrorObject& error, const QString& routine) {
    StatementResult result;
    result.ok = false;
    result.error = error;
    result.routine = routine;
    result.fault = storageFaultOf(error, routine);
    return result;
}

// Each statement takes the next number n for all its log lines and its report, so the "OK::" or
// "ERROR::" line and the reported error of one statement can be matched. An open failure returns
// before any log line or timeout.
StatementResult DatabaseInternals::run(Database& db, const StatementRun& s,
                                       const std::function<bool(QSqlError&)>& work) {
    Database::Impl& d = *db.d;
    db.sendHeldRows();
    const qint32 n = ++d.statementCounter;
    db.logConnectionOnce(n);
    // Cleared so that an error found pending after the work can only come from this statement.
    Errors::clearPendingError();
    ErrorObject opening;
    if (!db.ensureOpen(true, s.avoidShowing, &opening))
        return StatementResult::failed(opening, kConnectionRoutine);
    // For example, class "Words" and procedure "execute_Sql" give "Words.Database.execute_Sql".
    const QString procedure = d.className + QStringLiteral(".Database.") + s.procedure;
    db.writeSqlLog(procedure, s.routine, s.sql, n);
    db.setStatementTimeout(s.timeoutSeconds);

    QSqlError failure;
    const auto attempt = [&] { return work(failure); };
    // In a batch, runJoined runs the work and is told whether it only reads; otherwise the work
    // runs directly and writes its error into failure.
    if (s.joinsBatch ? db.runJoined(attempt, s.readsOnly) : attempt()) {
        db.writeSqlLog(procedure, s.routine, QStringLiteral("OK::") + s.sql, n);
        if (s.rows)
            db.writeSqlLog(procedure, s.routine,
                           QStringLiteral("Returned %1 rows:: ").arg(*s.rows) + s.sql, n);
        return StatementResult();
    }
    db.noteLostConnection(failure);
    // A failure of the layer itself (a lost batch) is pending already.
    ErrorObject e = Errors::hasPendingError() ? Errors::shared().set_CurrentError()
                                              : db.captureSqlError(failure);
    // The statement's number leads the additional information, as in "17::SELECT ...".
    StatementResult result =
        report(db, e, s.routine, QString::number(n) + QStringLiteral("::") + s.sql, s.avoidShowing);
    db.writeSqlLog(procedure, s.routine, QStringLiteral("ERROR::") + s.sql, n);
    return result;
}

// Only trimmed text that starts with SELECT can count, so a WITH query cannot; the words below
// match anywhere in it, case aside, so "select * from t FOR UPDATE" gives false.
bool DatabaseInternals::readsOnly(const QString& sql) {
    const QString text = sql.trimmed();
    if (!text.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
        return false;
    // What a SELECT may hold or change that an undo to an earlier savepoint
    // would take back: locks, sequence steps, a table made from its rows.
    for (const char* word : {"pg_advisory", "nextval", "setval", "for update", "for share",
                             "for no key", "for key share", " into "})
        if (text.contains(QLatin1String(word), Qt::CaseInsensitive))
            return false;
    return true;
}

// Reports, then builds and keeps the result, so each reported failure becomes lastFailure, is
// counted and reaches the watch.
StatementResult DatabaseInternals::report(Database& db, ErrorObject& error, const QString& routine,
                                          const QString& additionalInfo, bool avoidShowing) {
    reportError(error, db.d->className, routine, additionalInfo, avoidShowing);
    StatementResult result = StatementResult::failed(error, routine);
    keepFailure(db, result);
    return result;
}

void keepFailure(Database& database, const StatementResult& result) {
    DatabaseInternals::Impl& d = DatabaseInternals::impl(database);
    d.lastFailure = result;
    ++d.failures;
    // A copy: the watch may remove itself.
    if (const auto watch = d.failureWatch)
        watch(result);
}

StatementResult lastFailure(const Database& database) {
    return DatabaseInternals::impl(database).lastFailure;
}

quint64 failureCount(const Database& database) {
    return DatabaseInternals::impl(database).failures;
}

// Only the last failure is cleared; failureCount keeps its value.
void forgetFailure(Database& database) {
    DatabaseInternals::impl(database).lastFailure = StatementResult();
}

// Replaces any earlier watch; an empty function leaves keepFailure calling none.
void setFailureWatch(Database& database, std::function<void(const StatementResult&)> watch) {
    DatabaseInternals::impl(database).failureWatch = std::move(watch);
}

} // namespace QuorvaneSDK
