// Rows into a PostgreSQL table with COPY. Inside a batch rows are held back
// and sent together; their keys are drawn from the table's sequence ahead,
// in growing blocks, so each row has its key before it is sent. A COPY that
// the server refuses is undone (a savepoint guards it) and its rows are sent
// again one by one, so that only the refused row fails.
#include "foundation/DatabaseImpl.h"
#include "foundation/RowWriter.h"

#include <QSqlDriver>
#include <libpq-fe.h>

#include <algorithm>

namespace QuorvaneSDK {
namespace {

constexpr size_t kMaxHeldRows = 5000;
constexpr qsizetype kMaxHeldBytes = 4 * 1024 * 1024;
constexpr int kMaxKeyBlock = 4096;

PGconn* postgresHandle(const Database& db) {
    const QVariant handle = DatabaseInternals::connection(db).driver()->handle();
    // The type is named by the struct behind the typedef in some builds.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

struct ResultGuard {
    PGresult* result;
    ~ResultGuard() { PQclear(result); }
};

// COPY's text form: backslash, tab, line feed and carriage return escaped.
void appendCopyText(QByteArray& out, const QByteArray& text) {
    const char* data = text.constData();
    const qsizetype size = text.size();
    qsizetype plain = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        const char* escape = c == '\\'   ? "\\\\"
                             : c == '\t' ? "\\t"
                             : c == '\n' ? "\\n"
                             : c == '\r' ? "\\r"
                                         : nullptr;
        if (!escape)
            continue;
        out.append(data + plain, i - plain);
        out.append(escape);
        plain = i + 1;
    }
    out.append(data + plain, size - plain);
}

QSqlError errorOf(const PGresult* result, PGconn* conn) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* message = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    QString text = QString::fromUtf8(message ? message : PQerrorMessage(conn)).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("The server did not answer");
    return QSqlError(QStringLiteral("Unable to append the rows"), text, QSqlError::StatementError,
                     QString::fromLatin1(state ? state : "08006"));
}

class PostgresRowWriter : public RowAppender::Writer {
    enum class Outcome { Sent, RowRefused, Failed };

public:
    PostgresRowWriter(Database& db, PGconn* conn, const RowTarget& t)
        : m_db(db), m_conn(conn), m_table(t.table), m_keyColumn(t.keyColumn), m_routine(t.routine) {
        m_copySql = QStringLiteral("COPY ") + t.table + QStringLiteral(" (") + t.keyColumn +
                    QStringLiteral(", ") + t.columns.join(QStringLiteral(", ")) +
                    QStringLiteral(") FROM STDIN");
    }

    qint64 append(const std::vector<RowAppender::Value>& row) override {
        DatabaseInternals::Impl& d = DatabaseInternals::impl(m_db);
        const qint32 n = ++d.statementCounter;
        DatabaseInternals::writeSqlLog(m_db, m_routine, m_copySql, n);
        if (d.batchDepth > 0 && d.batchBroken) {
            DatabaseInternals::reportLayerError(
                m_db, Database::kErrorBatchLost,
                QStringLiteral("The transaction of the open batch was lost"), m_routine, m_copySql,
                n);
            return 0;
        }
        const qint64 key = nextKey(n);
        if (key == 0)
            return 0;
        writeRow(key, row);
        m_lastFailed = false;
        if (d.batchDepth == 0)
            return flush() ? key : 0;
        if (m_rowEnds.size() >= kMaxHeldRows || m_held.size() >= kMaxHeldBytes)
            flush();
        return key;
    }

    bool flush() override {
        if (m_rowEnds.empty())
            return true;
        const qint32 n = DatabaseInternals::impl(m_db).statementCounter;
        Outcome outcome = Outcome::RowRefused;
        if (m_rowEnds.size() > 1) {
            outcome = copy(0, m_held.size(), n, false);
            // Not the rows' fault (a lock held past the wait, a timeout, no
            // room): each row alone would wait and fail the same way.
            if (outcome == Outcome::Failed && !connectionLost()) {
                DatabaseInternals::reportFailure(m_db, m_lastError, m_routine, m_copySql, n);
                m_lastFailed = true;
            }
        }
        if (outcome == Outcome::RowRefused)
            outcome = sendOneByOne(n);
        if (connectionLost())
            reportLostConnection(n);
        discard();
        return outcome == Outcome::Sent;
    }

