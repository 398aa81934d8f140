// kill -9 in the middle of a scan: the catalogue opens afterwards, passes
// db check and holds exactly the batches committed before the kill (an
// SQLite hot journal is rolled back on the next open; the server drops the
// open transaction); an append run then completes the medium.

#include "FaultScan.h"

#include <csignal>

namespace QuorvaneTest {
namespace {

class KillScan : public FaultScanTest {
protected:
    // The long tree on both engines: the server's scan sends a folder's rows
    // in one COPY, and on a loaded machine a short tree could end before
    // its first commit is caught.
    KillScan() { m_bulkFiles = kLongBulkFiles; }
};

TEST_P(KillScan, CatalogueKeepsEveryCommittedBatch) {
    CliProcess run(m_home, scanArgs("Killed"));
    ASSERT_TRUE(run.started());
    // Frozen first, so that what another connection counts is exactly what
    // was committed when the kill comes.
    const qint64 committed = freezeAfterFirstCommit(run);
    ASSERT_GT(committed, 0) << "the scan ended before its first commit: make the tree longer";
    run.sendSignal(SIGKILL);
    const CliResult killed = run.finish(10000);
    EXPECT_EQ(killed.exitCode, -2);

    const CliResult check = cli({"db", "check"});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    EXPECT_EQ(scalar("SELECT count(*) FROM Files"), committed);
    const qint32 id = mediumNamed("Killed");
    ASSERT_GT(id, 0);
    const CliResult media = cli({"media"});
    EXPECT_EQ(media.exitCode, 0) << media.err.toStdString();
    EXPECT_TRUE(media.out.contains("Killed"));

    const CliResult appended = cli(appendArgs(id) << "--json");
    ASSERT_EQ(appended.exitCode, 0) << appended.err.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Files WHERE IDMedia = %1 AND "
                                    "FileName <> '##nullfile##'")
                         .arg(id)),
              m_bulkFiles + 6);
}

INSTANTIATE_TEST_SUITE_P(Engines, KillScan, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace QuorvaneTest
