// The parts of Database that the layer's row appenders use.
#include "engine/DatabaseImpl.h"
#include "engine/RowAppender.h"
#include "foundation/Errors.h"
#include "foundation/Reporting.h"

namespace QuorvaneSDK {

void DatabaseInternals::writeSqlLog(Database& db, const QString& caller, const QString& sql,
                                    qint32 n) {
    // Writes nothing unless SQL logging is on. Entries are tagged with the class name and
    // execute_Sql as the entry point.
    if (db.d->logSql)
        db.writeSqlLog(db.d->className + QStringLiteral(".Database.execute_Sql"), caller, sql, n);
}

ErrorObject DatabaseInternals::reportFailure(Database& db, const QSqlError& error,
                                             const QString& routine, const QString& sql, qint32 n) {
    ErrorObject e = db.captureSqlError(error);
    // The statement number and text go to the report as "n::sql". The log entry is marked with an
    // ERROR:: prefix.
    report(db, e, routine, QString::number(n) + QStringLiteral("::") + sql, false);
    writeSqlLog(db, routine, QStringLiteral("ERROR::") + sql, n);
    return e;
}

ErrorObject DatabaseInternals::reportLayerError(Database& db, qint32 number, const QString& text,
                                                const QString& routine, const QString& sql,
                                                qint32 n) {
    // The error is attributed to the engine name of the database's dialect.
    ErrorObject e = captureError(number, Database::lookUp_DataBaseName(db.d->dialect), text);
    report(db, e, routine, QString::number(n) + QStringLiteral("::") + sql, false);
    writeSqlLog(db, routine, QStringLiteral("ERROR::") + sql, n);
    return e;
}

void Database::sendHeldRows() {
    // Sends the rows of the one appender holding rows back. Does nothing when none holds any.
    if (d->holding)
        d->holding->flush();
}

} // namespace QuorvaneSDK
