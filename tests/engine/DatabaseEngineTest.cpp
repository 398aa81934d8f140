// The database layer against both engines: statements, queries, NULLs,
// errors, batches, blobs and text round trips.
#include "SdkTestSupport.h"

#include "engine/BatchScope.h"
#include "engine/DatabaseImpl.h"
#include "engine/PreparedStatement.h"
#include "engine/RowAppender.h"
#include "foundation/Errors.h"

#include <QRandomGenerator>

using namespace QuorvaneSDK;
using QuorvaneTest::Engine;

namespace {

// Fixture for the tests run against each engine. Its helpers pick the column types of the engine
// under test, build the People table and read counts and names back, so each test can state its
// expectations the same way for SQLite and PostgreSQL.
class DatabaseEngineTest : public QuorvaneTest::EngineTest {
protected:
    // The key column is auto-numbered on both engines, so a fresh table hands out keys 1, 2, 3… in
    // insertion order. Tests such as the text round trip and nameOf(1) rely on that.
    QString keyType() const {
        return isPostgres() ? QStringLiteral("SERIAL PRIMARY KEY")
                            : QStringLiteral("INTEGER PRIMARY KEY");
    }
    QString blobType() const {
        return isPostgres() ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    }

    // The UNIQUE constraint on Name is what the failure tests break on purpose. A second 'Ada' is
    // their standard way to make a statement fail with uniqueViolationNumber().
    void createPeople() {
        ASSERT_EQ(
            db().execute_Sql(
                    "CREATE TABLE People (IDPerson " + keyType() +
                        ", Name VARCHAR(255) NOT NULL UNIQUE, Age INTEGER, Note VARCHAR(255))",
                    "test.create")
                .Number,
            0);
    }

    // Gives -1 when the query yields no recordset, so a failed read cannot pass for an empty
    // table. The column is aliased n but read as "N", which relies on field lookup ignoring case.
    int count(const QString& table = QStringLiteral("People")) {
        auto rs = db().get_Recordset("SELECT Count(*) AS n FROM " + table, "test.count");
        return rs ? static_cast<int>(rs->toLongLong("N")) : -1;
    }

    QString nameOf(int id) {
        auto rs = db().get_Recordset(
            QStringLiteral("SELECT Name FROM People WHERE IDPerson = %1").arg(id), "test.name");
        return rs && !rs->Eof() ? rs->text("name") : QStringLiteral("<none>");
    }

    // The PostgreSQL number is derived from the SQLSTATE text by the layer's own sqlStateToNumber,
    // so the test expects exactly the number the layer reports for that state.
    qint32 uniqueViolationNumber() const {
        // SQLITE_CONSTRAINT_UNIQUE; SQLSTATE 23505
        return isPostgres() ? Database::sqlStateToNumber("23505") : 2067;
    }
};

// Exercises plain statements, then reads the rows back through a Recordset: moving over it,
// looking fields up by name, reading missing fields and running empty queries.
TEST_P(DatabaseEngineTest, StatementsAndQueries) {
    createPeople();
    for (const char* sql : {"INSERT INTO People (Name, Age) VALUES ('Ada', 36)",
                            "INSERT INTO People (Name, Age) VALUES ('Bob', 7)",
                            "INSERT INTO People (Name, Age) VALUES ('Cy', 70)"})
        ASSERT_EQ(db().execute_Sql(sql, "test.insert").Number, 0) << sql;
    // Bob's age goes from 7 to 8, so the ages read back in name order are 36, 8, 70.
    ASSERT_EQ(
        db().execute_Sql("UPDATE People SET Age = Age + 1 WHERE Name = 'Bob'", "test.update", false)
            .Number,
        0);

    auto rs =
        db().get_Recordset("SELECT IDPerson, Name, Age FROM People ORDER BY Name", "test.query");
    ASSERT_TRUE(rs.has_value());
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(rs->FieldCount(), 3);
    QStringList names;
    QList<qint64> ages;
    // MoveFirst then MoveNext until Eof visits each of the three rows once, ordered by Name.
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        names << rs->text("NAME"); // field names are found without regard to case
        ages << rs->Fields("age").toLongLong();
    }
    EXPECT_EQ(names, QStringList({"Ada", "Bob", "Cy"}));
    EXPECT_EQ(ages, QList<qint64>({36, 8, 70}));
    // A field name not in the result gives an invalid QVariant rather than an error.
    EXPECT_FALSE(rs->Fields("missing").isValid());

