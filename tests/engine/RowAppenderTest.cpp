// Row appenders on both engines: keys, texts, held rows and their order,
// refused rows, batches, and connections that close under them.
#include "SdkTestSupport.h"

#include "engine/BatchScope.h"
#include "engine/RowAppender.h"
#include "foundation/Errors.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace QuorvaneSDK;

namespace {

// Each test gets a fresh database with a Parent table and a Child table whose IDParent must name
// an existing parent, plus one appender per table; the appenders' value indexes follow the column
// lists given here, not the table's own column order.
class RowAppenderTest : public QuorvaneTest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure in the base SetUp leaves both appenders null; gtest then does
        // not run the test body.
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString key = generatedKey();
        // PostgreSQL stores Seen as a timestamp of whole seconds, and SQLite stores it as text, so
        // the date round trip is checked in both storage forms.
        const QString when = isPostgres() ? QStringLiteral("TIMESTAMP(0)") : QStringLiteral("TEXT");
        // The child table's reference makes the order in which held rows reach the engine visible:
        // a child row sent before its parent is refused.
        for (const QString& sql :
             {"CREATE TABLE Parent (IDParent " + key + ", Name TEXT NOT NULL, Seen " + when +
                  ", Size BIGINT, Ratio DOUBLE PRECISION)",
              "CREATE TABLE Child (IDChild " + key +
                  ", IDParent INTEGER NOT NULL REFERENCES Parent (IDParent), Name TEXT)"})
            ASSERT_EQ(db().execute_Sql(sql, "test.create").Number, 0) << sql.toStdString();
        // Index 0 is Name, 1 is Seen, 2 is Size and 3 is Ratio; IDParent is left out because the
        // engine generates it, and append() returns its value.
        parents = std::make_unique<RowAppender>(db(), "Parent", "IDParent",
                                                QStringList{"Name", "Seen", "Size", "Ratio"},
                                                "test.parent");
        children = std::make_unique<RowAppender>(db(), "Child", "IDChild",
                                                 QStringList{"IDParent", "Name"}, "test.child");
    }
    // The appenders are destroyed while the base fixture's database still exists; children go
    // first, the reverse of the order they were made in.
    void TearDown() override {
        children.reset();
        parents.reset();
        EngineTest::TearDown();
    }

    // Fills every parent column and appends. Ratio is 0.25, which is exact in binary, so it can be
    // compared exactly after reading it back. The return value is the key that append() reports.
    qint64 addParent(const QString& name, qint64 size = 0) {
        parents->setText(0, name);
        parents->setDate(1, Date::fromParts(2021, 3, 4, 5, 6, 7));
        parents->setInt(2, size);
        parents->setDouble(3, 0.25);
        return parents->append();
    }
    qint64 addChild(qint64 parent, const QString& name) {
        children->setInt(0, parent);
        children->setText(1, name);
        return children->append();
    }
    // Gathers the first column of every row as text. A query that yields no recordset gives an
    // empty list, so a failed read shows up as an empty list in the comparisons.
    QStringList column(const QString& sql) {
        QStringList values;
        if (auto rs = db().get_Recordset(sql, "test.read"))
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
                values << rs->value(0).toString();
        return values;
    }

    std::unique_ptr<RowAppender> parents;
    std::unique_ptr<RowAppender> children;
};

