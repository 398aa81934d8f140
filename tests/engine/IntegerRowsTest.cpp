// Rows of integers inserted many to a statement on SQLite: every row in
// order with its key, all or none, the conflict clause obeyed, the kept
// statements ended before the connection closes. PostgreSQL refuses them
// clearly and stores nothing.
#include "SdkTestSupport.h"

#include "engine/BatchScope.h"
#include "engine/IntegerRows.h"

#include <QDir>
#include <QFileInfo>

using namespace QuorvaneSDK;

namespace {

class IntegerRowsTest : public QuorvaneTest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString key = generatedKey();
        for (const QString& sql :
             {"CREATE TABLE Parent (IDParent " + key + ", Name TEXT)",
              "CREATE TABLE Link (IDLink " + key +
                  ", IDParent INTEGER NOT NULL REFERENCES Parent (IDParent) ON DELETE CASCADE, "
                  "Value INTEGER NOT NULL)",
              QStringLiteral("CREATE UNIQUE INDEX Link_Parent_Value ON Link (IDParent, Value)"),
              QStringLiteral("INSERT INTO Parent (Name) VALUES ('a')"),
              QStringLiteral("INSERT INTO Parent (Name) VALUES ('b')")})
            ASSERT_EQ(db().execute_Sql(sql, "test.create").Number, 0) << sql.toStdString();
    }

    // Rows (parent, value) as the function takes them, values from..from+count-1.
    static std::vector<qint64> rows(qint64 parent, int from, int count) {
        std::vector<qint64> values;
        for (int i = 0; i < count; ++i) {
            values.push_back(parent);
            values.push_back(from + i);
        }
        return values;
    }
    ErrorObject insert(const std::vector<qint64>& values, bool skipConflicts = true) {
        const IntegerRows links{"Link",
                                {"IDParent", "Value"},
                                skipConflicts ? QStringLiteral(" ON CONFLICT DO NOTHING") : "",
                                "test.links"};
        return insertIntegerRows(db(), links, values);
    }
    // "key:parent:value" in key order.
    QStringList links() {
        QStringList out;
        if (auto rs = db().get_Recordset("SELECT IDLink, IDParent, Value FROM Link ORDER BY IDLink",
                                         "test.read"))
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
                out << rs->value(0).toString() + ':' + rs->value(1).toString() + ':' +
                           rs->value(2).toString();
        return out;
    }
    static QStringList expected(int firstKey, qint64 parent, int from, int count) {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << QStringLiteral("%1:%2:%3").arg(firstKey + i).arg(parent).arg(from + i);
        return out;
    }
};

// Counts around the statements' sizes (a full one of 256 rows, then halves).
TEST_P(IntegerRowsTest, EveryRowIsStoredInOrderWithTheNextKey) {
    if (isPostgres()) {
        QuorvaneTest::MessageRecorder recorder;
        EXPECT_TRUE(insert(rows(1, 0, 3)).isError());
        EXPECT_EQ(recorder.errors.size(), 1);
        EXPECT_TRUE(links().isEmpty());
        return;
    }
    QStringList all;
    int value = 0;
    BatchScope batch(db());
    for (const int count : {1, 3, 255, 256, 257, 700}) {
        ASSERT_FALSE(insert(rows(1 + count % 2, value, count)).isError()) << count;
        all += expected(all.size() + 1, 1 + count % 2, value, count);
        value += count;
        ASSERT_EQ(links(), all) << count;
    }
    ASSERT_TRUE(batch.commit());
    EXPECT_EQ(links(), all);
}

// A refused row (no such parent) among hundreds: none of the call's rows
// stay, in a batch (which goes on) and outside one; the failure is
// reported once with the caller's routine.
TEST_P(IntegerRowsTest, AllRowsOrNone) {
    if (isPostgres())
        GTEST_SKIP() << "rows of integers go to SQLite only (refusal tested above)";
    for (const bool inBatch : {true, false}) {
        SCOPED_TRACE(inBatch ? "in a batch" : "outside a batch");
        ASSERT_EQ(db().execute_Sql("DELETE FROM Link", "test.clear").Number, 0);
        std::optional<BatchScope> batch;
        if (inBatch)
            batch.emplace(db());
        ASSERT_FALSE(insert(rows(1, 0, 2)).isError());
        std::vector<qint64> values = rows(2, 100, 600);
        values[2 * 400] = 987654; // no such parent
        QuorvaneTest::MessageRecorder recorder;
        EXPECT_TRUE(insert(values).isError());
        ASSERT_EQ(recorder.errors.size(), 1);
        EXPECT_EQ(recorder.errors[0].routine, QStringLiteral("test.links"));
        ASSERT_FALSE(insert(rows(1, 2, 1)).isError());
        if (batch) {
            ASSERT_TRUE(batch->commit());
        }
        const QStringList stored = links();
        ASSERT_EQ(stored.size(), 3);
        EXPECT_TRUE(stored[0].endsWith(":1:0") && stored[1].endsWith(":1:1") &&
                    stored[2].endsWith(":1:2"))
            << stored.join(' ').toStdString();
    }
}

// Rows met again are passed over with the conflict clause, and make the
// call fail (storing nothing) without it.
TEST_P(IntegerRowsTest, TheClauseAfterTheValuesIsObeyed) {
    if (isPostgres())
        GTEST_SKIP() << "rows of integers go to SQLite only (refusal tested above)";
    ASSERT_FALSE(insert(rows(1, 0, 300)).isError());
    QuorvaneTest::MessageRecorder recorder;
    EXPECT_TRUE(insert(rows(1, 250, 100), false).isError());
    EXPECT_EQ(links().size(), 300);
    ASSERT_FALSE(insert(rows(1, 250, 100)).isError());
    const QStringList stored = links();
    ASSERT_EQ(stored.size(), 350);
    EXPECT_TRUE(stored.back().endsWith(":1:349")) << stored.back().toStdString();
}

// The statements kept on the handle end before it closes: the file is no
// longer open in the process, and the next call prepares them again.
TEST_P(IntegerRowsTest, KeptStatementsEndBeforeTheConnectionCloses) {
    if (isPostgres())
        GTEST_SKIP() << "rows of integers go to SQLite only (refusal tested above)";
    ASSERT_FALSE(insert(rows(1, 0, 500)).isError());
    const QString file = QFileInfo(db().get_DBHostPath()).canonicalFilePath();
    const auto openHere = [&file] {
        int count = 0;
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::Files))
            count += fd.symLinkTarget() == file ? 1 : 0;
        return count;
    };
    EXPECT_GT(openHere(), 0);
    db().closeConnection();
    EXPECT_EQ(openHere(), 0);
    ASSERT_FALSE(insert(rows(2, 0, 500)).isError());
    EXPECT_EQ(links().size(), 1000);
}

QUORVANE_ENGINE_TEST_SUITE(IntegerRowsTest);

} // namespace
