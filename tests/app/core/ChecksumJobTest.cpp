// Checksums of a connected medium read after its scan, on both engines:
// what is stored is each file's XXH3-128; a run stopped (between files or
// inside one) and started again stores what one uninterrupted run stores;
// files that changed or went away are passed over; a medium that is not
// connected is told.

#include "AppCoreFixture.h"

#include "CatalogueSession.h"
#include "ChecksumJob.h"
#include "ScanJob.h"

#include "analysis/ContentChecksum.h"
#include "catalogue/ChecksumStore.h"
#include "catalogue/DuplicateStore.h"
#include "catalogue/Main.h"
#include "catalogue/SharedChecksums.h"
#include "engine/Database.h"
#include "engine/Recordset.h"

#include <QDir>
#include <QMap>

using namespace QuorvaneApp;
using namespace QuorvaneSDK;
using QuorvaneTest::AppCoreTest;
using Result = ChecksumOutcome::Result;

namespace {

// Relative path -> content.
using Contents = QMap<QString, QByteArray>;

Contents sampleContents() {
    Contents c;
    c.insert("a.txt", "alpha");
    c.insert("empty", "");
    c.insert("sub/b.bin", QByteArray(300000, 'b'));
    c.insert("sub/deeper/c.txt", "gamma gamma");
    // Larger than one read block, so a stop can fall inside it.
    QByteArray big(int(ContentChecksum::kBlockSize) * 2 + 17, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 % 251);
    c.insert("sub/big.dat", big);
    c.insert("z.txt", "zeta");
    return c;
}

QString writeTree(const Contents& contents) {
    const QString root = QuorvaneTest::makeTempFolder(QStringLiteral("qv-checksums"));
    for (auto it = contents.begin(); it != contents.end(); ++it) {
        const QString path = root + "/" + it.key();
        QDir().mkpath(QFileInfo(path).path());
        putFile(path, it.value());
    }
    return root;
}

class StoppingListener : public ChecksumJob::Listener {
public:
    explicit StoppingListener(ChecksumJob& job, qint64 atBytes) : m_job(job), m_at(atBytes) {}
    void progress(const ChecksumProgress& p) override {
        if (p.bytes >= m_at)
            m_job.stop();
    }

private:
    ChecksumJob& m_job;
    qint64 m_at;
};

class Problems : public ChecksumJob::Listener {
public:
    void problem(const QString& text) override { texts.append(text); }
    QStringList texts;
};

class ChecksumJobTest : public AppCoreTest {
protected:
    void SetUp() override {
        AppCoreTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(session.open(engineSettings())) << session.failure().message().toStdString();
    }
    qint32 scan(const QString& root, const QString& label) {
        return scanTree(session, root, label);
    }
    // Relative path -> stored checksum, for the files of a medium that have one.
    QMap<QString, QString> stored(qint32 media, const QString& root) {
        QMap<QString, QString> out;
        const QHash<qint32, QString> sums = *ChecksumStore(session.db()).checksums(media);
        // Folder names start at the volume's mount point, somewhere above root.
        const QString marker = "/" + QFileInfo(root).fileName() + "/";
        for (auto it = sums.begin(); it != sums.end(); ++it) {
            const FileQuorvane f = session.main().get_File(it.key());
            const QString full = f.FolderName + f.Name;
            out.insert(full.mid(full.indexOf(marker) + marker.size()), it.value());
        }
        return out;
    }
    static QMap<QString, QString> expected(const Contents& contents) {
        QMap<QString, QString> out;
        for (auto it = contents.begin(); it != contents.end(); ++it)
            out.insert(it.key(), ContentChecksum::ofBytes(it.value()));
        return out;
    }

    CatalogueSession session;
};

} // namespace

TEST_P(ChecksumJobTest, StoresTheChecksumOfEveryFile) {
    const Contents contents = sampleContents();
    const QString root = writeTree(contents);
    const qint32 media = scan(root, "Whole");
    ChecksumJob job(session.main(), media);
    const ChecksumOutcome o = job.run();
    ASSERT_EQ(o.result, Result::Done) << o.message.toStdString();
    EXPECT_EQ(o.passedOver, 0);
    EXPECT_EQ(o.last.files, contents.size());
    EXPECT_EQ(o.filesRead, contents.size());
    EXPECT_EQ(o.bytesRead, o.counts.bytes);
    EXPECT_EQ(o.counts.files, contents.size());
    EXPECT_EQ(o.counts.withChecksum, contents.size());
    EXPECT_EQ(o.counts.bytesWithChecksum, o.counts.bytes);
    EXPECT_EQ(stored(media, root), expected(contents));

    // Nothing is left to read: a second run reads nothing.
    const ChecksumOutcome again = ChecksumJob(session.main(), media).run();
    EXPECT_EQ(again.result, Result::Done);
    EXPECT_EQ(again.last.files, 0);
    EXPECT_EQ(again.last.filesTotal, 0);
}

