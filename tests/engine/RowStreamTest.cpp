// Rows read as a stream (Database::readRows, and readManyRows, which reads
// PostgreSQL rows as COPY's text) against both engines: each value as the
// disconnected recordset converts it, NULLs, escapes, dates, failures
// reported, and a failed read inside a batch undoing nothing else.
#include "SdkTestSupport.h"

#include "engine/BatchScope.h"
#include "engine/ManyRows.h"
#include "engine/RowValues.h"
#include "foundation/Errors.h"

#include <stdexcept>

using namespace QuorvaneSDK;

namespace {

// The two ways of reading rows as a stream.
enum class Read { Rows, ManyRows };
// Each test loops over both reading paths and expects the same results from each.
const Read kReads[] = {Read::Rows, Read::ManyRows};

// Gives the label SCOPED_TRACE attaches to failures, so a failure names the path that produced it.
const char* readName(Read how) {
    return how == Read::Rows ? "readRows" : "readManyRows";
}

class RowStreamTest : public QuorvaneTest::EngineTest {
protected:
    // Sends the query through Database::readRows or through readManyRows and returns their result,
    // which is false for a query that fails.
    bool read(Read how, const QString& sql, const std::function<void(const RowValues&)>& each) {
        return how == Read::Rows ? db().readRows(sql, QStringLiteral("test.rows"), each)
                                 : readManyRows(db(), sql, QStringLiteral("test.rows"), each);
    }
    // The key column is generated by the engine on both engines, so the inserts leave ID out and
    // ORDER BY ID gives the insertion order. SQLite keeps Stamp as text.
    void createThings() {
        const QString key = isPostgres() ? QStringLiteral("SERIAL PRIMARY KEY")
                                         : QStringLiteral("INTEGER PRIMARY KEY");
        const QString stamp = isPostgres() ? QStringLiteral("TIMESTAMP") : QStringLiteral("TEXT");
        ASSERT_EQ(db().execute_Sql(QStringLiteral("CREATE TABLE Things (ID ") + key +
                                       QStringLiteral(", Name VARCHAR(255), Size BIGINT, Ratio "
                                                      "DOUBLE PRECISION, Stamp ") +
                                       stamp + QStringLiteral(")"),
                                   QStringLiteral("test.create"))
                      .Number,
                  0);
    }
    // On failure the message shows the values, so it is clear which insert broke.
    void insert(const QString& values) {
        ASSERT_EQ(db().execute_Sql(
                          QStringLiteral("INSERT INTO Things (Name, Size, Ratio, Stamp) VALUES (") +
                              values + QLatin1Char(')'),
                          QStringLiteral("test.insert"))
                      .Number,
                  0)
            << values.toStdString();
    }
};

TEST_P(RowStreamTest, GivesEveryValueAsTheRecordsetConvertsIt) {
    createThings();
    // The rows hold a value beyond 32 bits, an early and a late date, an all-NULL row and empty
    // text, which are the cases where conversions most often differ.
    insert(QStringLiteral("'Ünïcödé ''quoted'' ✓', 6000000000, 0.25, '2010-01-17 13:05:09'"));
    insert(QStringLiteral("'', 0, -1.5, '1900-01-01 00:00:00'"));
    insert(QStringLiteral("NULL, NULL, NULL, NULL"));
    insert(QStringLiteral("'late', 7, 2, '2099-12-31 23:59:59'"));
    const QString sql =
        QStringLiteral("SELECT ID, Name, Size, Ratio, Stamp FROM Things ORDER BY ID");
    const std::optional<Recordset> rs = db().get_Recordset(sql, QStringLiteral("test.recordset"));
    ASSERT_TRUE(rs.has_value());
    // The recordset serves as the reference for each streamed row, so it must hold all four rows.
    ASSERT_EQ(rs->RecordCount(), 4);

    for (const Read how : kReads) {
        SCOPED_TRACE(readName(how));
        qsizetype n = 0;
        ASSERT_TRUE(read(how, sql, [&](const RowValues& row) {
            // An ASSERT inside the callback returns only from the callback. The failure is still
            // recorded, and the count checked afterwards catches any surplus rows.
            ASSERT_LT(n, rs->RecordCount());
            const QString names[] = {QStringLiteral("ID"), QStringLiteral("Name"),
                                     QStringLiteral("Size"), QStringLiteral("Ratio"),
                                     QStringLiteral("Stamp")};
            // rs is const, so a copy is moved to row n instead.
            Recordset at = *rs;
            at.setAbsolutePosition(n);
            // Every column is also read as an integer, as a number and as a null flag, including
            // text columns, so both readers must agree even on conversions that do not fit the
            // column.
            for (int c = 0; c < 5; ++c) {
                SCOPED_TRACE(names[c].toStdString() + " of row " + std::to_string(n));
                EXPECT_EQ(row.isNull(c), at.isNull(names[c]));
                EXPECT_EQ(row.integer(c), at.toLongLong(names[c]));
                EXPECT_EQ(row.number(c), at.toDouble(names[c]));
            }
            EXPECT_EQ(row.text(1), at.text(QStringLiteral("Name")));
            EXPECT_EQ(row.date(4), at.toDate(QStringLiteral("Stamp")));
            ++n;
        }));
        EXPECT_EQ(n, 4);
    }
}

TEST_P(RowStreamTest, ReadsStoredDatesAndNoDateFromOtherText) {
    // On SQLite, Stamp is plain text and may hold anything; a PostgreSQL timestamp column cannot.
    if (isPostgres())
        GTEST_SKIP() << "a timestamp column holds no other text";
    createThings();
    // The ISO form with a T separator is read as a date.
    insert(QStringLiteral("'a', 1, 1, '2010-01-17T13:05:09'"));
    insert(QStringLiteral("'b', 1, 1, 'not a date'"));
    // February 30 does not exist, so this text gives a null date just like text that is no date at
    // all.
    insert(QStringLiteral("'c', 1, 1, '2010-02-30 10:00:00'"));
    // A date with no time compares equal to fromParts called with the date alone.
    insert(QStringLiteral("'d', 1, 1, '2010-01-17'"));
    QList<Date> dates;
    ASSERT_TRUE(db().readRows(QStringLiteral("SELECT Stamp FROM Things ORDER BY ID"),
                              QStringLiteral("test.rows"),
                              [&](const RowValues& row) { dates << row.date(0); }));
    ASSERT_EQ(dates.size(), 4);
    EXPECT_EQ(dates[0], Date::fromParts(2010, 1, 17, 13, 5, 9));
    EXPECT_TRUE(dates[1].isNull());
    EXPECT_TRUE(dates[2].isNull());
    EXPECT_EQ(dates[3], Date::fromParts(2010, 1, 17));
}

TEST_P(RowStreamTest, AFailingQueryIsReportedAndGivesNoRow) {
    createThings();
    for (const Read how : kReads) {
        SCOPED_TRACE(readName(how));
        // The count is taken afresh for each path, so errors from the previous iteration are not
        // counted again.
        const qsizetype before = Errors::shared().count();
        int rows = 0;
        EXPECT_FALSE(read(how, QStringLiteral("SELECT Nothing FROM NoSuchTable"),
                          [&](const RowValues&) { ++rows; }));
        EXPECT_EQ(rows, 0);
        EXPECT_GT(Errors::shared().count(), before);
        EXPECT_NE(Errors::shared().get_LastError().Number, 0);
        // The connection serves the next query.
        insert(QStringLiteral("'after', 1, 1, NULL"));
        EXPECT_TRUE(read(how, QStringLiteral("SELECT Name FROM Things"),
                         [&](const RowValues& row) { EXPECT_EQ(row.text(0), "after"); }));
        // Emptying the table lets the next iteration's check that the only Name is "after" hold
        // again.
        ASSERT_EQ(
            db().execute_Sql(QStringLiteral("DELETE FROM Things"), QStringLiteral("test")).Number,
            0);
    }
}

// A statement that fails while its rows are made (a division by zero on
// the last row; PostgreSQL makes the ordered rows before it sends any).
TEST_P(RowStreamTest, AQueryFailingAtARowIsReported) {
    createThings();
    // Size is inserted as 2, 1, 0 in that order, so ID order puts the zero last: 10/2 gives 5,
    // 10/1 gives 10, and then the division by zero.
    for (int i = 2; i >= 0; --i)
        insert(QStringLiteral("'n', %1, 1, NULL").arg(i));
    for (const Read how : kReads) {
        SCOPED_TRACE(readName(how));
        QList<qint64> quotients;
        const bool ok = read(how, QStringLiteral("SELECT 10 / Size FROM Things ORDER BY ID"),
                             [&](const RowValues& row) { quotients << row.integer(0); });
        // On PostgreSQL the ordered rows are made before any is sent, so the failure can come
        // before all three rows arrive, and the read reports false.
        if (isPostgres()) {
            EXPECT_FALSE(ok);
            EXPECT_LT(quotients.size(), 3);
        } else {
            EXPECT_TRUE(ok); // SQLite gives NULL for a division by zero
            // SQLite's NULL for the division by zero reads as 0 through integer().
            EXPECT_EQ(quotients, (QList<qint64>{5, 10, 0}));
        }
        // The connection must still answer after the failed read, on either engine.
        EXPECT_TRUE(read(how, QStringLiteral("SELECT count(*) FROM Things"),
                         [&](const RowValues& row) { EXPECT_EQ(row.integer(0), 3); }));
    }
}

TEST_P(RowStreamTest, TextWithControlCharactersAndBackslashesComesBackWhole) {
    createThings();
    // Tab, newline and backslash are what COPY's text form escapes; "\N"
    // is its NULL and "\." its old end mark, as text here.
    const QStringList names{QStringLiteral("tab\there"),     QStringLiteral("two\nlines\r"),
                            QStringLiteral("back\\slash\\"), QStringLiteral("\\N"),
                            QStringLiteral("\\."),           QStringLiteral("bell\x07 é ✓ 😀"),
                            QStringLiteral("\\x41\\101")};
    for (const QString& name : names)
        insert(QStringLiteral("'") +
               QString(name).replace(QLatin1Char('\''), QStringLiteral("''")) +
               QStringLiteral("', 1, 1, NULL"));
    for (const Read how : kReads) {
        SCOPED_TRACE(readName(how));
        QStringList texts, bytes;
        ASSERT_TRUE(read(how, QStringLiteral("SELECT Name FROM Things ORDER BY ID"),
                         [&](const RowValues& row) {
                             texts << row.text(0);
                             // The raw UTF-8 bytes, decoded, must match as well as text() does.
                             bytes << QString::fromUtf8(row.utf8(0));
                         }));
        EXPECT_EQ(texts, names);
        EXPECT_EQ(bytes, names);
    }
}

TEST_P(RowStreamTest, EmptyTextIsNotNull) {
    createThings();
    insert(QStringLiteral("'', 0, 0, NULL"));
    insert(QStringLiteral("NULL, NULL, NULL, NULL"));
    for (const Read how : kReads) {
        SCOPED_TRACE(readName(how));
        QList<bool> nulls;
        ASSERT_TRUE(read(how, QStringLiteral("SELECT Name, Size FROM Things ORDER BY ID"),
                         [&](const RowValues& row) {
                             nulls << row.isNull(0) << row.isNull(1);
                             // utf8() is empty for both empty text and NULL; only isNull() tells
                             // them apart.
                             EXPECT_TRUE(row.utf8(0).isEmpty());
                             if (how == Read::ManyRows) {
                                 // For readManyRows, a column index beyond the two selected reads
                                 // as null rather than failing.
                                 EXPECT_TRUE(row.isNull(5)); // past the last column
                             }
                         }));
        // There are two flags per row: the first row has empty text and 0, neither NULL, and the
        // second row has both NULL.
        EXPECT_EQ(nulls, (QList<bool>{false, false, true, true}));
    }
}

TEST_P(RowStreamTest, ThrowingFromARowLeavesTheConnectionUsable) {
    createThings();
    // With 100 rows, throwing at the first row leaves most of the result unread, so the next read
    // shows the connection has recovered from a read abandoned midway.
    for (int i = 0; i < 100; ++i)
        insert(QStringLiteral("'row', %1, 1, NULL").arg(i));
    for (const Read how : kReads) {
        SCOPED_TRACE(readName(how));
        // The exception passes out of read() unchanged.
        EXPECT_THROW(read(how, QStringLiteral("SELECT Name FROM Things"),
                          [](const RowValues&) { throw std::runtime_error("stop"); }),
                     std::runtime_error);
        qint64 rows = 0;
        EXPECT_TRUE(read(how, QStringLiteral("SELECT count(*) FROM Things"),
                         [&](const RowValues& row) { rows = row.integer(0); }));
        EXPECT_EQ(rows, 100);
    }
}

TEST_P(RowStreamTest, AFailedReadInABatchUndoesNothingElse) {
    createThings();
    for (const Read how : kReads) {
        SCOPED_TRACE(readName(how));
        // Each path gets its own batch, committed at the end of the iteration, so the failed read
        // must leave the rows inserted before and after it in place.
        BatchScope batch(db());
        ASSERT_TRUE(batch.isActive());
        insert(QStringLiteral("'kept', 1, 1, NULL"));
        EXPECT_FALSE(
            read(how, QStringLiteral("SELECT Nothing FROM NoSuchTable"), [](const RowValues&) {}));
        insert(QStringLiteral("'also kept', 2, 1, NULL"));
        ASSERT_TRUE(batch.commit());
    }
    QStringList names;
    ASSERT_TRUE(db().readRows(QStringLiteral("SELECT Name FROM Things ORDER BY ID"),
                              QStringLiteral("test.rows"),
                              [&](const RowValues& row) { names << row.text(0); }));
    // Two iterations, each adding "kept" and "also kept", give four rows in ID order.
    EXPECT_EQ(names, (QStringList{"kept", "also kept", "kept", "also kept"}));
}

QUORVANE_ENGINE_TEST_SUITE(RowStreamTest);

} // namespace
