#include "engine/IntegerRows.h"

#include "engine/DatabaseImpl.h"

#include <QSqlError>
#include <sqlite3.h>

namespace QuorvaneSDK {
namespace {

// Rows a statement: the statement's own work is then a small part of each
// row's, and the text to prepare stays short (a few kilobytes).
constexpr int kRowsPerStatement = 256;

QString insertSql(const IntegerRows& rows, int count) {
    QString one = QStringLiteral("(");
    for (qsizetype c = 0; c < rows.columns.size(); ++c)
        one += c > 0 ? QStringLiteral(", ?") : QStringLiteral("?");
    one += QLatin1Char(')');
    QString sql = QStringLiteral("INSERT INTO ") + rows.table + QStringLiteral(" (") +
                  rows.columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ");
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        sql += one;
    }
    return sql + rows.after;
}

QSqlError engineError(sqlite3* handle, const QString& what) {
    return QSqlError(what, QString::fromUtf8(sqlite3_errmsg(handle)), QSqlError::StatementError,
                     QString::number(sqlite3_extended_errcode(handle)));
}

// The statement for `sql`, prepared once per connection and kept; null
// (with the engine's error in `failure`) when it cannot be prepared.
sqlite3_stmt* keptStatement(sqlite3* handle, std::map<QString, sqlite3_stmt*>& kept,
                            const QString& sql, QSqlError& failure) {
    if (const auto found = kept.find(sql); found != kept.end())
        return found->second;
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v3(handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK) {
        failure = engineError(handle, QStringLiteral("Unable to insert the rows"));
        sqlite3_finalize(statement);
        return nullptr;
    }
    kept.emplace(sql, statement);
    return statement;
}

// Undoes the rows of this call; fails at once when the engine ended the
// transaction already.
void undoRows(sqlite3* handle) {
    sqlite3_exec(handle, "ROLLBACK TO qv_rows", nullptr, nullptr, nullptr);
    sqlite3_exec(handle, "RELEASE qv_rows", nullptr, nullptr, nullptr);
}

} // namespace

void DatabaseInternals::finalizeSqliteStatements(Database& db) {
    for (auto& [sql, statement] : db.d->sqliteStatements)
        sqlite3_finalize(statement);
    db.d->sqliteStatements.clear();
}

ErrorObject insertIntegerRows(Database& db, const IntegerRows& rows,
                              const std::vector<qint64>& values) {
    const qsizetype columns = rows.columns.size();
    if (columns == 0 || values.empty())
        return ErrorObject();
    StatementRun run;
    run.sql = insertSql(rows, 1) + QStringLiteral(" -- %1 rows").arg(values.size() / columns);
    run.routine = rows.routine;
    run.procedure = QStringLiteral("execute_Sql");
    const StatementResult result = DatabaseInternals::run(db, run, [&](QSqlError& failure) {
        sqlite3* handle = DatabaseInternals::sqliteHandle(db);
        if (!handle || values.size() % size_t(columns) != 0) {
            failure = QSqlError(QStringLiteral("Unable to insert the rows"),
                                QStringLiteral("Rows of integers go to an SQLite catalogue only, "
                                               "a whole number of rows at a time"),
                                QSqlError::StatementError);
            return false;
        }
        // All rows or none, in a batch or not.
        if (sqlite3_exec(handle, "SAVEPOINT qv_rows", nullptr, nullptr, nullptr) != SQLITE_OK) {
            failure = engineError(handle, QStringLiteral("Unable to insert the rows"));
            return false;
        }
        auto& kept = DatabaseInternals::impl(db).sqliteStatements;
        const size_t count = values.size() / size_t(columns);
        for (size_t row = 0; row < count;) {
            // Full statements, then the rest in statements of half as many
            // rows, a quarter...: a handful of texts serve every count.
            int n = kRowsPerStatement;
            while (size_t(n) > count - row)
                n /= 2;
            sqlite3_stmt* statement = keptStatement(handle, kept, insertSql(rows, n), failure);
            int done = SQLITE_ERROR;
            if (statement) {
                const qint64* v = values.data() + row * size_t(columns);
                for (qsizetype i = 0; i < n * columns; ++i)
                    sqlite3_bind_int64(statement, int(i) + 1, v[i]);
                done = sqlite3_step(statement);
                if (done != SQLITE_DONE)
                    failure = engineError(handle, QStringLiteral("Unable to insert the rows"));
                sqlite3_reset(statement);
            }
            if (done != SQLITE_DONE) {
                undoRows(handle);
                return false;
            }
            row += size_t(n);
        }
        if (sqlite3_exec(handle, "RELEASE qv_rows", nullptr, nullptr, nullptr) != SQLITE_OK) {
            failure = engineError(handle, QStringLiteral("Unable to insert the rows"));
            undoRows(handle);
            return false;
        }
        return true;
    });
    return result.error;
}

} // namespace QuorvaneSDK