    auto empty = db().get_Recordset("SELECT Name FROM People WHERE Age > 1000", "test.none");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->RecordCount(), 0);
    // A query with no matching rows still gives a recordset, with a count of 0 and Eof already
    // true.
    EXPECT_TRUE(empty->Eof());

    // floating-point division, as the catalogue's statistics expect
    auto avg = db().get_Recordset("SELECT Sum(Age)/1024000.0 AS s FROM People", "test.sum");
    ASSERT_TRUE(avg.has_value());
    // The ages sum to 36 + 8 + 70 = 114. With the .0 the engine must give 114 / 1024000 ≈ 0.000111
    // and not the integer 0.
    EXPECT_NEAR(avg->toDouble("s"), 114 / 1024000.0, 1e-12);
}

// A statement that fails part way must leave nothing behind. It must also report the engine's own
// error number and send exactly one error event carrying the routine, the SQL and the engine name.
TEST_P(DatabaseEngineTest, FailingStatementIsRolledBackWithTheEngineNumber) {
    createPeople();
    ASSERT_EQ(db().execute_Sql("INSERT INTO People (Name) VALUES ('Ada')", "test.insert").Number,
              0);
    QuorvaneTest::MessageRecorder recorder;
    // Taken before the failing call, so the check further down can tell that exactly one error was
    // pushed to the shared list.
    const qint64 before = Errors::shared().totalPushed();

    // the first row is fine, the second breaks the unique name: neither stays
    const QString sql = "INSERT INTO People (Name) VALUES ('Zed'), ('Ada')";
    const ErrorObject e = db().execute_Sql(sql, "QuorvaneSDK.test_insert");
    EXPECT_EQ(e.Number, uniqueViolationNumber()) << e.Description.toStdString();
    EXPECT_FALSE(e.Description.isEmpty());
    if (isPostgres()) {
        EXPECT_TRUE(e.Description.contains("23505"));
    }
    EXPECT_FALSE(e.OccuredOn.isNull());
    // Only the earlier 'Ada' remains: 'Zed' from the failing statement was taken back too.
    EXPECT_EQ(count(), 1);

    ASSERT_EQ(recorder.errors.size(), 1);
    const auto& event = recorder.errors.first();
    EXPECT_EQ(event.routine, "QuorvaneSDK.test_insert");
    // The class name expected is the part of the routine name before the dot.
    EXPECT_EQ(event.className, "QuorvaneSDK");
    // The extra information ends with "::" followed by the full SQL text, so the failing statement
    // can be found from the event alone.
    EXPECT_TRUE(event.additionalInformation.endsWith("::" + sql));
    EXPECT_TRUE(event.showInstanceInfo);
    EXPECT_EQ(event.error.DBUsed, isPostgres() ? "PostgreSQL" : "SQLite");
    EXPECT_EQ(Errors::shared().totalPushed(), before + 1);
    EXPECT_EQ(Errors::shared().get_LastError().Number, e.Number);

    // a query the engine rejects: no recordset, reported with the caller's flag
    EXPECT_FALSE(db().get_Recordset("SELECT Nope FROM People", "test.bad", true).has_value());
    // The rejected query adds a second event. Passing true as the third argument leads to
    // showInstanceInfo being false in it, the opposite of the statement's event.
    ASSERT_EQ(recorder.errors.size(), 2);
    EXPECT_FALSE(recorder.errors.last().showInstanceInfo);
    // the connection is still usable afterwards
    EXPECT_EQ(count(), 1);
}

// NULL must stay visible through the typed readers, and an empty text must not be read as NULL.
TEST_P(DatabaseEngineTest, NullsAreVisible) {
    createPeople();
    ASSERT_EQ(db().execute_Sql("INSERT INTO People (Name, Age, Note) VALUES ('Ada', NULL, '')", "t")
                  .Number,
              0);
    auto rs = db().get_Recordset("SELECT Age, Note FROM People", "t");
    ASSERT_TRUE(rs.has_value());
    EXPECT_TRUE(rs->isNull("Age"));
    // The NULL field still exists in the row, so Fields gives a valid QVariant. Only isNull tells
    // it apart from a real value.
    EXPECT_TRUE(rs->Fields("Age").isValid());
    EXPECT_FALSE(rs->isNull("Note")); // an empty text is not NULL
    // The typed readers turn NULL into neutral values, 0 and the empty text, so callers that skip
    // isNull get defaults.
    EXPECT_EQ(rs->toLongLong("Age"), 0);
    EXPECT_EQ(rs->text("Age"), "");
}

