// A second connection reads while another one writes a long transaction
// (as the main window opens a medium while a scan writes its batches): the
// reader gets the committed rows at once, without waiting for the writer.
#include "SdkTestSupport.h"

#include "engine/BatchScope.h"

#include <QElapsedTimer>

using namespace QuorvaneSDK;

namespace {

// Far below the lock wait (5 s) a blocked reader would sit out.
constexpr qint64 kReadBoundMs = 1000;

class ReadDuringWriteTest : public QuorvaneTest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(
            db().execute_Sql("CREATE TABLE Rows (ID INTEGER, Name VARCHAR(255))", "test").Number,
            0);
        ASSERT_EQ(db().execute_Sql("INSERT INTO Rows VALUES (1, 'committed')", "test").Number, 0);
        engineDatabase().connectAnother(m_reader);
    }
    void TearDown() override {
        m_reader.closeConnection();
        EngineTest::TearDown();
    }
    // Rows the reader sees, and how long it took in *ms.
    qint64 rowsSeenByReader(qint64* ms) {
        QElapsedTimer t;
        t.start();
        const std::optional<Recordset> rs =
            m_reader.get_Recordset("SELECT count(*) AS n FROM Rows", "test.read");
        *ms = t.elapsed();
        return rs ? rs->toLongLong("n") : -1;
    }

    Database m_reader;
};

TEST_P(ReadDuringWriteTest, AReaderDoesNotWaitForAWriterInItsTransaction) {
    qint64 ms = 0;
    ASSERT_EQ(rowsSeenByReader(&ms), 1); // the reader's connection is open before the writer
    BatchScope batch(db());
    ASSERT_TRUE(batch.isActive());
    // A page cache this small makes the writer spill its pages into the
    // file before it commits, as a scan's large transactions do.
    if (!isPostgres()) {
        ASSERT_EQ(db().execute_Sql("PRAGMA cache_size = 10", "test").Number, 0);
    }
    ASSERT_EQ(db().execute_Sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < 20000) INSERT INTO Rows SELECT i + 1, 'row ' || i || "
                               "' written in the batch, with words enough to fill pages' FROM n",
                               "test")
                  .Number,
              0);
    EXPECT_EQ(rowsSeenByReader(&ms), 1) << "the reader saw rows not yet committed";
    EXPECT_LT(ms, kReadBoundMs);
    ASSERT_TRUE(batch.commit());
    EXPECT_EQ(rowsSeenByReader(&ms), 20001);
    EXPECT_LT(ms, kReadBoundMs);
}

QUORVANE_ENGINE_TEST_SUITE(ReadDuringWriteTest);

} // namespace
