// The SQLite catalogue runs out of room during a scan: on a small tmpfs
// (a real full file system), and under a file size limit (write() fails
// with EFBIG, for machines where nothing can be mounted). The run stops
// with one line, the catalogue still opens and passes db check with the
// rows committed before, and an append run completes the medium.

#include "FaultScan.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace QuorvaneTest {
namespace {

class FullDisk : public FaultScanTest {
protected:
    void TearDown() override {
        if (!m_mount.isEmpty())
            ::umount2(QFile::encodeName(m_mount).constData(), MNT_DETACH);
        FaultScanTest::TearDown();
    }

    // A catalogue file on a tmpfs of `kilobytes`; empty when none can be mounted.
    QString catalogueOnTmpfs(int kilobytes) {
        const QString folder = makeTempFolder(QStringLiteral("qv-full"));
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                    options.constData()) != 0)
            return QString();
        m_mount = folder;
        return folder + QStringLiteral("/full.sqlite");
    }

    void useCatalogue(const QString& path, bool create) {
        QStringList args{"db", "use", "sqlite", path};
        if (create)
            args << "--create";
        const CliResult r = cli(args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }

    // A first run that completes, then the run that meets the full disk
    // (`limitKb` above the catalogue's size: a file size limit on the run;
    // 0: none), and every check after it.
    void fillAndRecover(const QString& catalogue, qint64 limitKb) {
        const CliResult before = cli({"scan", m_root + "/bulk/d0", "--label", "Before"});
        ASSERT_EQ(before.exitCode, 0) << before.err.toStdString();
        const qint32 beforeId = mediumNamed("Before");
        const QStringList beforeRows = mediumRows(beforeId);
        ASSERT_GT(beforeRows.size(), kBulkFiles / 10);

        std::function<void()> limit;
        if (limitKb > 0) {
            const rlim_t bytes = rlim_t(QFileInfo(catalogue).size() + limitKb * 1024);
            // Past the limit write() fails with EFBIG instead of killing the run.
            limit = [bytes] {
                ::signal(SIGXFSZ, SIG_IGN);
                const struct rlimit size = {bytes, bytes};
                ::setrlimit(RLIMIT_FSIZE, &size);
            };
        }
        CliProcess run(m_home, scanArgs("Full"), limit);
        ASSERT_TRUE(run.started());
        const CliResult r = run.finish(60000);
        EXPECT_EQ(r.exitCode, 2) << r.out.toStdString() << r.err.toStdString();
        ASSERT_EQ(r.errLines().size(), 1) << r.err.toStdString();
        const QString line = r.errLines().first();
        EXPECT_TRUE(line.startsWith("quorvane-cli: the scan of " + m_root + " stopped: ") &&
                    (line.contains(" stopped: the catalogue's disk is full (") ||
                     line.contains(" stopped: the catalogue cannot be written (")))
            << line.toStdString();
        EXPECT_TRUE(line.contains("--update ") && line.contains(" --append' completes it"))
            << line.toStdString();

        // The catalogue opens where it is, is sound and keeps what was committed.
        const CliResult check = cli({"db", "check"});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
        EXPECT_EQ(mediumRows(beforeId), beforeRows);
        const qint32 id = mediumNamed("Full");
        ASSERT_GT(id, 0);
        const QStringList partial = mediumRows(id);
        EXPECT_LT(partial.filter(QStringLiteral("file:")).size(), kBulkFiles);

        // Moved to a disk with room, the same scan in append mode completes it.
        const QString roomy = m_home + "/Database/moved.sqlite";
        ASSERT_FALSE(QFile::exists(catalogue + "-journal")) << "a hot journal was left";
        ASSERT_TRUE(QFile::copy(catalogue, roomy));
        // A full disk may leave committed pages in the write-ahead log that
        // no checkpoint could move into the file: they move with it.
        if (QFile::exists(catalogue + "-wal")) {
            ASSERT_TRUE(QFile::copy(catalogue + "-wal", roomy + "-wal"));
        }
        useCatalogue(roomy, false);
        const CliResult appended = cli(appendArgs(id));
        ASSERT_EQ(appended.exitCode, 0) << appended.err.toStdString();
        const CliResult clean = cli(scanArgs("Clean"));
        ASSERT_EQ(clean.exitCode, 0) << clean.err.toStdString();
        const QStringList full = mediumRows(mediumNamed("Clean"));
        EXPECT_EQ(mediumRows(id), full);
        EXPECT_EQ(rowsOutside(partial, full), QStringList{});
    }

    QString m_mount;
};

TEST_P(FullDisk, FullTmpfsStopsTheRunAndKeepsACatalogueThatOpens) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    // A fresh catalogue with its write-ahead log and name indexes takes a
    // few hundred KB (512 KB, then 640 KB with the scan-state and checksum
    // tables, no longer held the first run), the whole tree about 1 MB.
    const QString catalogue = catalogueOnTmpfs(768);
    ASSERT_FALSE(catalogue.isEmpty()) << "cannot mount a tmpfs here";
    useCatalogue(catalogue, true);
    fillAndRecover(catalogue, 0);
}

TEST_P(FullDisk, FileSizeLimitStopsTheRunAndKeepsACatalogueThatOpens) {
    fillAndRecover(m_home + "/Database/Dati.sqlite", 200);
}

INSTANTIATE_TEST_SUITE_P(Engines, FullDisk, ::testing::Values(Engine::SQLite), engineName);

} // namespace
} // namespace QuorvaneTest