// A BatchScope commits only on an explicit commit(). Leaving the scope without one rolls back and
// calls each registered rollback listener.
TEST_P(DatabaseEngineTest, BatchCommitsAndRollsBack) {
    createPeople();
    int rollbacks = 0;
    // The listener id is kept so it can be removed at the end of the test.
    const int listener = db().addRollbackListener([&] { ++rollbacks; });
    {
        BatchScope batch(db());
        ASSERT_TRUE(batch.isActive());
        EXPECT_EQ(db().execute_Sql("INSERT INTO People (Name) VALUES ('Ada')", "t").Number, 0);
        EXPECT_EQ(db().execute_Sql("INSERT INTO People (Name) VALUES ('Bob')", "t").Number, 0);
        EXPECT_EQ(count(), 2); // visible inside the batch
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_EQ(count(), 2);
    // A commit must not call any rollback listener.
    EXPECT_EQ(rollbacks, 0);
    {
        BatchScope batch(db());
        EXPECT_EQ(db().execute_Sql("INSERT INTO People (Name) VALUES ('Cy')", "t").Number, 0);
        // no commit: the scope rolls back
    }
    EXPECT_EQ(count(), 2);
    // Cy is gone and the listener ran once, for the scope that ended without a commit.
    EXPECT_EQ(rollbacks, 1);
    // After both scopes have ended no batch is open.
    EXPECT_FALSE(db().inBatch());
    db().removeRollbackListener(listener);
}

// Inside a batch a failing statement and a failing query take back only their own work. The batch
// stays usable and Ada and Bob are committed.
TEST_P(DatabaseEngineTest, FailingStatementInsideABatchFailsAlone) {
    createPeople();
    QuorvaneTest::MessageRecorder recorder;
    BatchScope batch(db());
    EXPECT_EQ(db().execute_Sql("INSERT INTO People (Name) VALUES ('Ada')", "t").Number, 0);
    // The statement adds 'Ada' again, so it fails, and 'Eve', which came in the same statement, is
    // taken back with it.
    EXPECT_EQ(db().execute_Sql("INSERT INTO People (Name) VALUES ('Ada'), ('Eve')", "t").Number,
              uniqueViolationNumber());
    EXPECT_FALSE(db().get_Recordset("SELECT Nope FROM People", "t").has_value());
    EXPECT_EQ(db().execute_Sql("INSERT INTO People (Name) VALUES ('Bob')", "t").Number, 0);
    EXPECT_TRUE(batch.commit());
    // Two events were recorded, one for the failing insert and one for the rejected query.
    EXPECT_EQ(recorder.errors.size(), 2);

    auto rs = db().get_Recordset("SELECT Name FROM People ORDER BY Name", "t");
    ASSERT_TRUE(rs.has_value());
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->valueAt(0, "Name").toString(), "Ada");
    EXPECT_EQ(rs->valueAt(1, "Name").toString(), "Bob");
}

// Work done between two plain statements by other means (a prepared
// statement, rows appended) stays when the second plain statement fails.
TEST_P(DatabaseEngineTest, AFailingStatementUndoesNoOtherWorkOfTheBatch) {
    createPeople();
    BatchScope batch(db());
    EXPECT_EQ(db().execute_Sql("INSERT INTO People (Name) VALUES ('Ada')", "t").Number, 0);
    // Prepared without a key column; insertedKey is not used here.
    PreparedStatement insert = db().prepare("INSERT INTO People (Name) VALUES (?)", "t");
    insert.bind(0, QStringLiteral("Bob"));
    EXPECT_EQ(insert.exec().Number, 0);
    {
        // The appender is given the table, its key column, the columns it fills and a routine
        // name. append() is expected to give a positive value on success.
        RowAppender people(db(), "People", "IDPerson", {"Name"}, "t");
        people.setText(0, QStringLiteral("Cy"));
        EXPECT_GT(people.append(), 0);
        // This fails while the appender is still alive. Cy, appended just before, must survive it.
        EXPECT_EQ(db().execute_Sql("INSERT INTO People (Name) VALUES ('Ada')", "t").Number,
                  uniqueViolationNumber());
    }
    EXPECT_TRUE(batch.commit());
    auto rs = db().get_Recordset("SELECT Name FROM People ORDER BY Name", "t");
    ASSERT_TRUE(rs.has_value());
    QStringList names;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        names << rs->text("Name");
    EXPECT_EQ(names, (QStringList{"Ada", "Bob", "Cy"}));
}

