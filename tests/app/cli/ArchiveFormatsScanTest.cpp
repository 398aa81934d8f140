// A folder holding one archive of each format read through libarchive (7z,
// tar, tar.gz, tar.bz2, tar.xz, tar.zst, ISO 9660, cab), scanned by
// quorvane-cli on both engines: every entry is recorded with its format,
// the command line shows the rows the catalogue holds, searches inside
// archives find them, entries are read for words, and an archive inside an
// archive is recorded as an entry only.

#include "ArchiveFixtures.h"
#include "CliFixture.h"
#include "ScanTree.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>

using namespace QuorvaneTest;

namespace {

class ArchiveFormatsScan : public CliTest {
protected:
    ArchiveFormatsScan() { m_seed = false; }
    void SetUp() override {
        CliTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        QUORVANE_REQUIRE_TOOL("bsdtar");
        const QString staging = makeTempFolder(QStringLiteral("qv-cli-formats-src"));
        ASSERT_TRUE(writeSampleTree(staging));
        m_root = makeTempFolder(QStringLiteral("qv-cli-formats"));
        for (const ArchiveKind& kind : archiveKinds()) {
            const QString name = QStringLiteral("sample.") + kind.extension;
            ASSERT_EQ(makeArchive(kind, staging, m_root + "/" + name), "") << kind.name;
            m_archives << name;
        }
        // An archive inside an archive: only the outer one is listed.
        ASSERT_TRUE(QFile::copy(m_root + "/sample.tar.gz", staging + "/inner.tar.gz"));
        ASSERT_EQ(
            runTool("bsdtar", {"-cf", m_root + "/nested.tar", "inner.tar.gz"}, nullptr, staging),
            0);
        m_archives.sort();
    }

