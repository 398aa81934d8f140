// Hostile archives catalogued end to end by quorvane-cli on both engines:
// entry names that climb out of the work folder or name absolute paths, and
// bombs (sizes of 100 GB, sizes that lie, streams that inflate a
// thousandfold, archives nested ten deep). Every entry is recorded; what is
// unpacked for analysis stays in the run's work folder, within the size
// limit, and is gone after the run.

#include "HostileTree.h"
#include "RarTestWriter.h"
#include "ZipTestWriter.h"

#include <QElapsedTimer>
#include <QFile>

using namespace QuorvaneTest;

namespace {

class HostileArchive : public HostileRun {
protected:
    // Entries of the medium's archives: "folder|name|size", sorted.
    QStringList entries(qint32 media) {
        QStringList rows =
            column(QStringLiteral("SELECT COALESCE(c.FilePath, '') || '|' || c.FileName || '|' || "
                                  "CAST(c.FileSize AS TEXT) FROM FilesContained c JOIN Files f ON "
                                  "f.IDFile = c.IDFile WHERE f.IDMedia = %1")
                       .arg(media));
        rows.sort();
        return rows;
    }
    // Names of the entries that have words in the index (those unpacked and read).
    QStringList entriesRead(qint32 media) {
        QStringList rows = column(
            QStringLiteral("SELECT COALESCE(c.FilePath, '') || c.FileName FROM FilesContained c "
                           "JOIN Files f ON f.IDFile = c.IDFile WHERE f.IDMedia = %1 AND "
                           "c.IDFileContained IN (SELECT IDFileContained FROM "
                           "WordsFileContainedIndex)")
                .arg(media));
        rows.sort();
        return rows;
    }
};

RawZipEntry deflated(const QByteArray& name, const QByteArray& data, quint64 claimed = 0) {
    RawZipEntry e = rawEntry(name, data);
    e.deflate = true;
    e.claimedSize = claimed;
    return e;
}

TEST_P(HostileArchive, EntriesNamedOutsideTheWorkFolderAreReadInsideItAndRemoved) {
    const QByteArray canaryFile = QFile::encodeName(m_canary) + "/inside/canary.txt";
    TreeFolder root(m_root);
    ASSERT_TRUE(
        root.file("slip.zip", makeRawZip({rawEntry("../../etc/passwd", "root::0:0:zipclimb words"),
                                          rawEntry("/etc/passwd", "zipabsolute words"),
                                          rawEntry("..\\..\\..\\passwd", "zipbackslash words"),
                                          rawEntry("C:\\Windows\\passwd", "zipdrive words"),
                                          rawEntry(canaryFile, "zipcanary words")})));
    ASSERT_TRUE(root.file("slip.rar",
                          makeRar4({rarFile("../../etc/passwd", "climbrar words"),
                                    rarFile("/etc/passwd", "absoluterar words"),
                                    rarFile(QString::fromUtf8(canaryFile), "canaryrar words")})));

    // Words of every text, not only of the extensions listed by default.
    ASSERT_EQ(cli({"settings", "ExtractTextOnly", "false"}).exitCode, 0);
    const Run run = scan();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    EXPECT_EQ(run.result.err, "");
    EXPECT_EQ(run.summary.value("ArchivedFiles").toInt(), 8);
    const QString canaryFolder = QString::fromUtf8(canaryFile).chopped(10);
    EXPECT_EQ(entries(run.media),
              (QStringList{"../../../|passwd|18", "../../etc/|passwd|14", "../../etc/|passwd|24",
                           "/etc/|passwd|17", "/etc/|passwd|17", canaryFolder + "|canary.txt|15",
                           canaryFolder + "|canary.txt|15", "C:/Windows/|passwd|14"}));
    // Every entry was unpacked (inside the work folder) and read.
    EXPECT_EQ(entriesRead(run.media).size(), 8);
    expectNothingWrittenOutside();
}

TEST_P(HostileArchive, BombsAreListedButNothingBeyondTheSizeLimitIsUnpacked) {
    constexpr quint64 k100GB = 100ULL * 1000 * 1000 * 1000;
    const QByteArray plenty = QByteArray("lots of words ").repeated(2 << 20); // 28 MB
    RawZipEntry huge = rawEntry("huge.txt", "hugezip words");
    huge.claimedSize = k100GB;
    huge.zip64 = true;
    // Zip inside zip, ten deep; the innermost holds a text.
    QByteArray inner = makeRawZip({rawEntry("core.txt", "nestedcore words")});
    for (int level = 1; level < 10; ++level)
        inner = makeRawZip({rawEntry("level" + QByteArray::number(level) + ".zip", inner)});
    const QByteArray nested = makeRawZip({rawEntry("level10.zip", inner)});
    TreeFolder root(m_root);
    ASSERT_TRUE(root.file("bomb.zip", makeRawZip({huge, deflated("liar.txt", plenty, 11),
                                                  deflated("ratio.txt", plenty),
                                                  rawEntry("small.txt", "smallzip words")})));
    ASSERT_TRUE(root.file("nested.zip", nested));
    ASSERT_TRUE(root.file("bomb.rar", makeRar4({rarFile("huge.txt", "hugerar words").claim(k100GB),
                                                rarFile("small.txt", "smallrar words")})));

    QElapsedTimer timer;
    timer.start();
    const Run run = scan();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_EQ(run.result.err, "");
    const QString big = QString::number(k100GB);
    EXPECT_EQ(entries(run.media),
              (QStringList{"|huge.txt|" + big, "|huge.txt|" + big,
                           "|level10.zip|" + QString::number(inner.size()), "|liar.txt|11",
                           "|ratio.txt|" + QString::number(plenty.size()), "|small.txt|14",
                           "|small.txt|14"}));
    // Only what is within the limit (100 KB) and true to its size was
    // unpacked and read; the nested archive was recorded, not opened further.
    EXPECT_EQ(entriesRead(run.media), (QStringList{"small.txt", "small.txt"}));
    expectNothingWrittenOutside();
}

TEST_P(HostileArchive, AnArchiveOfManyEntriesIsCataloguedInSeconds) {
    // Each entry is small enough to be unpacked and read.
    constexpr int kEntries = 10000;
    QList<RawZipEntry> many;
    for (int i = 0; i < kEntries; ++i)
        many.append(rawEntry("e" + QByteArray::number(i) + ".dat", "x"));
    TreeFolder root(m_root);
    ASSERT_TRUE(root.file("many.zip", makeRawZip(many)));

    QElapsedTimer timer;
    timer.start();
    const Run run = scan({"--no-words", "--no-text-previews", "--no-image-previews"});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    // Opening the archive again for each entry took about a minute; a run
    // takes 4-8 s, and up to 19 s beside other tests on a loaded machine.
    EXPECT_LT(timer.elapsed(), 30000);
    EXPECT_EQ(run.summary.value("ArchivedFiles").toInt(), kEntries);
    EXPECT_EQ(scalar("SELECT count(DISTINCT FileName) FROM FilesContained"), kEntries);
    expectNothingWrittenOutside();
}

INSTANTIATE_TEST_SUITE_P(Engines, HostileArchive,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

} // namespace