// The same for a failing prepared statement, between work of every kind
// and after another failure, at both batch levels.
TEST_P(DatabaseEngineTest, AFailingPreparedStatementUndoesNoOtherWorkOfTheBatch) {
    // The same prepared statement fails again and again, between successes, appended rows, plain
    // statements and an inner batch. None of these failures may take back any other row.
    createPeople();
    BatchScope batch(db());
    PreparedStatement insert = db().prepare("INSERT INTO People (Name) VALUES (?)", "t");
    auto add = [&](const char* name) {
        insert.bind(0, QString::fromLatin1(name));
        return insert.exec().Number;
    };
    EXPECT_EQ(add("Ada"), 0);
    EXPECT_EQ(add("Bob"), 0);
    // A second Ada fails, and so does a third one straight after, with nothing done in between.
    EXPECT_EQ(add("Ada"), uniqueViolationNumber());
    EXPECT_EQ(add("Ada"), uniqueViolationNumber());
    {
        RowAppender people(db(), "People", "IDPerson", {"Name"}, "t");
        people.setText(0, QStringLiteral("Cy"));
        EXPECT_GT(people.append(), 0);
    }
    // Cy already exists through the appender, so the prepared insert fails. The appended row must
    // stay.
    EXPECT_EQ(add("Cy"), uniqueViolationNumber());
    EXPECT_EQ(db().execute_Sql("INSERT INTO People (Name) VALUES ('Dan')", "t").Number, 0);
    EXPECT_EQ(add("Dan"), uniqueViolationNumber());
    {
        // At the inner batch level a failure right after a success must leave that success, Eve,
        // in place.
        BatchScope inner(db());
        EXPECT_EQ(add("Eve"), 0);
        EXPECT_EQ(add("Eve"), uniqueViolationNumber());
        EXPECT_TRUE(inner.commit());
    }
    // After the inner commit the outer batch still accepts work. The final names are Ada, Bob, Cy,
    // Dan, Eve and Fay.
    EXPECT_EQ(add("Fay"), 0);
    EXPECT_TRUE(batch.commit());
    auto rs = db().get_Recordset("SELECT Name FROM People ORDER BY Name", "t");
    ASSERT_TRUE(rs.has_value());
    QStringList names;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        names << rs->text("Name");
    EXPECT_EQ(names, (QStringList{"Ada", "Bob", "Cy", "Dan", "Eve", "Fay"}));
}

// Reads leave the batch's undo point where it is, and a statement after
// other work moves it in its own round trip: each failure, of a statement,
// a prepared statement or a read, still takes back nothing else.
TEST_P(DatabaseEngineTest, FailuresBetweenReadsAndOtherWorkUndoNothingElse) {
    // Mixes reads, plain statements, prepared statements, appended rows and failing queries. The
    // counts taken in between check that nothing done earlier is lost.
    createPeople();
    BatchScope batch(db());
    PreparedStatement insert = db().prepare("INSERT INTO People (Name) VALUES (?)", "t");
    auto add = [&](const char* name) {
        insert.bind(0, QString::fromLatin1(name));
        return insert.exec().Number;
    };
    auto count = [&] {
        const auto rs = db().get_Recordset("SELECT Count(*) AS n FROM People", "t");
        return rs ? rs->toLongLong("n") : -1;
    };
    const QString duplicate = "INSERT INTO People (Name) VALUES ('Ada')";
    EXPECT_EQ(add("Ada"), 0);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(db().execute_Sql(duplicate, "t").Number, uniqueViolationNumber());
    // The failed plain statement left the count at 1: Ada, inserted before the read, is still
    // there.
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(add("Ada"), uniqueViolationNumber());
    {
        RowAppender people(db(), "People", "IDPerson", {"Name"}, "t");
        people.setText(0, QStringLiteral("Bob"));
        EXPECT_GT(people.append(), 0);
        EXPECT_EQ(db().execute_Sql(duplicate, "t").Number, uniqueViolationNumber());
        people.setText(0, QStringLiteral("Cy"));
        EXPECT_GT(people.append(), 0);
        // A query on a missing table fails while the appender is alive. It must not take back Bob
        // or Cy.
        EXPECT_FALSE(db().get_Recordset("SELECT Name FROM NoSuchTable", "t", true).has_value());
    }
    // Ada, Bob and Cy: 3 rows survived the failures in the block.
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(add("Dan"), 0);
    EXPECT_FALSE(db().get_Recordset("SELECT Name FROM NoSuchTable", "t", true).has_value());
    EXPECT_EQ(db().execute_Sql("INSERT INTO People (Name) VALUES ('Eve')", "t").Number, 0);
    EXPECT_EQ(add("Eve"), uniqueViolationNumber());
    // Dan and Eve bring the count to 5. Eve's second insert, through the prepared statement,
    // failed alone.
    EXPECT_EQ(count(), 5);
    EXPECT_TRUE(batch.commit());
    auto rs = db().get_Recordset("SELECT Name FROM People ORDER BY Name", "t");
    ASSERT_TRUE(rs.has_value());
    QStringList names;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        names << rs->text("Name");
    EXPECT_EQ(names, (QStringList{"Ada", "Bob", "Cy", "Dan", "Eve"}));
}

