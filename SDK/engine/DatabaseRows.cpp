// Database::readRows: a query's rows handed over one at a time. SQLite rows
// are read on the engine's own handle (the driver would turn every column
// of every row into a QVariant first); PostgreSQL rows through a
// forward-only query, whose values the driver converts when asked, or, for
// reads of many rows, as COPY's text (PgCopyRows).
#include "engine/Database.h"

#include "engine/DatabaseImpl.h"
#include "engine/ManyRows.h"
#include "engine/PgCopyRows.h"
#include "engine/RowValues.h"
#include "engine/StoredDate.h"

#include <QDate>
#include <QSqlQuery>
#include <sqlite3.h>

namespace QuorvaneSDK {
namespace {

// A stored date straight from the engine's bytes.
std::optional<Date> storedDateBytes(const unsigned char* text, int length) {
    if (!text)
        return std::nullopt;
    return storedDate(length, [text](int i) { return int(text[i]); });
}

class SqliteRow : public RowValues {
public:
    explicit SqliteRow(sqlite3_stmt* statement) : m_statement(statement) {}

    bool isNull(int column) const override {
        return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
    }
    QString text(int column) const override {
        // The stored UTF-8 decoded here: faster than the engine's own
        // conversion to UTF-16, which the driver asks for.
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        if (!data)
            return QString();
        return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column));
    }
    QByteArrayView utf8(int column) const override {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        if (!data)
            return {};
        return QByteArrayView(data, sqlite3_column_bytes(m_statement, column));
    }
    // Numbers converted as QVariant converts the driver's values: a real
    // rounds to the nearest integer, a text counts only when it is a number.
    qint64 integer(int column) const override {
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_INTEGER:
            return sqlite3_column_int64(m_statement, column);
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_statement, column)).toLongLong();
        case SQLITE_NULL:
            return 0;
        default:
            return QVariant(text(column)).toLongLong();
        }
    }
    double number(int column) const override {
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_statement, column);
        case SQLITE_NULL:
            return 0;
        default:
            return QVariant(text(column)).toDouble();
        }
    }
    Date date(int column) const override {
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_NULL:
            return Date();
        case SQLITE_FLOAT:
            return Date(sqlite3_column_double(m_statement, column));
        case SQLITE_INTEGER:
            return variantToDate(QVariant(qlonglong(sqlite3_column_int64(m_statement, column))));
        default:
            break;
        }
        const unsigned char* bytes = sqlite3_column_text(m_statement, column);
        if (const std::optional<Date> stored =
                storedDateBytes(bytes, sqlite3_column_bytes(m_statement, column)))
            return *stored;
        return variantToDate(QVariant(text(column)));
    }

private:
    sqlite3_stmt* m_statement;
};

class QueryRow : public RowValues {
public:
    explicit QueryRow(const QSqlQuery& query) : m_query(query) {}

    bool isNull(int column) const override { return m_query.isNull(column); }
    QString text(int column) const override { return m_query.value(column).toString(); }
    QByteArrayView utf8(int column) const override {
        if (m_utf8.size() <= column)
            m_utf8.resize(column + 1);
        m_utf8[column] = text(column).toUtf8();
        return m_utf8.at(column);
    }
    qint64 integer(int column) const override { return m_query.value(column).toLongLong(); }
    double number(int column) const override { return m_query.value(column).toDouble(); }
    Date date(int column) const override { return variantToDate(m_query.value(column)); }

private:
    const QSqlQuery& m_query;
    mutable QList<QByteArray> m_utf8; // by column, for utf8()
};

struct Statement {
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

QSqlError sqliteError(sqlite3* handle) {
    return QSqlError(QStringLiteral("Unable to read the rows"),
                     QString::fromUtf8(sqlite3_errmsg(handle)), QSqlError::StatementError,
                     QString::number(sqlite3_extended_errcode(handle)));
}

// Every row of sql on the SQLite handle; false with failure set when the
// statement failed.
bool sqliteRows(sqlite3* handle, const QString& sql,
                const std::function<void(const RowValues&)>& each, QSqlError& failure) {
    Statement statement;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &statement.handle,
                           nullptr) != SQLITE_OK) {
        failure = sqliteError(handle);
        return false;
    }
    const SqliteRow row(statement.handle);
    for (;;) {
        const int step = sqlite3_step(statement.handle);
        if (step == SQLITE_DONE)
            return true;
        if (step != SQLITE_ROW) {
            failure = sqliteError(handle);
            return false;
        }
        each(row);
    }
}

// The rows of a query through one statement run: SQLite rows on the
// engine's own handle, server rows by `server` (a forward-only query or
// COPY's text).
bool readRowsBy(
    Database& db, const QString& sql, const QString& routine,
    const std::function<void(const RowValues&)>& row,
    const std::function<bool(const StatementRun&, const std::function<void(const RowValues&)>&,
                             QSqlError&)>& server) {
    StatementRun s;
    s.sql = Database::removeNul(sql);
    s.routine = routine;
    s.procedure = QStringLiteral("get_RecordSet");
    s.readsOnly = DatabaseInternals::readsOnly(s.sql);
    qint64 count = 0;
    s.rows = &count;
    const std::function<void(const RowValues&)> counted = [&](const RowValues& values) {
        ++count;
        row(values);
    };
    return DatabaseInternals::run(db, s,
                                  [&](QSqlError& failure) {
                                      if (sqlite3* handle = DatabaseInternals::sqliteHandle(db))
                                          return sqliteRows(handle, s.sql, counted, failure);
                                      return server(s, counted, failure);
                                  })
        .ok;
}

} // namespace

bool Database::readRows(const QString& SqlString, const QString& RoutineCaller,
                        const std::function<void(const RowValues&)>& row) {
    return readRowsBy(*this, SqlString, RoutineCaller, row,
                      [&](const StatementRun& s, const auto& each, QSqlError& failure) {
                          QSqlQuery q(connection());
                          q.setForwardOnly(true);
                          if (!q.exec(s.sql)) {
                              failure = q.lastError();
                              return false;
                          }
                          const QueryRow values(q);
                          while (q.next())
                              each(values);
                          if (q.lastError().isValid()) {
                              failure = q.lastError();
                              return false;
                          }
                          return true;
                      });
}

bool readManyRows(Database& db, const QString& SqlString, const QString& RoutineCaller,
                  const std::function<void(const RowValues&)>& row) {
    return readRowsBy(db, SqlString, RoutineCaller, row,
                      [&](const StatementRun& s, const auto& each, QSqlError& failure) {
                          PGconn* conn = DatabaseInternals::serverHandle(db);
                          if (!conn) {
                              failure = QSqlError(QStringLiteral("Unable to read the rows"),
                                                  QStringLiteral("No server connection"),
                                                  QSqlError::ConnectionError);
                              return false;
                          }
                          return pgCopyRows(conn, s.sql, each, failure);
                      });
}

} // namespace QuorvaneSDK