TEST_P(ChecksumJobTest, AStoppedRunGoesOnWhereItStoppedAndEndsAsOneUninterruptedRun) {
    const Contents contents = sampleContents();
    const QString root = writeTree(contents);
    const qint32 media = scan(root, "Resumed");

    // Stopped between files: after two.
    ChecksumJob first(session.main(), media);
    first.setFileLimit(2);
    const ChecksumOutcome o1 = first.run();
    EXPECT_EQ(o1.result, Result::Stopped);
    EXPECT_EQ(o1.counts.withChecksum, 2);

    // Stopped inside the big file: it gets no checksum.
    ChecksumJob second(session.main(), media);
    StoppingListener stopper(second, ContentChecksum::kBlockSize);
    second.setListener(&stopper);
    second.setProgressInterval(0);
    const ChecksumOutcome o2 = second.run();
    EXPECT_EQ(o2.result, Result::Stopped);
    EXPECT_LT(o2.counts.withChecksum, contents.size());
    EXPECT_FALSE(stored(media, root).contains("sub/big.dat"));

    // The third goes on with what is left.
    const ChecksumOutcome o3 = ChecksumJob(session.main(), media).run();
    ASSERT_EQ(o3.result, Result::Done);
    EXPECT_EQ(o3.last.files, contents.size() - o2.counts.withChecksum);
    EXPECT_EQ(o3.counts.withChecksum, contents.size());

    // The same as an uninterrupted run over another scan of the tree.
    const qint32 whole = scan(root, "Uninterrupted");
    ASSERT_EQ(ChecksumJob(session.main(), whole).run().result, Result::Done);
    EXPECT_EQ(stored(media, root), stored(whole, root));
    EXPECT_EQ(stored(media, root), expected(contents));

    // Each file with content and its copy on the other medium are a group
    // by content; on the server the runs folded what they wrote.
    if (isPostgres()) {
        const std::optional<Recordset> changes = session.db().get_Recordset(
            QStringLiteral("SELECT count(*) FROM SharedChecksumsChanges"), QStringLiteral("test"));
        ASSERT_TRUE(changes.has_value());
        EXPECT_EQ(changes->value(0).toLongLong(), 0);
    }
    DuplicateFilter content;
    content.ByName = false;
    const std::optional<QList<DuplicateGroup>> groups =
        DuplicateStore(session.db()).duplicates(content);
    ASSERT_TRUE(groups.has_value());
    EXPECT_EQ(groups->size(), contents.size() - 1); // the empty file is no copy
    for (const DuplicateGroup& g : *groups) {
        ASSERT_EQ(g.Copies.size(), 2);
        EXPECT_EQ(g.Copies[0].IDMedia, media);
        EXPECT_EQ(g.Copies[1].IDMedia, whole);
    }
    const std::optional<SharedChecksums::Difference> d = SharedChecksums(session.db()).difference();
    ASSERT_TRUE(d.has_value());
    EXPECT_TRUE(d->none());
}

TEST_P(ChecksumJobTest, FilesThatChangedOrWentAwayArePassedOver) {
    const Contents contents = sampleContents();
    const QString root = writeTree(contents);
    const qint32 media = scan(root, "Changed");
    putFile(root + "/a.txt", "alpha, longer now");
    ASSERT_TRUE(QFile::remove(root + "/z.txt"));

    ChecksumJob job(session.main(), media);
    Problems problems;
    job.setListener(&problems);
    const ChecksumOutcome o = job.run();
    EXPECT_EQ(o.result, Result::Done);
    EXPECT_EQ(o.passedOver, 2);
    // Every file was looked at; only those not passed over count as read.
    EXPECT_EQ(o.last.files, contents.size());
    EXPECT_EQ(o.filesRead, contents.size() - 2);
    qint64 bytesLeft = 0;
    for (auto it = contents.begin(); it != contents.end(); ++it)
        if (it.key() != "a.txt" && it.key() != "z.txt")
            bytesLeft += it.value().size();
    EXPECT_EQ(o.bytesRead, bytesLeft);
    ASSERT_EQ(problems.texts.size(), 2);
    EXPECT_TRUE(problems.texts.at(0).contains("a.txt") &&
                problems.texts.at(0).contains("changed since it was catalogued"))
        << problems.texts.at(0).toStdString();
    EXPECT_TRUE(problems.texts.at(1).contains("z.txt")) << problems.texts.at(1).toStdString();
    const QMap<QString, QString> have = stored(media, root);
    EXPECT_EQ(have.size(), contents.size() - 2);
    EXPECT_FALSE(have.contains("a.txt"));
    EXPECT_EQ(have.value("sub/b.bin"), ContentChecksum::ofBytes(contents.value("sub/b.bin")));
}

TEST_P(ChecksumJobTest, AMediumThatIsNotConnectedIsTold) {
    const QString root = writeTree({{"a.txt", "alpha"}});
    const qint32 media = scan(root, "Gone");
    ASSERT_TRUE(QDir(root).removeRecursively());
    const ChecksumOutcome o = ChecksumJob(session.main(), media).run();
    EXPECT_EQ(o.result, Result::NotConnected);
    EXPECT_TRUE(o.message.contains("Gone")) << o.message.toStdString();
    EXPECT_EQ(ChecksumStore(session.db()).counts(media)->withChecksum, 0);
}

QUORVANE_ENGINE_TEST_SUITE(ChecksumJobTest);