// Only reads that hold and change nothing leave the undo point in place.
TEST(StatementKinds, PlainReadsAreTold) {
    // Each SQL text is paired with whether readsOnly is expected to call it a pure read.
    const struct {
        const char* sql;
        bool reads;
    } cases[] = {
        {"SELECT Name FROM People", true},
        {"  select count(*) from Files where FileName = 'in two'", true},
        // Told by words, not parsed: a text holding one counts as a change.
        {"select count(*) from Files where FileName = 'a into b'", false},
        {"SELECT pg_advisory_xact_lock(5142893467)", false},
        {"SELECT nextval('files_idfile_seq')", false},
        {"SELECT setval('files_idfile_seq', 10)", false},
        {"SELECT * FROM Files FOR UPDATE", false},
        {"SELECT * FROM Files for share", false},
        {"SELECT Name INTO Copy FROM People", false},
        {"WITH v AS (SELECT 1) SELECT * FROM v", false},
        {"INSERT INTO People (Name) VALUES ('a') RETURNING IDPerson", false},
        {"UPDATE People SET Name = 'b'", false},
    };
    // Each case is checked on its own, and the SQL is printed next to any mismatch.
    for (const auto& c : cases)
        EXPECT_EQ(DatabaseInternals::readsOnly(QString::fromLatin1(c.sql)), c.reads) << c.sql;
}

// A rollback of an inner batch takes back only what was done inside it. The outer batch and a
// later inner batch that commits keep their work.
TEST_P(DatabaseEngineTest, NestedBatchRollsBackOnlyItsOwnWork) {
    createPeople();
    BatchScope outer(db());
    EXPECT_EQ(db().execute_Sql("INSERT INTO People (Name) VALUES ('Ada')", "t").Number, 0);
    {
        BatchScope inner(db());
        // Two scopes are open, so the depth is 2.
        EXPECT_EQ(db().batchDepth(), 2);
        EXPECT_EQ(db().execute_Sql("INSERT INTO People (Name) VALUES ('Bob')", "t").Number, 0);
    }
    {
        BatchScope inner(db());
        EXPECT_EQ(db().execute_Sql("INSERT INTO People (Name) VALUES ('Cy')", "t").Number, 0);
        EXPECT_TRUE(inner.commit());
    }
    EXPECT_TRUE(outer.commit());
    // Ada and Cy remain. Bob went with the first inner scope, which ended without a commit.
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(nameOf(1), "Ada");
    // With every scope committed no batch is open, so a direct commitBatch() gives false.
    EXPECT_FALSE(db().commitBatch()); // nothing open
}

// A blob of several megabytes, with a zero byte inside it, must come back byte for byte. An empty
// blob must come back empty.
TEST_P(DatabaseEngineTest, BlobsOfSomeMegabytes) {
    ASSERT_EQ(
        db().execute_Sql("CREATE TABLE Blobs (ID " + keyType() + ", Data " + blobType() + ")", "t")
            .Number,
        0);
    // 3 MiB plus 17 bytes, so the size is not a round power of two.
    QByteArray data(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    // Seed 42 makes the bytes the same on every run.
    QRandomGenerator gen(42);
    for (char& c : data)
        c = static_cast<char>(gen.bounded(256));
    // Forces at least one zero byte, so a blob cut short at the first zero would fail the
    // comparison.
    data[5] = '\0';
    // The third argument names the key column, so insertedKey() gives the new row's ID.
    PreparedStatement insert = db().prepare("INSERT INTO Blobs (Data) VALUES (?)", "t", "ID");
    insert.bind(0, data);
    ASSERT_EQ(insert.exec().Number, 0);
    EXPECT_GT(insert.insertedKey(), 0);
    insert.bind(0, QVariant(QByteArray()));
    ASSERT_EQ(insert.exec().Number, 0);

    // ORDER BY ID gives the large blob first and the empty one second.
    auto rs = db().get_Recordset("SELECT Data FROM Blobs ORDER BY ID", "t");
    ASSERT_TRUE(rs.has_value());
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->toBytes("Data").size(), data.size());
    EXPECT_TRUE(rs->toBytes("Data") == data);
    rs->MoveNext();
    EXPECT_TRUE(rs->toBytes("Data").isEmpty());
}

