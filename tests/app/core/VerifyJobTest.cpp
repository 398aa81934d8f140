// Verifying a connected medium against its catalogue, on both engines, on a
// real tree: a file changed in place with its time put back (silent
// corruption), one changed in size, one deleted, one added; the rest OK.

#include "AppCoreFixture.h"

#include "CatalogueSession.h"
#include "ChecksumJob.h"
#include "MediumComparison.h"
#include "ScanJob.h"
#include "VerifyJob.h"

#include "DiskFiles.h"
#include "catalogue/Main.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

using namespace QuorvaneApp;
using namespace QuorvaneSDK;
using QuorvaneTest::AppCoreTest;
using State = VerifyFinding::State;

namespace {

struct timespec modifiedTime(const QString& path) {
    // A failed stat leaves the zeroed struct, so the time read back is zero.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

void putBackTime(const QString& path, const struct timespec& when) {
    // Sets both the access and the modification time to the same value.
    const struct timespec times[2] = {when, when};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

class VerifyJobTest : public AppCoreTest {
protected:
    void SetUp() override {
        AppCoreTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(session.open(engineSettings())) << session.failure().message().toStdString();
        // Canonical, so the root matches the folder the verify job reports.
        root = QDir(QuorvaneTest::makeTempFolder(QStringLiteral("qv-verify"))).canonicalPath();
        for (const char* name :
             {"keep.txt", "rot.txt", "grow.txt", "gone.txt", "sub/deep.txt", "sub/plain.txt"}) {
            QDir().mkpath(QFileInfo(root + "/" + name).path());
            // Each file holds "content of " followed by its name, so the content differs from file
            // to file.
            putFile(root + "/" + name, QByteArray("content of ") + name);
        }
    }
    qint32 scan(const QString& label) { return scanTree(session, root, label); }
    // "state name" for each finding, sorted.
    static QStringList described(const VerifyOutcome& o) {
        QStringList out;
        for (const VerifyFinding& f : o.findings)
            out.append(stateName(f.state) + " " + QFileInfo(f.path).fileName());
        out.sort();
        return out;
    }

    CatalogueSession session;
    QString root;
};

} // namespace

TEST_P(VerifyJobTest, FindsSilentCorruptionChangesMissingAndNewFiles) {
    const qint32 media = scan("Archive");
    // Checksums are stored first, so the verify can compare content as well as size and time.
    ASSERT_EQ(ChecksumJob(session.main(), media).run().result, ChecksumOutcome::Result::Done);

    const VerifyOutcome clean = VerifyJob(session.main(), media).run();
    ASSERT_EQ(clean.result, VerifyOutcome::Result::Done) << clean.message.toStdString();
    EXPECT_TRUE(clean.allOk()) << described(clean).join("; ").toStdString();
    // All six files pass, and each has its content compared.
    EXPECT_EQ(clean.ok, 6);
    EXPECT_EQ(clean.contentChecked, 6);
    EXPECT_EQ(clean.folder, root);

    // Same size, other bytes, the time put back: only the content tells.
    const struct timespec then = modifiedTime(root + "/rot.txt");
    // The same 18 characters in another case: size unchanged, bytes different.
    putFile(root + "/rot.txt", QByteArray("CONTENT OF rot.txt"));
    putBackTime(root + "/rot.txt", then);
    putFile(root + "/grow.txt", QByteArray("content of grow.txt, and more"));
    ASSERT_TRUE(QFile::remove(root + "/gone.txt"));
    putFile(root + "/sub/added.txt", QByteArray("new"));

    const VerifyOutcome o = VerifyJob(session.main(), media).run();
    ASSERT_EQ(o.result, VerifyOutcome::Result::Done);
    EXPECT_EQ(described(o), (QStringList{"changed grow.txt", "missing gone.txt", "new added.txt",
                                         "silent corruption rot.txt"}));
    // keep.txt, deep.txt and plain.txt remain OK, each with its content compared.
    EXPECT_EQ(o.ok, 3);
    EXPECT_EQ(o.contentChecked, 3);
    for (const VerifyFinding& f : o.findings) {
        if (f.state == State::Corrupted) {
            EXPECT_TRUE(f.detail.contains("same size and modification time"))
                << f.detail.toStdString();
        }
    }
    EXPECT_FALSE(o.allOk());
}

TEST_P(VerifyJobTest, WithoutChecksumsSizeAndTimeDecide) {
    const qint32 media = scan("Plain");
    // No checksum job runs here, so the changed bytes of rot.txt go unnoticed and all six files
    // count as without checksum.
    const struct timespec then = modifiedTime(root + "/rot.txt");
    putFile(root + "/rot.txt", QByteArray("CONTENT OF rot.txt"));
    putBackTime(root + "/rot.txt", then);
    const VerifyOutcome o = VerifyJob(session.main(), media).run();
    ASSERT_EQ(o.result, VerifyOutcome::Result::Done);
    EXPECT_TRUE(o.allOk());
    EXPECT_EQ(o.withoutChecksum, 6);
    EXPECT_EQ(o.contentChecked, 0);
}

TEST_P(VerifyJobTest, AMediumThatIsNotConnectedIsTold) {
    const qint32 media = scan("Away");
    // With the medium's folder gone, the verify reports NotConnected and names the medium by its
    // label.
    ASSERT_TRUE(QDir(root).removeRecursively());
    const VerifyOutcome o = VerifyJob(session.main(), media).run();
    EXPECT_EQ(o.result, VerifyOutcome::Result::NotConnected);
    EXPECT_TRUE(o.message.contains("Away")) << o.message.toStdString();
}

// A medium compared with its own folder after the same changes: only in
// the catalogue, only on disk, changed; a renamed file is moved.
TEST_P(VerifyJobTest, CompareWithTheFolderOnDisk) {
    const qint32 media = scan("Compared");
    putFile(root + "/grow.txt", QByteArray("content of grow.txt, and more"));
    ASSERT_TRUE(QFile::remove(root + "/gone.txt"));
    putFile(root + "/sub/added.txt", QByteArray("new"));
    ASSERT_TRUE(QDir().mkpath(root + "/moved"));
    // The time is put back after the rename so the file keeps its scanned size and time and is
    // matched as a move.
    const struct timespec then = modifiedTime(root + "/keep.txt");
    ASSERT_TRUE(QFile::rename(root + "/keep.txt", root + "/moved/keep.txt"));
    putBackTime(root + "/moved/keep.txt", then);

    const std::optional<ComparedSide> catalogued = mediumSide(session.main(), media);
    ASSERT_TRUE(catalogued.has_value());
    ComparedSide disk;
    disk.files = readDiskFiles(root).files;
    // The disk side's paths are read relative to the root, so its base is "/".
    disk.base = "/";
    const Comparison c = compareSides(*catalogued, disk);
    ASSERT_EQ(c.onlyInA.size(), 1);
    EXPECT_EQ(c.onlyInA.first().path, "gone.txt");
    ASSERT_EQ(c.onlyInB.size(), 1);
    EXPECT_EQ(c.onlyInB.first().path, "sub/added.txt");
    ASSERT_EQ(c.changed.size(), 1);
    EXPECT_EQ(c.changed.first().path, "grow.txt");
    // Its time changes too unless the test ran within the scan's second.
    EXPECT_TRUE(c.changed.first().what.startsWith("size")) << c.changed.first().what.toStdString();
    ASSERT_EQ(c.moved.size(), 1);
    EXPECT_EQ(c.moved.first().from.path, "keep.txt");
    EXPECT_EQ(c.moved.first().to.path, "moved/keep.txt");
    // rot.txt, deep.txt and plain.txt are the same on both sides; rot.txt is untouched in this
    // test.
    EXPECT_EQ(c.same, 3);
}

QUORVANE_ENGINE_TEST_SUITE(VerifyJobTest);