    QJsonObject scan() {
        const CliResult r =
            cli({"scan", m_root, "--label", "Formats", "--archives", "--words", "--json"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.err, "");
        return r.json().object();
    }

    // What `show ID --json` gives of an archive's entries:
    // "folder|name|size|format", sorted.
    QStringList shownEntries(qint32 fileId) {
        const CliResult r = cli({"show", QString::number(fileId), "--json"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QStringList lines;
        for (const QJsonValue& v : r.json().object().value("ContainedFiles").toArray()) {
            const QJsonObject e = v.toObject();
            lines << QStringLiteral("%1|%2|%3|%4")
                         .arg(e.value("FolderName").toString(), e.value("Name").toString())
                         .arg(e.value("Size").toDouble())
                         .arg(e.value("CompressorType").toString());
        }
        lines.sort();
        return lines;
    }

    // The files a search inside archives finds.
    QStringList foundInArchives(const QStringList& args) {
        const CliResult r = cli(QStringList{"search", "--archives", "--json"} + args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QStringList names;
        for (const QJsonValue& v : r.json().array())
            names << v.toObject().value("Name").toString();
        names.sort();
        return names;
    }

    QString m_root;
    QStringList m_archives;
};

TEST_P(ArchiveFormatsScan, EveryFormatIsRecordedShownAndFound) {
    const QJsonObject summary = scan();
    EXPECT_EQ(summary.value("Files").toInt(), 9);
    EXPECT_EQ(summary.value("ArchivedFiles").toInt(), 8 * 4 + 1);
    EXPECT_EQ(summary.value("Problems").toInt(), 0);
    const qint32 media = summary.value("Media").toObject().value("id").toInt();

    const QMap<QString, QString> formatNames{
        {"sample.7z", "7Z"},           {"sample.tar", "TAR"},       {"sample.tar.gz", "TAR.GZ"},
        {"sample.tar.bz2", "TAR.BZ2"}, {"sample.tar.xz", "TAR.XZ"}, {"sample.tar.zst", "TAR.ZST"},
        {"sample.iso", "ISO"},         {"sample.cab", "CAB"}};
    for (auto it = formatNames.cbegin(); it != formatNames.cend(); ++it) {
        const qint64 id = scalar(QStringLiteral("SELECT IDFile FROM Files WHERE IDMedia = %1 AND "
                                                "FileName = '%2'")
                                     .arg(media)
                                     .arg(it.key()));
        ASSERT_GT(id, 0) << it.key().toStdString();
        const QString type = it.value();
        QStringList expected{"|empty.txt|0|" + type, "|root.txt|200|" + type,
                             "docs/deep/|notes.txt|15|" + type, "docs/|readme.txt|14|" + type};
        expected.sort();
        EXPECT_EQ(shownEntries(qint32(id)), expected) << it.key().toStdString();
        // The rows the command line showed are the catalogue's.
        EXPECT_EQ(rows(QStringLiteral("SELECT FilePath, FileName, FileSize FROM FilesContained "
                                      "WHERE IDFile = %1 ORDER BY FileName")
                           .arg(id)),
                  (QStringList{"|empty.txt|0", "docs/deep/|notes.txt|15", "docs/|readme.txt|14",
                               "|root.txt|200"}))
            << it.key().toStdString();
        // Formats without a packed size per entry say so rather than "0 B".
        const CliResult shown = cli({"show", QString::number(id)});
        const bool stored = it.key() == "sample.tar" || it.key() == "sample.iso";
        EXPECT_EQ(shown.out.contains("Compressed size:  not recorded by this kind of archive"),
                  !stored)
            << shown.out.toStdString();
    }
    // The nested archive is one entry; what it holds is not listed.
    const qint64 nested = scalar(QStringLiteral("SELECT IDFile FROM Files WHERE IDMedia = %1 AND "
                                                "FileName = 'nested.tar'")
                                     .arg(media));
    EXPECT_EQ(shownEntries(qint32(nested)),
              QStringList{"|inner.tar.gz|" +
                          QString::number(QFileInfo(m_root + "/sample.tar.gz").size()) + "|TAR"});

    const QStringList eight{"sample.7z",      "sample.cab",    "sample.iso",    "sample.tar",
                            "sample.tar.bz2", "sample.tar.gz", "sample.tar.xz", "sample.tar.zst"};
    EXPECT_EQ(foundInArchives({"readme"}), eight);
    EXPECT_EQ(foundInArchives({"inner"}), QStringList{"nested.tar"});
    // Entries small enough were unpacked and read for words.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(DISTINCT i.IDFileContained) FROM "
                                    "WordsFileContainedIndex i JOIN FilesContained c ON "
                                    "c.IDFileContained = i.IDFileContained JOIN Files f ON "
                                    "f.IDFile = c.IDFile WHERE f.IDMedia = %1 AND c.FileName = "
                                    "'readme.txt'")
                         .arg(media)),
              8);
}

TEST_P(ArchiveFormatsScan, DamagedAndEncryptedArchivesAreRecordedAsFarAsTheyCanBe) {
    // Entries that do not compress, so that half the stream holds some whole.
    const QString parts = makeTempFolder(QStringLiteral("qv-cli-parts"));
    QStringList names;
    QRandomGenerator random(33);
    // More than libarchive unpacks at a time (64 KiB), so that the cut
    // leaves some entries readable.
    for (int i = 0; i < 40; ++i) {
        QByteArray noise(4096, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        names << QStringLiteral("part%1.bin").arg(i);
        writeTreeFile(parts + "/" + names.last(), noise);
    }
    ASSERT_EQ(
        runTool("bsdtar", QStringList{"-cJf", parts + "/whole.tar.xz"} + names, nullptr, parts), 0);
    QFile whole(parts + "/whole.tar.xz");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    writeTreeFile(m_root + "/cut.tar.xz", bytes.left(bytes.size() / 2));
    const bool have7zz = haveTool("7zz");
    if (have7zz) {
        const QString staging = makeTempFolder(QStringLiteral("qv-cli-locked"));
        writeTreeFile(staging + "/secret.txt", "secret words");
        ASSERT_EQ(runTool("7zz",
                          {"a", "-bd", "-pSecret", "-mhe=off", m_root + "/locked.7z", "secret.txt"},
                          nullptr, staging),
                  0);
    }
    const CliResult r = cli({"scan", m_root, "--label", "Hurt", "--archives", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Passed over as damaged content is: nothing on the terminal.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.json().object().value("Problems").toInt(), 0);
    // The entries before the damage, in order.
    const QStringList kept =
        column("SELECT c.FileName FROM FilesContained c JOIN Files f ON f.IDFile = c.IDFile "
               "WHERE f.FileName = 'cut.tar.xz' ORDER BY c.IDFileContained");
    EXPECT_GE(kept.size(), 10);
    EXPECT_EQ(kept, names.mid(0, kept.size()));

    // One line each in the log: the damage, the encrypted entries.
    QFile log(m_home + "/QuorvaneSDK.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split("\r\n");
    const QStringList damaged = lines.filter(m_root + "/cut.tar.xz: the archive was read only in "
                                                      "part (");
    EXPECT_EQ(damaged.size(), 1) << lines.join('\n').toStdString();
    if (!have7zz)
        return;
    EXPECT_EQ(rows("SELECT FileName, FileSize FROM FilesContained WHERE FileName = 'secret.txt'"),
              QStringList{"secret.txt|12"});
    const QStringList noted = lines.filter(QStringLiteral("encrypted entries"));
    EXPECT_EQ(noted, QStringList{noted.value(0)});
    EXPECT_TRUE(noted.value(0).contains(m_root + "/locked.7z: 1 encrypted entries listed, not "
                                                 "extracted"))
        << noted.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ArchiveFormatsScan,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

} // namespace