// Each text is written once as a quoted literal and once as a bound parameter, and must read back
// unchanged both ways.
TEST_P(DatabaseEngineTest, TextsRoundTripIntact) {
    createPeople();
    const QStringList texts = {QStringLiteral("l'albero dell'anno"),
                               QStringLiteral("''"),
                               QStringLiteral("àèìòù ÄÖÜß €"),
                               QStringLiteral("日本語のテキスト"),
                               QString::fromUtf8("emoji \xF0\x9F\x98\x80 and \xF0\x9D\x84\x9E"),
                               QStringLiteral("back\\slash %_"),
                               QStringLiteral(" leading and trailing ")};
    // The table is fresh, so the nth insert gets key n and ++id follows the keys.
    int id = 0;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // through a literal, quoted with CorreggiApice
        ASSERT_EQ(db().execute_Sql("INSERT INTO People (Name) VALUES ('" +
                                       Database::CorreggiApice(text) + "')",
                                   "t")
                      .Number,
                  0);
        // The literal went through CorreggiApice. Texts holding quotes, such as "''" and
        // "l'albero", must still read back exactly.
        EXPECT_EQ(nameOf(++id), text);
        // bound as a parameter: never quoted
        PreparedStatement update =
            db().prepare("UPDATE People SET Note = ? WHERE IDPerson = ?", "t");
        update.bind(0, text);
        update.bind(1, id);
        ASSERT_EQ(update.exec().Number, 0);
        auto rs = db().get_Recordset(
            QStringLiteral("SELECT Note FROM People WHERE IDPerson = %1").arg(id), "t");
        ASSERT_TRUE(rs.has_value());
        EXPECT_EQ(rs->text("Note"), text);
    }
}

// NUL characters are dropped from texts both in literal SQL and in bound values. "a", NUL, "b" is
// stored as "ab", and with "c" after it as "abc".
TEST_P(DatabaseEngineTest, NulCharactersAreRemoved) {
    createPeople();
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    ASSERT_EQ(db().execute_Sql("INSERT INTO People (Name) VALUES ('" + withNul + "')", "t").Number,
              0);
    EXPECT_EQ(nameOf(1), "ab");
    PreparedStatement insert =
        db().prepare("INSERT INTO People (Name) VALUES (?)", "t", "IDPerson");
    insert.bind(0, QString(withNul + "c"));
    ASSERT_EQ(insert.exec().Number, 0);
    // The second row's key comes from insertedKey rather than being assumed to be 2.
    EXPECT_EQ(nameOf(static_cast<int>(insert.insertedKey())), "abc");
}

// Two prepared inserts run in turn within one batch, and each gives the key of its own table.
// People keys run 1 to 50 even though Notes gets two rows per loop.
TEST_P(DatabaseEngineTest, PreparedStatementsGiveTheirOwnKeys) {
    createPeople();
    ASSERT_EQ(
        db().execute_Sql("CREATE TABLE Notes (IDNote " + keyType() + ", Txt VARCHAR(50))", "t")
            .Number,
        0);
    PreparedStatement person =
        db().prepare("INSERT INTO People (Name, Age) VALUES (?, ?)", "t", "IDPerson");
    PreparedStatement note = db().prepare("INSERT INTO Notes (Txt) VALUES (?)", "t", "IDNote");
    BatchScope batch(db());
    for (int i = 0; i < 50; ++i) {
        person.bind(0, QStringLiteral("p%1").arg(i));
        person.bind(1, i);
        ASSERT_EQ(person.exec().Number, 0);
        // Loop i inserts the (i+1)th person, so its key is i + 1, whatever Notes did in between.
        EXPECT_EQ(person.insertedKey(), i + 1);
        note.bind(0, QStringLiteral("n%1").arg(i));
        ASSERT_EQ(note.exec().Number, 0);
        note.bind(0, QStringLiteral("m%1").arg(i));
        ASSERT_EQ(note.exec().Number, 0);
    }
    // a failing insert gives key 0 and leaves the batch going
    person.bind(0, QStringLiteral("p1"));
    EXPECT_EQ(person.exec().Number, uniqueViolationNumber());
    // After the failing insert insertedKey gives 0, not the key from the loop before.
    EXPECT_EQ(person.insertedKey(), 0);
    EXPECT_TRUE(batch.commit());
    EXPECT_EQ(count(), 50);
    // 50 people and, with two notes per loop, 100 notes.
    EXPECT_EQ(count("Notes"), 100);

    PreparedStatement select =
        db().prepare("SELECT Name FROM People WHERE Age >= ? ORDER BY Age", "t");
    // Ages 48 and 49 match, so two rows come back, the first being p48.
    select.bind(0, 48);
    auto rs = select.query();
    ASSERT_TRUE(rs.has_value());
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->text("Name"), "p48");
}

