// A read spread over a Database and a partner connection on another thread
// (ReadPartner): both see the committed state of the start whatever another
// connection commits meanwhile; the server settings hold in both
// transactions; inside a batch nothing is shared; the Database's
// transaction ends with the partner, also when the work failed.
#include "SdkTestSupport.h"

#include "engine/BatchScope.h"
#include "engine/ReadPartner.h"
#include "engine/RowValues.h"

#include <chrono>
#include <future>

using namespace QuorvaneSDK;

namespace {

constexpr auto kPartnerWait = std::chrono::seconds(20);

class ReadPartnerTest : public QuorvaneTest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(db().execute_Sql("CREATE TABLE Rows (ID INTEGER)", "test").Number, 0);
        ASSERT_EQ(db().execute_Sql("INSERT INTO Rows VALUES (1)", "test").Number, 0);
        engineDatabase().connectAnother(m_writer);
    }
    void TearDown() override {
        m_writer.closeConnection();
        EngineTest::TearDown();
    }
    static qint64 count(Database& on) {
        qint64 n = -1;
        on.readRows("SELECT count(*) FROM Rows", "test.count",
                    [&](const RowValues& row) { n = row.integer(0); });
        return n;
    }
    static QString show(Database& on, const QString& setting) {
        QString value;
        on.readRows("SHOW " + setting, "test.show",
                    [&](const RowValues& row) { value = row.text(0); });
        return value;
    }
    bool write() { return m_writer.execute_Sql("INSERT INTO Rows VALUES (2)", "test").Number == 0; }

    Database m_writer;
    QuorvaneTest::MessageRecorder m_messages;
};

TEST_P(ReadPartnerTest, BothSeeTheStateOfTheStart) {
    std::promise<void> started, written;
    const std::shared_future<void> writtenDone = written.get_future().share();
    qint64 seenByPartner = -1;
    {
        ReadPartner partner(db(), [&](Database& other) {
            started.set_value();
            writtenDone.wait();
            seenByPartner = count(other);
            return seenByPartner >= 0;
        });
        EXPECT_TRUE(partner.began());
        // Another connection commits once the partner has its state.
        ASSERT_EQ(started.get_future().wait_for(kPartnerWait), std::future_status::ready);
        EXPECT_TRUE(write());
        written.set_value();
        EXPECT_EQ(count(db()), 1);
        EXPECT_TRUE(partner.finish());
        EXPECT_EQ(seenByPartner, 1);
        EXPECT_TRUE(partner.sameConnection());
    }
    // The Database's transaction ended with the partner.
    EXPECT_EQ(count(db()), 2);
    EXPECT_TRUE(m_messages.errors.isEmpty());
}

TEST_P(ReadPartnerTest, ServerSettingsHoldInBothTransactions) {
    if (!isPostgres())
        GTEST_SKIP() << "settings of a server session";
    const QString before = show(db(), "work_mem");
    ASSERT_NE(before, "7MB");
    QString partnerValue;
    {
        ReadPartner partner(db(),
                            [&](Database& other) {
                                partnerValue = show(other, "work_mem");
                                return true;
                            },
                            {"SET LOCAL work_mem = '7MB'"});
        EXPECT_EQ(show(db(), "work_mem"), "7MB");
        EXPECT_TRUE(partner.finish());
    }
    EXPECT_EQ(partnerValue, "7MB");
    EXPECT_EQ(show(db(), "work_mem"), before);
}

TEST_P(ReadPartnerTest, NothingIsSharedInsideABatch) {
    BatchScope batch(db());
    ASSERT_TRUE(batch.isActive());
    bool ran = false;
    {
        ReadPartner partner(db(), [&](Database&) {
            ran = true;
            return true;
        });
        EXPECT_FALSE(partner.began());
        EXPECT_FALSE(partner.finish());
    }
    EXPECT_FALSE(ran);
    // The batch is the caller's still.
    EXPECT_EQ(db().execute_Sql("INSERT INTO Rows VALUES (3)", "test").Number, 0);
    EXPECT_TRUE(batch.commit());
    EXPECT_EQ(count(db()), 2);
}

TEST_P(ReadPartnerTest, AFailedWorkIsToldAndTheTransactionStillEnds) {
    {
        ReadPartner partner(db(), [&](Database& other) { return count(other) < 0; });
        EXPECT_TRUE(partner.began());
        EXPECT_FALSE(partner.finish());
        EXPECT_EQ(count(db()), 1); // the caller reads on, in its transaction
    }
    EXPECT_TRUE(write());
    EXPECT_EQ(count(db()), 2);
    EXPECT_EQ(db().execute_Sql("INSERT INTO Rows VALUES (3)", "test").Number, 0);
    EXPECT_EQ(count(m_writer), 3);
}

QUORVANE_ENGINE_TEST_SUITE(ReadPartnerTest);

} // namespace
