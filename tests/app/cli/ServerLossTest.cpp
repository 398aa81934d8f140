// The PostgreSQL server goes away in the middle of a scan: the run stops
// with one line saying so, the batches it committed stay, and the same scan
// in append mode completes the medium. The server is a private one, since
// the shared test server serves other tests at the same time.

#include "FaultScan.h"

#include "PrivatePgServer.h"
#include "TestEnvironment.h"
#include "foundation/DatabaseConnection.h"

#include <QElapsedTimer>
#include <QFile>

#include <csignal>

namespace QuorvaneTest {
namespace {

// Accepted by the private server (it trusts loopback) and looked for
// wherever it might leak.
const QByteArray kPassword = "Lost-Server-Pw-93k";

QByteArray procFile(qint64 pid, const char* name) {
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ServerLoss : public FaultScanTest {
protected:
    void SetUp() override {
        if (!PrivatePgServer::available()) {
            if (runningInCi())
                FAIL() << "PostgreSQL server binaries are missing (run scripts/setup test)";
            GTEST_SKIP() << "no PostgreSQL server binaries";
        }
        QString error;
        ASSERT_TRUE(m_server.start(&error)) << error.toStdString();
        const QString database = m_server.createDatabase(QStringLiteral("lost"), &error);
        ASSERT_FALSE(database.isEmpty()) << error.toStdString();
        m_home = makeTempFolder(QStringLiteral("qv-cli-lost"));
        const CliResult use = cli({"db", "use", "postgresql", m_server.hostWithPort(), database,
                                   m_server.user(), "--password-stdin"},
                                  kPassword + "\n");
        ASSERT_EQ(use.exitCode, 0) << use.err.toStdString();
        {
            // Every statement logged: the log must hold no password either.
            HomeSwitch home(m_home);
            QuorvaneSDK::DatabaseConnection().set_ModalitaDebug(true);
        }
        m_root = makeTempFolder(QStringLiteral("qv-fault-tree"));
        writeLongTree(m_root, kBulkFiles);
    }

    PrivatePgServer m_server;
};

TEST_P(ServerLoss, StoppedServerEndsTheRunAndAppendCompletesIt) {
    CliProcess run(m_home, scanArgs("Lost"));
    ASSERT_TRUE(run.started());
    const qint64 committed = freezeAfterFirstCommit(run);
    ASSERT_GT(committed, 0) << "the scan ended before its first commit: make the tree longer";
    // Neither ps nor the process's environment shows the password.
    EXPECT_FALSE(procFile(run.pid(), "cmdline").contains(kPassword));
    EXPECT_FALSE(procFile(run.pid(), "environ").contains(kPassword));

    ASSERT_TRUE(m_server.stop(QStringLiteral("immediate")));
    QElapsedTimer ending;
    ending.start();
    run.sendSignal(SIGCONT);
    const CliResult r = run.finish(30000);
    EXPECT_LT(ending.elapsed(), 15000);
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    // One line: what happened, what stays and how to go on.
    ASSERT_EQ(r.errLines().size(), 1) << r.err.toStdString();
    const QString line = r.errLines().first();
    EXPECT_TRUE(line.startsWith("quorvane-cli: the scan of " + m_root +
                                " stopped: the connection to the catalogue server was lost"))
        << line.toStdString();

    QString error;
    ASSERT_TRUE(m_server.start(&error)) << error.toStdString();
    const qint32 id = mediumNamed("Lost");
    ASSERT_GT(id, 0);
    EXPECT_TRUE(line.endsWith(QStringLiteral("what was committed stays in medium %1, and "
                                             "'quorvane-cli scan %2 --update %1 --append' "
                                             "completes it")
                                  .arg(id)
                                  .arg(m_root)))
        << line.toStdString();
    // Exactly the batches committed before the server went: the open one is gone.
    EXPECT_EQ(scalar("SELECT count(*) FROM Files"), committed);
    const CliResult check = cli({"db", "check"});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    const QStringList partial = mediumRows(id);

    const CliResult appended = cli(appendArgs(id));
    ASSERT_EQ(appended.exitCode, 0) << appended.err.toStdString();
    const CliResult clean = cli(scanArgs("Clean"));
    ASSERT_EQ(clean.exitCode, 0) << clean.err.toStdString();
    const QStringList full = mediumRows(mediumNamed("Clean"));
    EXPECT_GT(full.size(), kBulkFiles);
    EXPECT_EQ(mediumRows(id), full);
    // What the broken run had stored was right, only incomplete.
    EXPECT_EQ(rowsOutside(partial, full), QStringList{});

    EXPECT_EQ(filesHolding(m_home, kPassword), QStringList{});
    EXPECT_TRUE(QFile::exists(m_home + "/QuorvaneSDK.debug.log"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerLoss, ::testing::Values(Engine::PostgreSQL), engineName);

} // namespace
} // namespace QuorvaneTest
