/*
 * Each row is built in m_row through the set* calls and handed by append() to a writer chosen by
 * the connection's dialect, after which every value resets to null. Each appender registers in its
 * database's appenders list. The database's holding pointer names the appender whose writer has
 * unsent rows, so that another appender flushes it first. Writers are rebuilt when the connection
 * generation changes, and release() drops the writer and can detach from the database.
 */
#include "foundation/RowAppender.h"

#include "foundation/DatabaseImpl.h"
#include "foundation/RowWriter.h"

#include <algorithm>

namespace QuorvaneSDK {

RowAppender::RowAppender(Database& database, const QString& table, const QString& keyColumn,
                         const QStringList& columns, const QString& routine)
    : m_database(&database), m_table(table), m_keyColumn(keyColumn), m_columns(columns),
      m_routine(routine), m_row(size_t(columns.size())) {
    // Registering lets the Database reach every live appender; the destructor removes the entry
    // again.
    database.d->appenders.push_back(this);
}

RowAppender::~RowAppender() {
    if (!m_database)
        return;
    flush(); // held rows belong to the open batch: they are not dropped
    // After the flush the appender leaves the list and clears holding, so the database keeps no
    // pointer to a destroyed appender.
    std::vector<RowAppender*>& list = m_database->d->appenders;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (m_database->d->holding == this)
        m_database->d->holding = nullptr;
}

void RowAppender::setNull(int column) {
    // Every setter ignores an out-of-range column without reporting it.
    if (column >= 0 && size_t(column) < m_row.size())
        m_row[size_t(column)].kind = Kind::Null;
}

void RowAppender::setInt(int column, qint64 value) {
    if (column < 0 || size_t(column) >= m_row.size())
        return;
    Value& v = m_row[size_t(column)];
    v.kind = Kind::Int;
    v.integer = value;
}

void RowAppender::setDouble(int column, double value) {
    if (column < 0 || size_t(column) >= m_row.size())
        return;
    Value& v = m_row[size_t(column)];
    v.kind = Kind::Double;
    v.real = value;
}

void RowAppender::setText(int column, const QString& value) {
    if (column < 0 || size_t(column) >= m_row.size())
        return;
    Value& v = m_row[size_t(column)];
    v.kind = Kind::Text;
    v.text = value.toUtf8();
    // NUL bytes are removed from the UTF-8 text, so "a\0b" is stored as "ab".
    if (v.text.contains('\0'))
        v.text.replace(QByteArray(1, '\0'), QByteArray());
}

void RowAppender::setDate(int column, const Date& value) {
    if (column < 0 || size_t(column) >= m_row.size())
        return;
    Value& v = m_row[size_t(column)];
    // writeText fills exactly these 19 bytes; a non-finite value or a year outside 1 to 9999 makes
    // the column null instead.
    v.text.resize(19);
    v.kind = value.writeText(v.text.data()) ? Kind::Text : Kind::Null;
}

bool RowAppender::holdsRows() const {
    return m_writer && m_writer->holdsRows();
}

RowAppender::Writer* RowAppender::writer() {
    Database& db = *m_database;
    const Database::Impl& d = *db.d;
    // The connection only closes through closeConnection(), which moves the
    // generation on: a writer of this generation needs no further check.
    if (m_writer && m_generation == d.generation && d.open && d.openedVersion == d.settingsVersion)
        return m_writer.get();
    ErrorObject failure;
    // If opening fails, no writer is built and append() returns key 0.
    if (!db.ensureOpen(true, false, &failure))
        return nullptr;
    // A changed generation means the connection was reopened, so the old writer is dropped before
    // a new one is made for it.
    if (!m_writer || m_generation != db.d->generation) {
        m_writer.reset();
        const RowTarget target{m_table, m_keyColumn, m_columns, m_routine};
        m_writer = db.d->dialect == SqlSyntax::SqlServer ? makePostgresRowWriter(db, target)
                                                         : makeSqliteRowWriter(db, target);
        m_generation = db.d->generation;
        if (!m_writer)
            DatabaseInternals::reportLayerError(
                db, Database::kErrorNoRowWriter,
                QStringLiteral("The connection gives no handle to append rows through"), m_routine,
                m_table, d.statementCounter);
    }
    return m_writer.get();
}

qint64 RowAppender::append() {
    qint64 key = 0;
    if (m_database) {
        Database::Impl& d = *m_database->d;
        // Rows reach the engine in the order they were appended.
        if (d.holding && d.holding != this)
            d.holding->flush();
        if (Writer* w = writer()) {
            key = w->append(m_row);
            // A writer that still holds rows marks this appender as the one to flush before any
            // other appender appends.
            if (w->holdsRows())
                d.holding = this;
        }
        m_database->pumpEvents();
    }
    // A key of 0 marks failure. In every case the values reset to null for the next row.
    m_lastFailed = key == 0;
    for (Value& v : m_row)
        v.kind = Kind::Null;
    return key;
}

bool RowAppender::flush() {
    if (!m_writer || !m_database)
        return true;
    if (m_database->d->holding == this)
        m_database->d->holding = nullptr;
    if (!m_writer->holdsRows())
        return true;
    const bool ok = m_writer->flush();
    // After a flush, the failure flag follows the writer's own flag rather than the flush result.
    m_lastFailed = m_writer->lastFailed();
    return ok;
}

void RowAppender::discardHeldRows() {
    if (m_writer)
        m_writer->discard();
    if (m_database && m_database->d->holding == this)
        m_database->d->holding = nullptr;
}

void RowAppender::release(bool databaseGone) {
    // Unlike the destructor, this drops held rows without sending them.
    discardHeldRows();
    m_writer.reset();
    if (databaseGone)
        m_database = nullptr;
}

} // namespace QuorvaneSDK
