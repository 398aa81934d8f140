// The SDK's PostgreSQL sessions: text literals stay literal whatever the
// server's defaults, and a connection lost during a statement never makes
// the statement run twice.
#include "SdkTestSupport.h"

#include "engine/StorageFault.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <chrono>
#include <thread>

using namespace QuorvaneSDK;

namespace {

// A statement or query on the test server through a connection of the
// test's own (not the SDK's), in the calling thread.
class AdminSession {
public:
    explicit AdminSession(const QString& database = QStringLiteral("postgres"))
        : m_name("qv-admin-" + QUuid::createUuid().toString(QUuid::Id128)) {
        m_open = QuorvaneTest::addPgConnection(m_name, database).open();
    }
    ~AdminSession() {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isOpen() const { return m_open; }
    bool exec(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return q.exec(sql);
    }
    QString text(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return q.exec(sql) && q.next() ? q.value(0).toString() : QStringLiteral("<failed>");
    }

private:
    QString m_name;
    bool m_open = false;
};

class ServerSession : public ::testing::Test {
protected:
    void SetUp() override {
        QUORVANE_REQUIRE_PG();
        engine = std::make_unique<QuorvaneTest::EngineDatabase>(QuorvaneTest::Engine::PostgreSQL);
        ASSERT_TRUE(engine->ready()) << engine->error().toStdString();
    }
    void TearDown() override {
        if (engine)
            db().closeConnection();
        engine.reset();
    }
    Database& db() { return engine->db(); }
    qint64 number(const QString& sql) {
        const std::optional<Recordset> rs = db().get_Recordset(sql, "t");
        return rs && rs->RecordCount() > 0 ? rs->toLongLong("n") : -1;
    }
    qint64 sessionPid() { return number("SELECT pg_backend_pid() AS n"); }
    static void terminate(qint64 pid) {
        AdminSession admin;
        ASSERT_TRUE(admin.isOpen());
        ASSERT_EQ(admin.text(QString("SELECT pg_terminate_backend(%1)").arg(pid)), "true");
    }
    static bool sessionGone(qint64 pid) {
        AdminSession admin;
        return admin.text(
                   QString("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(pid)) == "0";
    }

    std::unique_ptr<QuorvaneTest::EngineDatabase> engine;
};

TEST_F(ServerSession, LabelsFullOfBackslashesStayLiteralWhenTheDatabaseSaysOtherwise) {
    {
        AdminSession admin;
        ASSERT_TRUE(admin.exec("ALTER DATABASE " + engine->pgDatabase() +
                               " SET standard_conforming_strings = off"));
    }
    {
        AdminSession plain(engine->pgDatabase()); // what any new session gets by default
        ASSERT_EQ(plain.text("SHOW standard_conforming_strings"), "off");
    }
    db().closeConnection();
    ASSERT_EQ(db().execute_Sql("CREATE TABLE Labels (Name TEXT)", "t").Number, 0);

    const QStringList labels = {
        R"(\'; CREATE TABLE injected_here (x int); --)",
        R"(C:\new\table\)",
        R"(it's \\ a 'quoted' \ label\)",
        R"(\\\'\'' '')",
        R"(\)",
    };
    auto storedIntact = [&](const QString& label) {
        const QString literal = "'" + Database::CorreggiApice(label) + "'";
        if (db().execute_Sql("INSERT INTO Labels VALUES (" + literal + ")", "t").isError())
            return false;
        const std::optional<Recordset> rs =
            db().get_Recordset("SELECT Name FROM Labels WHERE Name = " + literal, "t");
        return rs && rs->RecordCount() == 1 && rs->text("Name") == label;
    };
    for (const QString& label : labels)
        EXPECT_TRUE(storedIntact(label)) << label.toStdString();

    // A statement of the caller's that turns the setting off does not open
    // the door either: the next statement finds it on again.
    EXPECT_EQ(db().execute_Sql("SET standard_conforming_strings = off", "t", false).Number, 0);
    EXPECT_TRUE(storedIntact(R"(\'); DROP TABLE Labels; --)"));

    EXPECT_EQ(number("SELECT count(*) AS n FROM Labels"), labels.size() + 1);
    EXPECT_EQ(number("SELECT count(*) AS n FROM pg_tables WHERE tablename = 'injected_here'"), 0);
}

TEST_F(ServerSession, StatementCutOffAfterItWasSentIsNotRunAgain) {
    ASSERT_EQ(db().execute_Sql("CREATE TABLE T (A INTEGER)", "t").Number, 0);
    const qint64 pid = sessionPid();
    ASSERT_GT(pid, 0);
    // The session is ended while the server works on the insert: the
    // client cannot know how far it got.
    std::thread killer([pid] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        terminate(pid);
    });
    QuorvaneTest::MessageRecorder recorder;
    const ErrorObject e = db().execute_Sql("INSERT INTO T SELECT 1 FROM pg_sleep(3)", "t");
    killer.join();

    EXPECT_NE(e.Number, 0);
    EXPECT_EQ(storageFaultOf(e, "t"), StorageFault::ConnectionLost) << e.Description.toStdString();
    EXPECT_TRUE(e.Description.contains("not known")) << e.Description.toStdString();
    EXPECT_EQ(recorder.errors.size(), 1);
    // Not sent again on a new session (that would have stored the row);
    // the next statement opens one.
    EXPECT_EQ(number("SELECT count(*) AS n FROM T"), 0);
    EXPECT_NE(sessionPid(), pid);
    EXPECT_EQ(db().execute_Sql("INSERT INTO T VALUES (2)", "t").Number, 0);
    EXPECT_EQ(number("SELECT count(*) AS n FROM T"), 1);
}

TEST_F(ServerSession, SessionFoundEndedBeforeSendingIsOpenedAgain) {
    ASSERT_EQ(db().execute_Sql("CREATE TABLE T (A INTEGER)", "t").Number, 0);
    for (int round = 0; round < 2; ++round) {
        const qint64 pid = sessionPid();
        terminate(pid);
        ASSERT_TRUE(QuorvaneTest::waitUntil([pid] { return sessionGone(pid); }));
        if (round == 0)
            EXPECT_EQ(db().execute_Sql("INSERT INTO T VALUES (1)", "t").Number, 0);
        else
            EXPECT_EQ(number("SELECT count(*) AS n FROM T"), 1); // a query finds it too
    }
    EXPECT_EQ(number("SELECT count(*) AS n FROM T"), 1);
}

} // namespace