    bool holdsRows() const override { return !m_rowEnds.empty(); }
    void discard() override {
        m_held.clear();
        m_rowEnds.clear();
    }
    bool lastFailed() const override { return m_lastFailed; }

private:
    void writeRow(qint64 key, const std::vector<RowAppender::Value>& row) {
        m_held.append(QByteArray::number(key));
        for (const RowAppender::Value& v : row) {
            m_held.append('\t');
            switch (v.kind) {
            case RowAppender::Kind::Int:
                m_held.append(QByteArray::number(v.integer));
                break;
            case RowAppender::Kind::Double:
                m_held.append(QByteArray::number(v.real, 'g', 17));
                break;
            case RowAppender::Kind::Text:
                appendCopyText(m_held, v.text);
                break;
            default:
                m_held.append("\\N");
            }
        }
        m_held.append('\n');
        m_rowEnds.push_back(m_held.size());
    }

    // Each held row in a COPY of its own, so that only refused rows fail;
    // stops at a failure that is not a row's own.
    Outcome sendOneByOne(qint32 n) {
        Outcome all = Outcome::Sent;
        qsizetype start = 0;
        for (size_t i = 0; i < m_rowEnds.size() && !connectionLost(); ++i) {
            const Outcome one = copy(start, m_rowEnds[i], n, true);
            if (one != Outcome::Sent)
                all = Outcome::RowRefused;
            if (i + 1 == m_rowEnds.size())
                m_lastFailed = one != Outcome::Sent;
            if (one == Outcome::Failed) {
                m_lastFailed = true;
                return Outcome::Failed;
            }
            start = m_rowEnds[i];
        }
        if (connectionLost()) {
            m_lastFailed = true;
            return Outcome::Failed;
        }
        return all;
    }

    // One COPY of the held bytes [from, to); inside a batch under a
    // savepoint, so that a refusal leaves the transaction usable.
    Outcome copy(qsizetype from, qsizetype to, qint32 n, bool report) {
        const bool guarded = DatabaseInternals::impl(m_db).batchDepth > 0;
        if (guarded && !command("SAVEPOINT qv_rows")) {
            m_lastError = errorOf(nullptr, m_conn);
            return Outcome::Failed;
        }
        PGresult* result = PQexec(m_conn, m_copySql.toUtf8().constData());
        if (PQresultStatus(result) == PGRES_COPY_IN) {
            PQclear(result);
            const bool sent = PQputCopyData(m_conn, m_held.constData() + from, int(to - from)) == 1;
            PQputCopyEnd(m_conn, sent ? nullptr : "the rows could not be sent");
            result = PQgetResult(m_conn);
            while (PGresult* more = PQgetResult(m_conn))
                PQclear(more);
        }
        ResultGuard guard{result};
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        if (guarded && !connectionLost()) {
            if (!ok)
                command("ROLLBACK TO SAVEPOINT qv_rows");
            command("RELEASE SAVEPOINT qv_rows");
        }
        if (ok)
            return Outcome::Sent;
        m_lastError = errorOf(result, m_conn);
        if (report && !connectionLost())
            DatabaseInternals::reportFailure(m_db, m_lastError, m_routine, m_copySql, n);
        return rowsAtFault(m_lastError) ? Outcome::RowRefused : Outcome::Failed;
    }

    // Data, constraint and size errors (SQLSTATE classes 22, 23, 54) are
    // the rows' own; anything else would refuse any row.
    static bool rowsAtFault(const QSqlError& error) {
        const QString state = error.nativeErrorCode();
        return state.startsWith(QLatin1String("22")) || state.startsWith(QLatin1String("23")) ||
               state.startsWith(QLatin1String("54"));
    }

