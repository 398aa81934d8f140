// Every way of running a statement ends in the same result: the failure
// the entry point gives back is the one the database keeps and tells its
// failure watch, once, with the caller's routine; a success leaves the
// kept failure alone. On both engines, inside and outside a batch.
#include "SdkTestSupport.h"

#include "engine/BatchScope.h"
#include "engine/PreparedStatement.h"
#include "engine/RowAppender.h"
#include "engine/RowValues.h"
#include "engine/StatementResult.h"

using namespace QuorvaneSDK;

namespace {

// Runs one statement through an entry point: the error number it gave
// back (0 on success; 1 for an entry point that only says "failed").
using EntryPoint = std::function<qint32(Database&, const QString& sql, const QString& routine)>;

struct EntryCase {
    const char* name;
    EntryPoint run;
};

qint32 failedAsOne(bool ok) {
    return ok ? 0 : 1;
}

const EntryCase kEntryPoints[] = {
    {"execute_Sql", [](Database& db, const QString& sql,
                       const QString& routine) { return db.execute_Sql(sql, routine).Number; }},
    {"execute_Sql_noTransaction",
     [](Database& db, const QString& sql, const QString& routine) {
         return db.execute_Sql(sql, routine, false).Number;
     }},
    {"get_Recordset",
     [](Database& db, const QString& sql, const QString& routine) {
         return failedAsOne(db.get_Recordset(sql, routine).has_value());
     }},
    {"readRows",
     [](Database& db, const QString& sql, const QString& routine) {
         return failedAsOne(db.readRows(sql, routine, [](const RowValues&) {}));
     }},
    {"PreparedStatement_exec",
     [](Database& db, const QString& sql, const QString& routine) {
         PreparedStatement statement = db.prepare(sql, routine);
         return statement.exec().Number;
     }},
    {"PreparedStatement_query",
     [](Database& db, const QString& sql, const QString& routine) {
         PreparedStatement statement = db.prepare(sql, routine);
         return failedAsOne(statement.query().has_value());
     }},
};

class StatementResultTest : public QuorvaneTest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(db().execute_Sql("CREATE TABLE T (A INTEGER NOT NULL)", "test.create").Number, 0);
        setFailureWatch(db(), [this](const StatementResult& r) { watched.append(r); });
    }
    void TearDown() override {
        if (!IsSkipped())
            setFailureWatch(db(), {});
        EngineTest::TearDown();
    }

    // Runs a failing and then a good statement through each entry point.
    void checkEveryEntryPoint() {
        for (const EntryCase& entry : kEntryPoints) {
            SCOPED_TRACE(entry.name);
            watched.clear();
            const quint64 before = failureCount(db());
            const QString routine = QStringLiteral("test.") + entry.name;

            const qint32 number = entry.run(db(), "SELECT B FROM Nowhere", routine);
            EXPECT_NE(number, 0);
            const StatementResult kept = lastFailure(db());
            EXPECT_FALSE(kept.ok);
            EXPECT_EQ(kept.routine, routine);
            EXPECT_FALSE(kept.reason().isEmpty());
            EXPECT_EQ(kept.fault, StorageFault::None); // one statement's error
            if (number != 1) {
                EXPECT_EQ(kept.error.Number, number);
            }
            EXPECT_EQ(failureCount(db()), before + 1);
            ASSERT_EQ(watched.size(), 1);
            EXPECT_EQ(watched.first().error.Number, kept.error.Number);

            EXPECT_EQ(entry.run(db(), "SELECT A FROM T", routine + ".good"), 0);
            EXPECT_EQ(lastFailure(db()).routine, routine); // a success keeps it
            EXPECT_EQ(failureCount(db()), before + 1);
            EXPECT_EQ(watched.size(), 1);
        }
    }

    QList<StatementResult> watched;
};

TEST_P(StatementResultTest, EveryEntryPointGivesBackAndKeepsItsFailure) {
    EXPECT_TRUE(lastFailure(db()).ok);
    checkEveryEntryPoint();
    forgetFailure(db());
    EXPECT_TRUE(lastFailure(db()).ok);
}

TEST_P(StatementResultTest, InsideABatchAFailureIsUndoneAloneAndKept) {
    BatchScope batch(db());
    ASSERT_TRUE(batch.isActive());
    ASSERT_EQ(db().execute_Sql("INSERT INTO T (A) VALUES (1)", "test.insert").Number, 0);
    checkEveryEntryPoint();
    ASSERT_TRUE(batch.commit());
    const auto rows = db().get_Recordset("SELECT A FROM T", "test.read");
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->RecordCount(), 1); // the failures took nothing else back
}

TEST_P(StatementResultTest, RefusedAppendedRowIsKept) {
    {
        BatchScope batch(db());
        RowAppender rows(db(), "T", QString(), {"A"}, "test.append");
        rows.setNull(0); // A is NOT NULL
        rows.append();
        rows.flush();
        EXPECT_TRUE(rows.lastRowFailed());
    }
    EXPECT_FALSE(lastFailure(db()).ok);
    EXPECT_EQ(lastFailure(db()).routine, "test.append");
    EXPECT_EQ(watched.size(), 1);
}

TEST(StatementResult, UnreachableCatalogueIsAStorageFault) {
    Database db;
    db.set_DBPredefinito(SqlSyntax::SqlServer);
    db.set_HostPath("127.0.0.1:1"); // nothing listens there
    db.set_DBName("nothing");
    db.set_DBUserName("nobody");
    QList<StatementResult> watched;
    setFailureWatch(db, [&](const StatementResult& r) { watched.append(r); });

    const ErrorObject e = db.execute_Sql("SELECT 1", "test.unreachable");
    EXPECT_NE(e.Number, 0);
    const StatementResult kept = lastFailure(db);
    EXPECT_EQ(kept.error.Number, e.Number);
    EXPECT_NE(kept.fault, StorageFault::None); // no run goes on against it
    EXPECT_EQ(watched.size(), 1);
    setFailureWatch(db, {});
}

QUORVANE_ENGINE_TEST_SUITE(StatementResultTest);

} // namespace
