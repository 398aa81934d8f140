// The memory map of an SQLite connection turned off for a while and given
// back as it was on every way out (also when the work inside throws); a
// connection opened anew meanwhile keeps its own; PostgreSQL is left alone.
#include "SdkTestSupport.h"

#include "engine/BatchScope.h"
#include "engine/MemoryMapPause.h"

#include <stdexcept>

using namespace QuorvaneSDK;

namespace {

class MemoryMapPauseTest : public QuorvaneTest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(db().execute_Sql("CREATE TABLE Item (IDItem " + generatedKey() + ", Name TEXT)",
                                   "test.create")
                      .Number,
                  0);
    }
    qint64 mapSize() {
        const std::optional<Recordset> rs = db().get_Recordset("PRAGMA mmap_size", "test.map");
        return rs && rs->RecordCount() > 0 ? rs->value(0).toLongLong() : -1;
    }
    void write(const QString& name) {
        ASSERT_EQ(db().execute_Sql("INSERT INTO Item (Name) VALUES ('" + name + "')", "test.write")
                      .Number,
                  0);
    }
    qint64 items() {
        const std::optional<Recordset> rs = db().get_Recordset("SELECT count(*) FROM Item", "t");
        return rs ? rs->value(0).toLongLong() : -1;
    }
};

TEST_P(MemoryMapPauseTest, TheMapIsOffWhileItLivesAndAsBeforeAfterwards) {
    if (isPostgres()) {
        QuorvaneTest::MessageRecorder recorder;
        {
            const MemoryMapPause pause(db());
            EXPECT_FALSE(pause.paused());
            write("a");
        }
        EXPECT_EQ(items(), 1);
        EXPECT_TRUE(recorder.errors.isEmpty());
        return;
    }
    const qint64 before = mapSize();
    ASSERT_GT(before, 0) << "the catalogue's connection maps its file";
    enum class Way { Normally, ThrownOut, InsideABatch };
    for (const Way way : {Way::Normally, Way::ThrownOut, Way::InsideABatch}) {
        SCOPED_TRACE(int(way));
        try {
            std::optional<BatchScope> batch;
            if (way == Way::InsideABatch)
                batch.emplace(db());
            const MemoryMapPause pause(db());
            EXPECT_TRUE(pause.paused());
            EXPECT_EQ(mapSize(), 0);
            write("b");
            if (way == Way::ThrownOut)
                throw std::runtime_error("the work failed");
            if (batch) {
                ASSERT_TRUE(batch->commit());
            }
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(mapSize(), before);
    }
    EXPECT_EQ(items(), 3);
}

// A connection opened anew during the pause set its own map: the end does
// not change it.
TEST_P(MemoryMapPauseTest, AConnectionOpenedMeanwhileIsLeftAsItIs) {
    if (isPostgres())
        GTEST_SKIP() << "no memory map on a server connection (tested above)";
    ASSERT_GT(mapSize(), 0);
    {
        const MemoryMapPause pause(db());
        ASSERT_TRUE(pause.paused());
        db().closeConnection();
        write("c");
        ASSERT_EQ(db().execute_Sql("PRAGMA mmap_size = 65536", "test.map").Number, 0);
    }
    EXPECT_EQ(mapSize(), 65536);
    EXPECT_EQ(items(), 1);
}

QUORVANE_ENGINE_TEST_SUITE(MemoryMapPauseTest);

} // namespace
