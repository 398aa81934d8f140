// Rows into a PostgreSQL table with COPY. Inside a batch the rows stream
// into one open COPY as they are appended, so the server stores them while
// the client goes on (the two work side by side); the COPY ends before any
// other statement, at a commit and every few thousand rows, and only then
// does the client wait for the server. Keys are drawn from the table's
// sequence ahead, in growing blocks, so each row has its key before it is
// sent. A COPY that the server refuses is undone (a savepoint guards it) and
// its rows, kept until it ends, are sent again one by one, so that only the
// refused row fails.
#include "engine/DatabaseImpl.h"
#include "engine/PgCopy.h"
#include "engine/RowWriter.h"

#include <QSqlDriver>

#include <algorithm>

namespace QuorvaneSDK {

PGconn* DatabaseInternals::serverHandle(const Database& db) {
    const QVariant handle = DatabaseInternals::connection(db).driver()->handle();
    // The type is named by the struct behind the typedef in some builds.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

namespace {

// A COPY ends (and the client waits for the server) at the latest after
// this many rows or bytes; they are kept until then to be sent again alone
// should the server refuse one of them.
constexpr size_t kMaxHeldRows = 50000;
constexpr qsizetype kMaxHeldBytes = 16 * 1024 * 1024;
// Keys drawn at a time: inside a batch a whole COPY's worth, outside one a
// block that starts at one key and doubles.
constexpr int kBatchKeyBlock = 16384;
constexpr int kMaxKeyBlock = 4096;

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

class PostgresRowWriter : public RowAppender::Writer {
    using Outcome = PgCopy::Outcome;

public:
    PostgresRowWriter(Database& db, PGconn* conn, const RowTarget& t)
        : m_db(db), m_conn(conn), m_table(t.table), m_keyColumn(t.keyColumn), m_routine(t.routine),
          m_copySql(QStringLiteral("COPY ") + t.table + QStringLiteral(" (") + t.keyColumn +
                    QStringLiteral(", ") + t.columns.join(QStringLiteral(", ")) +
                    QStringLiteral(") FROM STDIN")),
          m_copy(conn, m_copySql.toUtf8()) {}
    ~PostgresRowWriter() override { discard(); }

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
        // No other query may run while a COPY is open: keys are drawn
        // between two of them.
        if (m_nextKey >= m_keys.size() && m_copy.begun())
            flush();
        const qint64 key = nextKey(n, d.batchDepth > 0);
        if (key == 0)
            return 0;
        const qsizetype start = m_held.size();
        writeRow(key, row);
        m_lastFailed = false;
        if (d.batchDepth == 0)
            return flush() ? key : 0;
        if (!m_copy.begun())
            m_copy.begin(true);
        m_copy.put(m_held.constData() + start, m_held.size() - start);
        if (m_rowEnds.size() >= kMaxHeldRows || m_held.size() >= kMaxHeldBytes)
            flush();
        return key;
    }

    bool flush() override {
        if (m_rowEnds.empty()) {
            m_copy.abandon();
            return true;
        }
        DatabaseInternals::Impl& d = DatabaseInternals::impl(m_db);
        const qint32 n = d.statementCounter;
        d.standingStale = true; // rows stored past the batch's standing savepoint
        const bool together = m_copy.begun() || m_rowEnds.size() > 1;
        Outcome outcome = Outcome::RowRefused;
        if (together) {
            if (!m_copy.begun()) {
                m_copy.begin(DatabaseInternals::impl(m_db).batchDepth > 0);
                m_copy.put(m_held.constData(), m_held.size());
            }
            outcome = m_copy.end();
        }
        if (outcome == Outcome::RowRefused && (!together || m_rowEnds.size() > 1)) {
            outcome = sendOneByOne(n);
        } else if (outcome != Outcome::Sent && !m_copy.connectionLost()) {
            // Not the rows' fault (a lock held past the wait, a timeout, no
            // room), or the one row refused: told once, nothing tried again.
            DatabaseInternals::reportFailure(m_db, m_copy.error(), m_routine, m_copySql, n);
            m_lastFailed = true;
        }
        if (m_copy.connectionLost())
            reportLostConnection(n);
        dropHeld();
        return outcome == Outcome::Sent;
    }

    bool holdsRows() const override { return !m_rowEnds.empty(); }
    // The held rows are dropped (their batch is rolled back or gone); an
    // open COPY ends as refused, so that nothing of it is stored.
    void discard() override {
        m_copy.abandon();
        dropHeld();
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

    void dropHeld() {
        m_held.clear();
        m_rowEnds.clear();
    }

    // Each held row in a COPY of its own, so that only refused rows fail;
    // stops at a failure that is not a row's own.
    Outcome sendOneByOne(qint32 n) {
        const bool guarded = DatabaseInternals::impl(m_db).batchDepth > 0;
        Outcome all = Outcome::Sent;
        qsizetype start = 0;
        for (size_t i = 0; i < m_rowEnds.size() && !m_copy.connectionLost(); ++i) {
            m_copy.begin(guarded);
            m_copy.put(m_held.constData() + start, m_rowEnds[i] - start);
            const Outcome one = m_copy.end();
            start = m_rowEnds[i];
            if (one == Outcome::Sent) {
                if (i + 1 == m_rowEnds.size())
                    m_lastFailed = false;
                continue;
            }
            all = Outcome::RowRefused;
            m_lastFailed = true;
            if (m_copy.connectionLost())
                break;
            DatabaseInternals::reportFailure(m_db, m_copy.error(), m_routine, m_copySql, n);
            if (one == Outcome::Failed)
                return Outcome::Failed;
        }
        if (m_copy.connectionLost()) {
            m_lastFailed = true;
            return Outcome::Failed;
        }
        return all;
    }

    void reportLostConnection(qint32 n) {
        m_lastFailed = true;
        DatabaseInternals::Impl& d = DatabaseInternals::impl(m_db);
        if (d.batchDepth > 0)
            d.batchBroken = true;
        if (m_lossReported)
            return;
        m_lossReported = true;
        DatabaseInternals::reportFailure(m_db, pgError(nullptr, m_conn), m_routine, m_copySql, n);
    }

    // The next key drawn ahead for this table; 0 when none can be drawn
    // (reported).
    qint64 nextKey(qint32 n, bool inBatch) {
        if (m_nextKey < m_keys.size())
            return m_keys[m_nextKey++];
        if (m_sequence.isEmpty() && !findSequence(n))
            return 0;
        const QByteArray count = QByteArray::number(inBatch ? kBatchKeyBlock : m_block);
        const char* values[] = {m_sequence.constData(), count.constData()};
        ResultGuard r{PQexecParams(m_conn,
                                   "SELECT nextval($1::regclass) FROM generate_series(1, $2::int)",
                                   2, nullptr, values, nullptr, nullptr, 0)};
        if (PQresultStatus(r.result) != PGRES_TUPLES_OK || PQntuples(r.result) < 1) {
            DatabaseInternals::reportFailure(m_db, pgError(r.result, m_conn), m_routine, m_copySql,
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
            DatabaseInternals::reportFailure(m_db, pgError(r.result, m_conn), m_routine, m_copySql,
                                             n);
        return false;
    }

    Database& m_db;
    PGconn* m_conn;
    QString m_table;
    QString m_keyColumn;
    QString m_routine;
    QString m_copySql;
    PgCopy m_copy;
    QByteArray m_held;                // COPY text of the rows held back
    std::vector<qsizetype> m_rowEnds; // where each held row ends in m_held
    QByteArray m_sequence;
    std::vector<qint64> m_keys;
    size_t m_nextKey = 0;
    int m_block = 1;
    bool m_lastFailed = false;
    bool m_lossReported = false;
};

} // namespace

std::unique_ptr<RowAppender::Writer> makePostgresRowWriter(Database& db, const RowTarget& target) {
    PGconn* conn = DatabaseInternals::serverHandle(db);
    if (!conn)
        return nullptr;
    return std::make_unique<PostgresRowWriter>(db, conn, target);
}

} // namespace QuorvaneSDK