// Inside a batch a server runs prepared statements another way than
// outside one (its own EXECUTE, with the batch's undo point moved in the
// same round trip): the values stored and read back, the rows a query
// gives and the keys are the same either way.
TEST_P(DatabaseEngineTest, PreparedValuesAreTheSameInsideAndOutsideABatch) {
    // Stores the same five rows through prepared statements outside and then inside a batch. The
    // values read back must agree, which checks both ways of running them.
    ASSERT_EQ(db().execute_Sql("CREATE TABLE V (ID " + keyType() +
                                   ", T VARCHAR(200), N BIGINT, R DOUBLE PRECISION, B " +
                                   blobType() + ", At TIMESTAMP)",
                               "t")
                  .Number,
              0);
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(static_cast<char>(i));
    const struct {
        QString text;
        qint64 number;
        double real;
        QByteArray blob;
    } cases[] = {
        {QStringLiteral("l'albero dell'anno"), 0, 1.5, bytes},
        {QStringLiteral("back\\slash %_ ? $1 '?' \"?\""), -5, -0.1, QByteArray("a'b\\c")},
        {QStringLiteral("日本語 àèì €"), 9007199254740993LL, 1e-7, QByteArray("")},
        {QString(""), 1, 123456789.125, QByteArray()},
        {QString(), -9007199254740993LL, 0, QByteArray(1, '\0')},
    };
    // Every row gets this same timestamp.
    const Date when = Date::fromParts(2011, 2, 3, 4, 5, 6);
    auto stored = [&](bool inBatch) {
        // Empty unless inBatch, so one lambda runs both paths. The scope ends when the lambda
        // returns, after its commit.
        std::optional<BatchScope> batch;
        if (inBatch)
            batch.emplace(db());
        PreparedStatement insert =
            db().prepare("INSERT INTO V (T, N, R, B, At) VALUES (?, ?, ?, ?, ?)", "t", "ID");
        PreparedStatement read = db().prepare("SELECT T, N, R, B, At FROM V WHERE ID = ?", "t");
        QStringList out;
        for (const auto& c : cases) {
            insert.bind(0, c.text);
            insert.bind(1, c.number);
            insert.bind(2, c.real);
            insert.bind(3, c.blob);
            insert.bind(4, when);
            EXPECT_EQ(insert.exec().Number, 0);
            // The read is bound to the key just inserted, so each row is read back on its own.
            read.bind(0, insert.insertedKey());
            const std::optional<Recordset> rs = read.query();
            if (!rs || rs->RecordCount() != 1) {
                ADD_FAILURE() << "row " << insert.insertedKey() << " not read back";
                continue;
            }
            // Each row becomes one line keyed by its ID. The real is written with 17 significant
            // digits so the exact double is compared, and NULL is marked apart from the empty text
            // and the empty blob.
            out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(insert.insertedKey())
                       .arg(rs->isNull("T") ? QStringLiteral("NULL") : rs->text("T"))
                       .arg(rs->toLongLong("N"))
                       .arg(rs->toDouble("R"), 0, 'g', 17)
                       .arg(rs->isNull("B") ? QStringLiteral("NULL")
                                            : QString::fromLatin1(rs->toBytes("B").toHex()))
                       .arg(rs->toDate("At").toDateTime().toString(Qt::ISODate));
        }
        if (batch) {
            EXPECT_TRUE(batch->commit());
        }
        return out;
    };
    const QStringList outside = stored(false);
    // Runs second, so its rows continue the numbering after the five rows stored outside the
    // batch.
    const QStringList inside = stored(true);
    ASSERT_EQ(outside.size(), 5);
    // Section 1 onward drops the key, since the keys differ between the two runs.
    for (int i = 0; i < 5; ++i) // the same values under the next keys
        EXPECT_EQ(inside[i].section(QLatin1Char('|'), 1), outside[i].section(QLatin1Char('|'), 1));
    // The outside run used keys 1 to 5, so the first row inside the batch gets 6.
    EXPECT_EQ(inside.first().section(QLatin1Char('|'), 0, 0), QStringLiteral("6"));
    EXPECT_EQ(outside[1].section(QLatin1Char('|'), 1, 3),
              QStringLiteral("back\\slash %_ ? $1 '?' \"?\"|-5|-0.10000000000000001"));
    // Row 3 bound an empty QString, which stays an empty text and is not NULL.
    EXPECT_EQ(outside[3].section(QLatin1Char('|'), 1, 1), QString());
    // Row 4 bound a default QString(), which is stored as NULL.
    EXPECT_EQ(outside[4].section(QLatin1Char('|'), 1, 1), QStringLiteral("NULL"));
    // All 256 byte values of row 0's blob come back in order.
    EXPECT_EQ(outside[0].section(QLatin1Char('|'), 4, 4), QString::fromLatin1(bytes.toHex()));
}

