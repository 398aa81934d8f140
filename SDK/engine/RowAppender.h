#pragma once
// Appends rows to one table as fast as the engine allows, for the hot
// paths of a catalogue run (a row per file). Each row gets its key at
// once, so rows that depend on it can be written next.
//
// SQLite: one prepared INSERT on the connection's own handle, the key from
// the connection. PostgreSQL: inside a batch, rows are held back and sent
// with COPY, their keys drawn from the table's sequence in blocks; the held
// rows are sent before any other statement of the same Database runs, before
// a commit and when another appender starts holding rows, so every read and
// write sees them and they arrive in the order they were appended. Outside
// a batch each row is sent at once.
//
// A row the engine refuses fails alone (reported like a failed statement),
// also when it was held back with others.
//
// The owner may keep work of its own with the rows it appends in a batch
// (figures summed over the rows, say): given as HeldWork and marked with
// holdWork(), it is done where held rows are sent, after them, and dropped
// when the batch is rolled back.
//
//     RowAppender files(db, "Files", "IDFile", {"IDMedia", "FileName"}, "QuorvaneSDK.set_Files");
//     files.setInt(0, mediaId);
//     files.setText(1, name);
//     const qint64 key = files.append(); // 0 when refused

#include "foundation/OleDate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace QuorvaneSDK {

class Database;

class RowAppender {
public:
    RowAppender(Database& database, const QString& table, const QString& keyColumn,
                const QStringList& columns, const QString& routine);
    ~RowAppender();
    RowAppender(const RowAppender&) = delete;
    RowAppender& operator=(const RowAppender&) = delete;

    // The values of the next row, by column index; a column not set is NULL.
    // They are cleared by append().
    void setNull(int column);
    void setInt(int column, qint64 value);
    void setDouble(int column, double value);
    // NUL characters are removed.
    void setText(int column, const QString& value);
    // The dialect's date text; a date outside years 1-9999 is NULL.
    void setDate(int column, const Date& value);

    // Appends the row; its key, or 0 when it was refused at once (reported).
    qint64 append();
    // Sends the rows held back. False when any of them was refused.
    bool flush();
    // Whether the newest row appended was refused (known once it was sent).
    bool lastRowFailed() const { return m_lastFailed; }
    bool holdsRows() const;

    class HeldWork {
    public:
        virtual ~HeldWork() = default;
        // Runs its statements; false when one failed (reported).
        virtual bool send() = 0;
        // The batch was rolled back: what was kept is forgotten.
        virtual void drop() = 0;
    };
    void setHeldWork(std::unique_ptr<HeldWork> work);
    HeldWork* heldWork() const { return m_heldWork.get(); }
    // The held work has something to send: before the next other statement
    // of the Database, a savepoint or a commit (or at flush()).
    void holdWork();

    // The kinds of values a row holds.
    enum class Kind : unsigned char { Null, Int, Double, Text };
    struct Value {
        Kind kind = Kind::Null;
        qint64 integer = 0;
        double real = 0;
        QByteArray text; // UTF-8
    };

    // What an engine does with the rows (SqliteRowWriter, PostgresRowWriter).
    class Writer;

private:
    friend class Database;
    // The database is going away or closing its connection: statements on
    // its handle end now, held rows are dropped (their transaction is gone).
    void release(bool databaseGone);
    // The batch holding the rows was rolled back: they are dropped.
    void discardHeldRows();
    Writer* writer();

    Database* m_database;
    QString m_table;
    QString m_keyColumn;
    QStringList m_columns;
    QString m_routine;
    std::vector<Value> m_row;
    std::unique_ptr<Writer> m_writer;
    std::unique_ptr<HeldWork> m_heldWork;
    bool m_workHeld = false;
    quint64 m_generation = 0;
    bool m_lastFailed = false;
};

} // namespace QuorvaneSDK
