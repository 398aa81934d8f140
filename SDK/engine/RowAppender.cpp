/*
 * Collects one row of typed values at a time and passes it to an engine Writer. The Writer is made
 * lazily and rebuilt whenever the Database's connection generation moves on. Each appender
 * registers itself with its Database, which marks at most one appender as `holding`. Before an
 * appender appends or holds work, it flushes any other holder, so held rows and held work reach
 * the engine in order. Destruction flushes and unregisters. release and discardHeldRows drop what
 * is held without sending it.
 */
#include "engine/RowAppender.h"

#include "engine/DatabaseImpl.h"
#include "engine/RowWriter.h"

#include <algorithm>

namespace QuorvaneSDK {
namespace {

// The text as UTF-8 without NUL characters, written into `out`'s own buffer
// (which keeps its room from row to row: no allocation per value).
void utf8Into(QByteArray& out, const QString& text) {
    const qsizetype size = text.size();
    // Three bytes per UTF-16 unit is enough: a BMP character needs at most 3, and a surrogate pair
    // needs 4 bytes for 2 units.
    out.resize(size * 3);
    char* p = out.data();
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < size; ++i) {
        const char32_t c = s[i];
        if (c == 0)
            continue;
        if (c < 0x80) {
            *p++ = char(c);
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c < 0xDC00 && i + 1 < size && s[i + 1] >= 0xDC00 &&
                   s[i + 1] < 0xE000) {
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is
            // written as four bytes.
            const char32_t full = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
            *p++ = char(0xF0 | (full >> 18));
            *p++ = char(0x80 | ((full >> 12) & 0x3F));
            *p++ = char(0x80 | ((full >> 6) & 0x3F));
            *p++ = char(0x80 | (full & 0x3F));
        } else if (c >= 0xD800 && c < 0xE000) {
            *p++ = '?'; // a lone surrogate, as QString::toUtf8 writes it
        } else {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    // Shrinks the array to the bytes actually written, since NULs and multi-unit characters leave
    // the reserved size too large.
    out.truncate(p - out.constData());
}

} // namespace

RowAppender::RowAppender(Database& database, const QString& table, const QString& keyColumn,
                         const QStringList& columns, const QString& routine)
    : m_database(&database), m_table(table), m_keyColumn(keyColumn), m_columns(columns),
      m_routine(routine), m_row(size_t(columns.size())) {
    // Registration lets the Database flush, release or discard this appender, and the destructor
    // undoes it.
    database.d->appenders.push_back(this);
}

RowAppender::~RowAppender() {
    if (!m_database)
        return;
    flush(); // held rows belong to the open batch: they are not dropped
    std::vector<RowAppender*>& list = m_database->d->appenders;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Clearing the mark keeps the Database from ever flushing a destroyed appender.
    if (m_database->d->holding == this)
        m_database->d->holding = nullptr;
}

void RowAppender::setNull(int column) {
    // An index outside the columns is ignored silently, in this setter and in the ones below.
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
    utf8Into(v.text, value);
}

void RowAppender::setDate(int column, const Date& value) {
    if (column < 0 || size_t(column) >= m_row.size())
        return;
    Value& v = m_row[size_t(column)];
    v.text.resize(19);
    // A date that cannot be written makes the column NULL. The 19 bytes stay allocated for the
    // next use.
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
    // A connection that cannot be opened gives no writer, so append() returns 0 for the row.
    if (!db.ensureOpen(true, false, &failure))
        return nullptr;
    // A writer is rebuilt only for a new generation; otherwise the existing one is kept after
    // ensureOpen.
    if (!m_writer || m_generation != db.d->generation) {
        m_writer.reset();
        const RowTarget target{m_table, m_keyColumn, m_columns, m_routine};
        // The SqlServer dialect gets the PostgreSQL writer; every other dialect gets the SQLite
        // one.
        m_writer = db.d->dialect == SqlSyntax::SqlServer ? makePostgresRowWriter(db, target)
                                                         : makeSqliteRowWriter(db, target);
        m_generation = db.d->generation;
        // m_writer stays null, so the next append tries to create a writer again and reports
        // again.
        if (!m_writer)
            DatabaseInternals::reportLayerError(
                db, Database::kErrorNoRowWriter,
                QStringLiteral("The connection gives no handle to append rows through"), m_routine,
                m_table, d.statementCounter);
    }
    return m_writer.get();
}

qint64 RowAppender::append() {
    // The key stays 0 when the database is gone, no writer exists or the row was refused.
    qint64 key = 0;
    if (m_database) {
        Database::Impl& d = *m_database->d;
        // Rows reach the engine in the order they were appended.
        if (d.holding && d.holding != this)
            d.holding->flush();
        if (Writer* w = writer()) {
            key = w->append(m_row);
            // Only a row the writer kept back, inside a PostgreSQL batch, makes this appender the
            // holder.
            if (w->holdsRows())
                d.holding = this;
        }
    }
    m_lastFailed = key == 0;
    // The row is reset to NULL even after a refusal, so every column must be set again for the
    // next row.
    for (Value& v : m_row)
        v.kind = Kind::Null;
    return key;
}

bool RowAppender::flush() {
    if (!m_database)
        return true;
    if (m_database->d->holding == this)
        m_database->d->holding = nullptr;
    bool ok = true;
    if (m_writer && m_writer->holdsRows()) {
        ok = m_writer->flush();
        m_lastFailed = m_writer->lastFailed();
    }
    // After the rows, which the work may read; its own statements find
    // nothing held any more.
    if (m_workHeld && m_heldWork) {
        m_workHeld = false;
        // The held work is sent even when rows were refused, and either failure makes the result
        // false.
        ok = m_heldWork->send() && ok;
    }
    return ok;
}

void RowAppender::setHeldWork(std::unique_ptr<HeldWork> work) {
    // Work that was pending is dropped, not sent, when it is replaced.
    if (m_workHeld && m_heldWork)
        m_heldWork->drop();
    m_workHeld = false;
    m_heldWork = std::move(work);
}

void RowAppender::holdWork() {
    if (!m_database || !m_heldWork)
        return;
    m_workHeld = true;
    Database::Impl& d = *m_database->d;
    // Keeps the order: rows another appender holds go out before this one's work is marked.
    if (d.holding && d.holding != this)
        d.holding->flush();
    d.holding = this;
}

void RowAppender::discardHeldRows() {
    if (m_writer)
        m_writer->discard();
    if (m_workHeld && m_heldWork)
        m_heldWork->drop();
    m_workHeld = false;
    if (m_database && m_database->d->holding == this)
        m_database->d->holding = nullptr;
}

void RowAppender::release(bool databaseGone) {
    discardHeldRows();
    m_writer.reset();
    // With the database gone, the destructor neither flushes nor touches its list.
    if (databaseGone)
        m_database = nullptr;
}

} // namespace QuorvaneSDK