    bool command(const char* sql) {
        ResultGuard r{PQexec(m_conn, sql)};
        return PQresultStatus(r.result) == PGRES_COMMAND_OK;
    }

    bool connectionLost() const { return PQstatus(m_conn) != CONNECTION_OK; }

    void reportLostConnection(qint32 n) {
        m_lastFailed = true;
        DatabaseInternals::Impl& d = DatabaseInternals::impl(m_db);
        if (d.batchDepth > 0)
            d.batchBroken = true;
        if (m_lossReported)
            return;
        m_lossReported = true;
        DatabaseInternals::reportFailure(m_db, errorOf(nullptr, m_conn), m_routine, m_copySql, n);
    }

    // The next key drawn ahead for this table; 0 when none can be drawn
    // (reported).
    qint64 nextKey(qint32 n) {
        if (m_nextKey < m_keys.size())
            return m_keys[m_nextKey++];
        if (m_sequence.isEmpty() && !findSequence(n))
            return 0;
        const QByteArray count = QByteArray::number(m_block);
        const char* values[] = {m_sequence.constData(), count.constData()};
        ResultGuard r{PQexecParams(m_conn,
                                   "SELECT nextval($1::regclass) FROM generate_series(1, $2::int)",
                                   2, nullptr, values, nullptr, nullptr, 0)};
        if (PQresultStatus(r.result) != PGRES_TUPLES_OK || PQntuples(r.result) < 1) {
            DatabaseInternals::reportFailure(m_db, errorOf(r.result, m_conn), m_routine, m_copySql,
                                             n);
            return 0;
        }
        m_keys.clear();
        for (int i = 0; i < PQntuples(r.result); ++i)
            m_keys.push_back(QByteArray(PQgetvalue(r.result, i, 0)).toLongLong());
        m_nextKey = 0;
        // A long run of rows draws bigger blocks; a single row wastes few keys.
        m_block = std::min(m_block * 2, kMaxKeyBlock);
        return m_keys[m_nextKey++];
    }

    bool findSequence(qint32 n) {
        // The table name is read as an identifier (folded), the column name
        // as it stands: the catalogue's columns are unquoted, so lower case.
        const QByteArray table = m_table.toUtf8(), column = m_keyColumn.toLower().toUtf8();
        const char* values[] = {table.constData(), column.constData()};
        ResultGuard r{PQexecParams(m_conn, "SELECT pg_get_serial_sequence($1, $2)", 2, nullptr,
                                   values, nullptr, nullptr, 0)};
        if (PQresultStatus(r.result) == PGRES_TUPLES_OK && PQntuples(r.result) == 1 &&
            !PQgetisnull(r.result, 0, 0)) {
            m_sequence = QByteArray(PQgetvalue(r.result, 0, 0));
            return true;
        }
        if (PQresultStatus(r.result) == PGRES_TUPLES_OK)
            DatabaseInternals::reportLayerError(
                m_db, Database::kErrorNoRowWriter,
                QStringLiteral("The table %1 has no key sequence").arg(m_table), m_routine,
                m_copySql, n);
        else
            DatabaseInternals::reportFailure(m_db, errorOf(r.result, m_conn), m_routine, m_copySql,
                                             n);
        return false;
    }

    Database& m_db;
    PGconn* m_conn;
    QString m_table;
    QString m_keyColumn;
    QString m_routine;
    QString m_copySql;
    QByteArray m_held;                // COPY text of the rows held back
    std::vector<qsizetype> m_rowEnds; // where each held row ends in m_held
    QByteArray m_sequence;
    std::vector<qint64> m_keys;
    size_t m_nextKey = 0;
    int m_block = 1;
    bool m_lastFailed = false;
    bool m_lossReported = false;
    QSqlError m_lastError;
};

} // namespace

std::unique_ptr<RowAppender::Writer> makePostgresRowWriter(Database& db, const RowTarget& target) {
    PGconn* conn = postgresHandle(db);
    if (!conn)
        return nullptr;
    return std::make_unique<PostgresRowWriter>(db, conn, target);
}

} // namespace QuorvaneSDK