TEST_P(RowAppenderTest, KeysAndValuesArriveExactly) {
    // These names cover tab, newline and CR, backslashes with the sequences COPY's text form
    // treats specially, both quote marks, letters outside ASCII, characters outside the Basic
    // Multilingual Plane (surrogate pairs in a QString), and empty text.
    const QStringList names{"plain",          "tab\there",           "line\nbreak\r\n",
                            "back\\slash\\N", "quote ' and \"",      "naïve Ærø 東京",
                            "notes 🎵 𝄞",      QStringLiteral("\\."), ""};
    QList<qint64> keys;
    {
        // Inside a batch the appender may hold rows back, yet append() already returns each key,
        // and the keys are checked only after the commit.
        BatchScope batch(db());
        for (const QString& name : names)
            keys << addParent(name, 5000000000LL);
        ASSERT_TRUE(batch.commit());
    }
    for (qsizetype i = 0; i < keys.size(); ++i) {
        ASSERT_GT(keys[i], 0);
        if (i > 0) {
            EXPECT_GT(keys[i], keys[i - 1]);
        }
        const QStringList row =
            column(QStringLiteral("SELECT Name FROM Parent WHERE IDParent = %1").arg(keys[i]));
        ASSERT_EQ(row.size(), 1);
        EXPECT_EQ(row[0], names[i]);
    }
    // Every parent got the same Seen, Size and Ratio from addParent, so checking the first row is
    // enough.
    auto rs = db().get_Recordset(QStringLiteral("SELECT Seen, Size, Ratio FROM Parent WHERE "
                                                "IDParent = %1")
                                     .arg(keys[0]),
                                 "test.read");
    ASSERT_TRUE(rs && !rs->Eof());
    EXPECT_EQ(rs->toDate("Seen"), Date::fromParts(2021, 3, 4, 5, 6, 7));
    EXPECT_EQ(rs->toLongLong("Size"), 5000000000LL);
    EXPECT_DOUBLE_EQ(rs->toDouble("Ratio"), 0.25);
}

// Text goes to the engine as QString::toUtf8 writes it, also where the
// text is no proper UTF-16 (a lone surrogate), and without NUL characters.
TEST_P(RowAppenderTest, TextIsEncodedAsQtEncodesIt) {
    // The text holds a lone high surrogate, a lone low surrogate, a NUL, and then a valid
    // surrogate pair.
    const QString odd = QString(QChar(0xD800)) + "a" + QChar(0xDC00) + QChar(0) + "b" +
                        QChar(0xDBFF) + QChar(0xDFFF);
    const qint64 key = addParent(odd);
    ASSERT_GT(key, 0);
    // The expected text is built by a toUtf8/fromUtf8 round trip, so the test follows whatever Qt
    // makes of the lone surrogates without naming a particular replacement.
    QString expected = QString::fromUtf8(odd.toUtf8());
    expected.remove(QChar(0));
    EXPECT_EQ(column(QStringLiteral("SELECT Name FROM Parent WHERE IDParent = %1").arg(key)),
              QStringList{expected});
}

// Every read and write of the same database sees rows appended before it,
// and rows of two tables arrive in the order they were appended (the child
// rows' references hold).
TEST_P(RowAppenderTest, HeldRowsAreSentBeforeAnythingElseAndInOrder) {
    BatchScope batch(db());
    for (int i = 0; i < 20; ++i) {
        const qint64 parent = addParent(QStringLiteral("p%1").arg(i));
        ASSERT_GT(parent, 0);
        // Each parent's three children are appended right after it, so held child rows are
        // accepted only if the held parent rows go out first.
        for (int c = 0; c < 3; ++c)
            ASSERT_GT(addChild(parent, QStringLiteral("c%1.%2").arg(i).arg(c)), 0);
    }
    addParent("last");
    // These reads run inside the open batch, so they see all 21 parents and 60 children only if
    // the held rows were sent before the query.
    EXPECT_EQ(column("SELECT Count(*) AS n FROM Parent"), QStringList{"21"});
    EXPECT_EQ(column("SELECT Count(*) AS n FROM Child"), QStringList{"60"});
    // This row is appended just before an UPDATE that names it. The committed Size of 9 proves the
    // held row reached the engine before the statement.
    addParent("after the read");
    ASSERT_EQ(
        db().execute_Sql("UPDATE Parent SET Size = 9 WHERE Name = 'after the read'", "test.update")
            .Number,
        0);
    ASSERT_TRUE(batch.commit());
    EXPECT_EQ(column("SELECT Size FROM Parent WHERE Name = 'after the read'"), QStringList{"9"});
}

