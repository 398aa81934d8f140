// Rows into an SQLite table through one INSERT prepared on the connection's
// own handle: no per-row parsing, no value conversions beyond the binding,
// the key from the connection.
#include "engine/DatabaseImpl.h"
#include "engine/RowWriter.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace QuorvaneSDK {

// Unwraps the native handle that the Qt SQL driver exposes only when the QVariant's type name is
// exactly "sqlite3*"; any other driver, or no handle, yields nullptr.
sqlite3* DatabaseInternals::sqliteHandle(const Database& db) {
    const QVariant handle = DatabaseInternals::connection(db).driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

namespace {

// One placeholder per column, with names pasted as given: table t with columns {a, b} gives
// "INSERT INTO t (a, b) VALUES (?, ?)".
QString insertSql(const RowTarget& t) {
    QStringList marks;
    for (qsizetype i = 0; i < t.columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO ") + t.table + QStringLiteral(" (") +
           t.columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
           marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Writes each row the moment it is appended and holds nothing back, which is why flush, holdsRows,
// discard and lastFailed have nothing to do.
class SqliteRowWriter : public RowAppender::Writer {
public:
    // Prepared once with SQLITE_PREPARE_PERSISTENT because the statement is reused for every row.
    // A failed prepare leaves m_statement null, and each append then reports through fail.
    SqliteRowWriter(Database& db, sqlite3* handle, const RowTarget& target)
        : m_db(db), m_handle(handle), m_routine(target.routine), m_sql(insertSql(target)) {
        const QByteArray sql = m_sql.toUtf8();
        if (sqlite3_prepare_v3(handle, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &m_statement, nullptr) != SQLITE_OK)
            m_statement = nullptr; // reported at the first row
    }
    ~SqliteRowWriter() override { sqlite3_finalize(m_statement); }

    // Each row takes a new number from the database's shared statement counter and is logged
    // before it runs and again with an "OK::" prefix on success. The result is the new rowid, or 0
    // on any failure.
    qint64 append(const std::vector<RowAppender::Value>& row) override {
        DatabaseInternals::Impl& d = DatabaseInternals::impl(m_db);
        const qint32 n = ++d.statementCounter;
        DatabaseInternals::writeSqlLog(m_db, m_routine, m_sql, n);
        // Once a failure has ended the open batch's transaction, further rows are refused with
        // kErrorBatchLost and are not written.
        if (d.batchDepth > 0 && d.batchBroken) {
            DatabaseInternals::reportLayerError(
                m_db, Database::kErrorBatchLost,
                QStringLiteral("The transaction of the open batch was lost"), m_routine, m_sql, n);
            return 0;
        }
        if (!m_statement)
            return fail(n);
        // SQLite placeholders are 1-based, so row[0] binds to index 1.
        for (size_t i = 0; i < row.size(); ++i)
            bind(int(i) + 1, row[i]);
        if (sqlite3_step(m_statement) != SQLITE_DONE) {
            fail(n); // reads the engine's message before the reset clears it
            sqlite3_reset(m_statement);
            return 0;
        }
        // The reset lets the same prepared statement run the next row; each append rebinds every
        // column it is given.
        sqlite3_reset(m_statement);
        DatabaseInternals::writeSqlLog(m_db, m_routine, QStringLiteral("OK::") + m_sql, n);
        return sqlite3_last_insert_rowid(m_handle);
    }

    bool flush() override { return true; }
    bool holdsRows() const override { return false; }
    void discard() override {}
    bool lastFailed() const override { return false; }

private:
    // Int and Double bind natively and Text binds its bytes with an explicit length. Any other
    // kind binds NULL.
    void bind(int index, const RowAppender::Value& v) {
        switch (v.kind) {
        case RowAppender::Kind::Int:
            sqlite3_bind_int64(m_statement, index, v.integer);
            break;
        case RowAppender::Kind::Double:
            sqlite3_bind_double(m_statement, index, v.real);
            break;
        case RowAppender::Kind::Text:
            // The value lives in the appender until the step is done.
            sqlite3_bind_text(m_statement, index, v.text.constData(), int(v.text.size()),
                              SQLITE_STATIC);
            break;
        default:
            sqlite3_bind_null(m_statement, index);
        }
    }

    // Builds the error from the handle's current message and extended code, so it has to run
    // before any reset. Inside a batch, sqlite3_get_autocommit returning true means the engine has
    // already ended the transaction, so the batch is marked broken and later rows are refused.
    qint64 fail(qint32 n) {
        DatabaseInternals::Impl& d = DatabaseInternals::impl(m_db);
        const QSqlError error(
            QStringLiteral("Unable to append the row"), QString::fromUtf8(sqlite3_errmsg(m_handle)),
            QSqlError::StatementError, QString::number(sqlite3_extended_errcode(m_handle)));
        // Disk full, I/O errors and the like end the whole transaction.
        if (d.batchDepth > 0 && sqlite3_get_autocommit(m_handle))
            d.batchBroken = true;
        DatabaseInternals::reportFailure(m_db, error, m_routine, m_sql, n);
        return 0;
    }

    Database& m_db;
    sqlite3* m_handle;
    QString m_routine;
    QString m_sql;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace

// False when there is no SQLite handle, so a connection to another engine never reads as being in
// autocommit.
bool DatabaseInternals::sqliteInAutocommit(const Database& db) {
    sqlite3* handle = DatabaseInternals::sqliteHandle(db);
    return handle && sqlite3_get_autocommit(handle);
}

// nullptr when the connection has no SQLite handle; otherwise a writer bound to that handle and to
// the target's table and columns.
std::unique_ptr<RowAppender::Writer> makeSqliteRowWriter(Database& db, const RowTarget& target) {
    sqlite3* handle = DatabaseInternals::sqliteHandle(db);
    if (!handle)
        return nullptr;
    return std::make_unique<SqliteRowWriter>(db, handle, target);
}

} // namespace QuorvaneSDK