// Dates and booleans written by the SQL helpers and bound as parameters must read back as the same
// values.
TEST_P(DatabaseEngineTest, DatesAndBooleansThroughHelpersAndBinding) {
    ASSERT_EQ(
        db().execute_Sql("CREATE TABLE D (ID " + keyType() + ", At TIMESTAMP, Flag SMALLINT)", "t")
            .Number,
        0);
    const Date when = Date::fromParts(2010, 1, 17, 13, 5, 9);
    // The helpers are given the dialect of the connection under test.
    const SqlSyntax dialect = db().get_DBPredefinito();
    ASSERT_EQ(db().execute_Sql("INSERT INTO D (At, Flag) VALUES (" +
                                   Database::FormattaDataSQLSyntax(when, dialect) + ", " +
                                   Database::convert_BooleanToDataBase(true) + ")",
                               "t")
                  .Number,
              0);
    PreparedStatement insert = db().prepare("INSERT INTO D (At, Flag) VALUES (?, ?)", "t", "ID");
    insert.bind(0, Date::fromParts(2011, 2, 3, 4, 5, 6));
    insert.bind(1, false);
    ASSERT_EQ(insert.exec().Number, 0);

    // The 2011 row also meets At >= when, so both rows come back in date order.
    auto rs = db().get_Recordset(
        "SELECT At, Flag FROM D WHERE At >= " + Database::FormattaDataSQLSyntax(when, dialect) +
            " ORDER BY At",
        "t");
    ASSERT_TRUE(rs.has_value());
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->toDate("At"), when);
    EXPECT_TRUE(rs->toBool("Flag"));
    rs->MoveNext();
    EXPECT_EQ(rs->toDate("At"), Date::fromParts(2011, 2, 3, 4, 5, 6));
    EXPECT_FALSE(rs->toBool("Flag"));

    auto now = db().get_Recordset(
        "SELECT " + Database::get_DataBaseStatementTranslation_Date() + " AS n", "t");
    ASSERT_TRUE(now.has_value());
    EXPECT_NEAR(now->toDate("n").toDouble(), Date::now().toDouble(), 1.0 / 24 / 60);
}

// IsDatabaseReadyFor answers false for a query the engine rejects, and records no error event for
// it.
TEST_P(DatabaseEngineTest, IsDatabaseReadyForReportsNothing) {
    createPeople();
    QuorvaneTest::MessageRecorder recorder;
    EXPECT_TRUE(db().IsDatabaseReadyFor("SELECT Name FROM People"));
    EXPECT_FALSE(db().IsDatabaseReadyFor("SELECT Nope FROM People"));
    EXPECT_TRUE(recorder.errors.isEmpty());
}

// test_Connection depends on a Media table: it fails on an empty database and passes once the
// table exists.
TEST_P(DatabaseEngineTest, TestConnectionRunsTheTestQuery) {
    EXPECT_FALSE(db().test_Connection()); // no Media table yet
    ASSERT_EQ(db().execute_Sql("CREATE TABLE Media (IDMedia INTEGER)", "t").Number, 0);
    EXPECT_TRUE(db().test_Connection());
    EXPECT_TRUE(db().get_EmptyRecordSet().has_value());
}

QUORVANE_ENGINE_TEST_SUITE(DatabaseEngineTest);

} // namespace