// A refused row fails alone, also among rows held back with it; the newest
// row's failure is known after a flush.
TEST_P(RowAppenderTest, ARefusedRowFailsAloneAndIsReported) {
    // Errors reported while the recorder lives are read back through its errors list.
    QuorvaneTest::MessageRecorder recorder;
    BatchScope batch(db());
    const qint64 good = addParent("good");
    // No parent has key 987654, so this child row is refused.
    const qint64 orphanKey = addChild(987654, "orphan"); // no such parent
    EXPECT_GT(addChild(good, "kept"), 0);
    // The orphan was refused before "kept" went out, yet lastRowFailed() is false, because it
    // reflects only the newest row.
    children->flush();
    EXPECT_FALSE(children->lastRowFailed());
    addChild(good, "kept too");
    // This time the refused row is the newest one, so after the flush lastRowFailed() turns true.
    addChild(123456, "orphan as the newest row");
    children->flush();
    EXPECT_TRUE(children->lastRowFailed());
    ASSERT_TRUE(batch.commit());

    EXPECT_EQ(column("SELECT Name FROM Child ORDER BY IDChild"), (QStringList{"kept", "kept too"}));
    // There is one error per orphan, and each carries the routine name that was given to the
    // children appender.
    ASSERT_EQ(recorder.errors.size(), 2);
    EXPECT_EQ(recorder.errors[0].routine, QStringLiteral("test.child"));
    // SQLite refuses at once (key 0); PostgreSQL learns it when the rows go.
    if (!isPostgres()) {
        EXPECT_EQ(orphanKey, 0);
    }
}

TEST_P(RowAppenderTest, RolledBackRowsAreGoneAndCommittedOnesStay) {
    {
        BatchScope batch(db());
        addParent("committed");
        ASSERT_TRUE(batch.commit());
    }
    {
        BatchScope batch(db());
        addParent("rolled back");
        // The inner addParent runs first and its key becomes the child's parent. The batch ends
        // without a commit, so all three rows are rolled back.
        addChild(addParent("rolled back too"), "and its child");
    }
    {
        BatchScope outer(db());
        addParent("outer");
        {
            // The inner scope ends without a commit, which undoes only its own row; the outer
            // commit still keeps "outer".
            BatchScope inner(db());
            addParent("inner, rolled back");
        }
        ASSERT_TRUE(outer.commit());
    }
    EXPECT_EQ(column("SELECT Name FROM Parent ORDER BY IDParent"),
              (QStringList{"committed", "outer"}));
    EXPECT_EQ(column("SELECT Count(*) AS n FROM Child"), QStringList{"0"});
}

// Outside a batch a row is stored at once, for every other reader to see.
TEST_P(RowAppenderTest, OutsideABatchEachRowIsStoredAtOnce) {
    const qint64 key = addParent("alone");
    ASSERT_GT(key, 0);
    // Outside a batch nothing is held back right after append().
    EXPECT_FALSE(parents->holdsRows());
    db().closeConnection(); // a new connection reads what the old one wrote
    EXPECT_EQ(column("SELECT Name FROM Parent"), QStringList{"alone"});
    // The appender works again on the new connection.
    EXPECT_GT(addParent("after reopening"), key);
    EXPECT_EQ(column("SELECT Count(*) AS n FROM Parent"), QStringList{"2"});
}

TEST_P(RowAppenderTest, AnAppenderOutlivingItsDatabaseIsHarmless) {
    // This second Database copies db()'s connection settings, so it writes to the same database.
    auto gone = std::make_unique<Database>();
    gone->set_DBPredefinito(db().get_DBPredefinito());
    gone->set_HostPath(db().get_DBHostPath());
    gone->set_DBName(db().get_DBName());
    gone->set_DBUserName(db().get_DBUserName());
    gone->set_DBPassword(db().get_DBPassword());
    RowAppender orphan(*gone, "Parent", "IDParent", {"Name"}, "test.orphan");
    orphan.setText(0, "written before the database went");
    EXPECT_GT(orphan.append(), 0);
    // The Database is destroyed while its appender is still alive.
    gone.reset();
    orphan.setText(0, "never written");
    // After its database is gone, the appender's append() gives 0 and flush() still reports
    // success; only the first row reaches the table.
    EXPECT_EQ(orphan.append(), 0);
    EXPECT_TRUE(orphan.flush());
    EXPECT_EQ(column("SELECT Name FROM Parent"), QStringList{"written before the database went"});
}

