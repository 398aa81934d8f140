// A run that stops because the catalogue takes no more writes says so once,
// in its outcome: whatever fails after that fault (the analysis of the file
// in hand, the entries of an archive) is neither counted nor told.

#include "AppCoreFixture.h"
#include "ZipTestWriter.h"

#include "CatalogueSession.h"
#include "ScanJob.h"
#include "ScanJobHost.h"

#include "catalogue/Main.h"
#include "engine/CatalogueFile.h"
#include "engine/Database.h"
#include "foundation/Messages.h"

#include <QElapsedTimer>
#include <QThread>

#include <future>
#include <thread>

using namespace QuorvaneApp;
using namespace QuorvaneSDK;
using QuorvaneTest::AppCoreTest;

namespace {

class ProblemListener : public ScanJob::Listener {
public:
    void problem(const QString& text) override { problems.append(text); }
    QStringList problems;
};

// What the database layer keeps when the server went away.
void loseServer(Database& db) {
    ErrorObject e;
    e.Number = 1; // the client library's own error, without a SQLSTATE
    e.Source = Database::lookUp_DataBaseName(SqlSyntax::SqlServer);
    e.Description = QStringLiteral("server closed the connection unexpectedly");
    keepFailure(db, StatementResult::failed(e, QStringLiteral("QuorvaneSDK.set_Words")));
}

TEST(ScanJobHostTest, NothingIsToldAfterTheFaultThatStoppedTheRun) {
    std::atomic<bool> stop{false};
    ProblemListener listener;
    PauseGate gate;
    Database db;
    ScanJobHost host(db, false, stop, gate, &listener, 0);
    host.reportProblem(QStringLiteral("The folder /a cannot be read"));
    loseServer(db);
    // What content analysis and the walk say afterwards.
    host.showPopUp(QStringLiteral("server closed the connection unexpectedly"), 5,
                   MessageType::Error);
    host.reportProblem(QStringLiteral("The folder /b cannot be read"));
    loseServer(db);
    EXPECT_EQ(listener.problems, QStringList{QStringLiteral("The folder /a cannot be read")});
    EXPECT_EQ(host.problemCount(), 1);
    EXPECT_EQ(host.errorCount(), 2);
    EXPECT_EQ(host.fault(), QStringLiteral("the connection to the catalogue server was lost "
                                           "(server closed the connection unexpectedly)"));
}

// A paused run waits at its next entry until it is resumed or stopped.
TEST(ScanJobHostTest, APausedRunWaitsAtItsNextEntryUntilResumedOrStopped) {
    for (const bool byStop : {false, true}) {
        std::atomic<bool> stop{false};
        PauseGate gate;
        Database db;
        ScanJobHost host(db, false, stop, gate, nullptr, 0);
        gate.close();
        std::atomic<bool> passed{false};
        std::thread run([&] {
            host.progress(QuorvaneCataloguing::ScanProgress());
            passed = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(passed.load());
        if (byStop)
            stop = true; // as a signal handler sets it: nothing wakes the run
        else
            gate.open();
        run.join();
        EXPECT_TRUE(passed.load());
        // An open gate lets every entry through at once.
        gate.open();
        host.progress(QuorvaneCataloguing::ScanProgress());
    }
}

// Another connection (the window's, another job's, one on another thread)
// is not the run's.
TEST(ScanJobHostTest, FailuresOfAnotherDatabaseAreNotTheRunsFault) {
    std::atomic<bool> stop{false};
    ProblemListener listener;
    PauseGate gate;
    Database runs;
    Database other;
    {
        ScanJobHost host(runs, false, stop, gate, &listener, 0);
        loseServer(other);
        std::thread elsewhere([] {
            Database theirs;
            loseServer(theirs);
        });
        elsewhere.join();
        EXPECT_TRUE(host.fault().isEmpty());
        EXPECT_EQ(host.errorCount(), 0);
        host.reportProblem(QStringLiteral("The folder /a cannot be read"));
        EXPECT_EQ(listener.problems.size(), 1);
    }
    loseServer(runs); // the watch ended with the host
}

// Holds the run right after it stored its first archive entry, before the
// entry's content is analysed, until released.
class HoldAtFirstEntry : public ProblemListener {
public:
    void progress(const ScanProgressInfo& info) override {
        if (info.archivedFiles == 1 && !m_held) {
            m_held = true;
            m_reached.set_value();
            m_release.get_future().wait();
        }
    }
    std::future<void> reached() { return m_reached.get_future(); }
    void release() { m_release.set_value(); }

private:
    bool m_held = false;
    std::promise<void> m_reached;
    std::promise<void> m_release;
};

class ServerGoneTest : public AppCoreTest {
protected:
    void SetUp() override {
        AppCoreTest::SetUp();
        if (IsSkipped())
            return;
        CatalogueSession upgrade;
        ASSERT_TRUE(upgrade.open(engineSettings())) << upgrade.failure().message().toStdString();
    }
    // Ends every other connection to the test's catalogue and waits until
    // they are gone.
    bool endOtherConnections(Database& db) {
        const QString others = QStringLiteral(
            "FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()");
        if (!db.get_Recordset(QStringLiteral("SELECT pg_terminate_backend(pid) ") + others,
                              QStringLiteral("test")))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            const std::optional<Recordset> left = db.get_Recordset(
                QStringLiteral("SELECT count(*) AS n ") + others, QStringLiteral("test"));
            if (left && left->toLongLong(QStringLiteral("n")) == 0)
                return true;
            QThread::msleep(20);
        }
        return false;
    }
};

// The first statement to meet the ended connection is the word index of a
// text inside an archive.
TEST_P(ServerGoneTest, AServerLostDuringContentAnalysisIsToldOnce) {
    const QString root = QuorvaneTest::makeTempFolder(QStringLiteral("qv-server-gone"));
    putFile(root + QStringLiteral("/pack.zip"),
            QuorvaneTest::makeRawZip({QuorvaneTest::rawEntry("note.txt", "words inside a zip"),
                                      QuorvaneTest::rawEntry("more.txt", "more words here")}));
    for (int i = 0; i < 20; ++i)
        putFile(root + QStringLiteral("/text%1.txt").arg(i), "plain words");
    ScanRequest request;
    request.path = root;
    request.label = QStringLiteral("Gone");
    request.readMp3Tags = false;
    request.settings.ScanSubFolders = true;
    request.settings.ScanCompressedFiles = true;
    request.settings.ScanCompressedFilesMaxSize = 1000;
    request.settings.CreateWordIndex = true;
    request.settings.CreateWordMaxWords = 100;
    ScanJob job(request);
    HoldAtFirstEntry listener;
    job.setListener(&listener);
    job.setProgressInterval(0);
    std::future<void> reached = listener.reached();
    ScanOutcome outcome;
    std::thread worker([&] { outcome = job.run(engineSettings()); });
    const bool held = reached.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    bool ended = false;
    if (held) {
        CatalogueSession session;
        ended = session.open(engineSettings(), SessionOptions{false, false}) &&
                endOtherConnections(session.main().database());
    }
    if (held)
        listener.release();
    worker.join();
    ASSERT_TRUE(held);
    ASSERT_TRUE(ended);
    EXPECT_EQ(outcome.result, ScanOutcome::Result::StorageFault);
    EXPECT_TRUE(
        outcome.fault.startsWith(QStringLiteral("the connection to the catalogue server was lost")))
        << outcome.fault.toStdString();
    EXPECT_EQ(listener.problems, QStringList{});
    EXPECT_EQ(outcome.problems, 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerGoneTest,
                         ::testing::Values(QuorvaneTest::Engine::PostgreSQL),
                         QuorvaneTest::engineName);

} // namespace