// Held rows the server refuses for a reason not their own (here a lock
// another session holds past the wait) fail together: one report, no wait
// per row.
// A trigger that refuses one row among many held ones (PostgreSQL learns
// it when they go together): the others are stored.
TEST_P(RowAppenderTest, ARowATriggerRefusesFailsAloneAmongHeldRows) {
    // PostgreSQL needs a plpgsql function behind the trigger, while SQLite raises the error inside
    // the trigger itself. Both refuse only the row named 'bad'.
    if (isPostgres()) {
        for (const char* sql :
             {"CREATE FUNCTION refuse_bad() RETURNS trigger AS $$ BEGIN IF NEW.Name = 'bad' THEN "
              "RAISE EXCEPTION 'bad refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql",
              "CREATE TRIGGER refuse_bad BEFORE INSERT ON Parent FOR EACH ROW EXECUTE FUNCTION "
              "refuse_bad()"})
            ASSERT_EQ(db().execute_Sql(sql, "test.create").Number, 0) << sql;
    } else {
        ASSERT_EQ(db().execute_Sql("CREATE TRIGGER refuse_bad BEFORE INSERT ON Parent WHEN "
                                   "NEW.Name = 'bad' BEGIN SELECT RAISE(ABORT, 'bad refused'); END",
                                   "test.create")
                      .Number,
                  0);
    }
    QuorvaneTest::MessageRecorder recorder;
    BatchScope batch(db());
    // 'bad' sits between good rows, so it is held and sent together with them.
    for (const char* name : {"one", "two", "bad", "three"})
        addParent(name);
    parents->flush();
    ASSERT_TRUE(batch.commit());
    EXPECT_EQ(column("SELECT Name FROM Parent ORDER BY IDParent"),
              (QStringList{"one", "two", "three"}));
    // There is a single error, for the one refused row; the other three keep their append order.
    EXPECT_EQ(recorder.errors.size(), 1);
}

TEST_P(RowAppenderTest, AFailureNotOfTheRowsOwnEndsTheFlushAtOnce) {
    if (!isPostgres())
        GTEST_SKIP() << "SQLite sends every row at once";
    // This is the name under which Qt registers the extra connection. It is removed only after the
    // inner scope has destroyed every QSqlDatabase and QSqlQuery that used it.
    const QString locker = QStringLiteral("row-appender-locker");
    {
        QSqlDatabase other = QuorvaneTest::addPgConnection(locker, engineDatabase().pgDatabase());
        ASSERT_TRUE(other.open());
        QSqlQuery lock(other);
        // The other session keeps an ACCESS EXCLUSIVE lock on Parent inside an open transaction,
        // so every insert into Parent must wait.
        ASSERT_TRUE(lock.exec("BEGIN"));
        ASSERT_TRUE(lock.exec("LOCK TABLE Parent IN ACCESS EXCLUSIVE MODE"));
        // With a lock timeout of 300 ms, sending the 50 held rows one by one would take about 15
        // s. Staying under 3000 ms shows the flush stops at the first failure of this kind.
        ASSERT_EQ(db().execute_Sql("SET lock_timeout = 300", "test.wait").Number, 0);

        QuorvaneTest::MessageRecorder recorder;
        BatchScope batch(db());
        for (int i = 0; i < 50; ++i)
            addParent(QStringLiteral("held %1").arg(i));
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(parents->flush());
        EXPECT_LT(timer.elapsed(), 3000);
        EXPECT_TRUE(parents->lastRowFailed());
        EXPECT_EQ(recorder.errors.size(), 1);
        // Rolling back releases the lock so that the batch can commit.
        lock.exec("ROLLBACK");
        EXPECT_TRUE(batch.commit());
    }
    QSqlDatabase::removeDatabase(locker);
    // No held row got in, so the table stays empty.
    EXPECT_EQ(column("SELECT Count(*) AS n FROM Parent"), QStringList{"0"});
}

QUORVANE_ENGINE_TEST_SUITE(RowAppenderTest);

} // namespace
