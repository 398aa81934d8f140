// rarFiles: the listing rules of the catalogue and single-entry extraction
// confined to the destination folder, on archives of both formats.

#include "archives/rarFiles.h"
#include "RarTestWriter.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace QuorvaneSDK;
using namespace QuorvaneTest;

namespace {

using Maker = QByteArray (*)(const QList<RarTestEntry>&, const QByteArray&);
// Plain functions matching Maker, so each suite instantiation can carry its format writer as a
// pointer.
QByteArray make4(const QList<RarTestEntry>& e, const QByteArray& c) {
    return makeRar4(e, c);
}
QByteArray make5(const QList<RarTestEntry>& e, const QByteArray& c) {
    return makeRar5(e, c);
}

// label names the instantiated tests through the generator at the end of the file.
struct Format {
    const char* label;
    Maker make;
};

// Parameterised on Format, so every test runs once with RAR4 and once with RAR5 archives.
class RarFilesTest : public ::testing::TestWithParam<Format> {
protected:
    // Each test gets its own temporary folder, with an empty out folder as the extraction
    // destination. The tests can then check both what lands in it and that nothing lands beside
    // it.
    void SetUp() override {
        m_dir = makeTempFolder("qv-rar");
        m_dest = m_dir + "/out";
        ASSERT_TRUE(QDir().mkpath(m_dest));
    }
    // Numbering a0.rar, a1.rar, and so on lets one test write several archives. EXPECT rather than
    // ASSERT, since gtest's ASSERT needs a void function.
    QString archive(const QList<RarTestEntry>& entries, const QByteArray& comment = {}) {
        const QString path = m_dir + "/a" + QString::number(m_count++) + ".rar";
        EXPECT_TRUE(writeFile(path, GetParam().make(entries, comment)));
        return path;
    }
    // A file that cannot be opened reads as an empty array.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Hidden and system entries are included, so dot-named leftovers are seen too.
    QStringList destEntries() const {
        return QDir(m_dest).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                      QDir::System);
    }
    QString m_dir, m_dest;
    int m_count = 0;
};

// Only six of these entries are expected in the listing. The folder, the read-only (33) and hidden
// (0x22) files, the second consecutive dup.txt and the 0120777 link are left out.
QList<RarTestEntry> catalogueSample() {
    return {rarFile("root.txt", QByteArray(200, 'x')),
            rarFolder("docs"),
            rarFile("docs/readme.txt", "read me please"),
            rarFile("docs/locked.txt", "read only").attrs(33),
            rarFile("docs/hidden.txt", "hidden").attrs(0x22),
            rarFile("dup.txt", "first"),
            rarFile("dup.txt", "second copy"),
            rarFile("empty.txt", {}),
            rarFile("after.txt", "after the empty one"),
            rarFile("unix/tool", "elf").unixMode(0100755),
            rarFile("unix/link", "tool").unixMode(0120777)};
}

} // namespace

TEST_P(RarFilesTest, ListsFilesWithAttributeExactly32) {
    // The comment's surrounding newlines and spaces are expected to be trimmed away.
    const QString path = archive(catalogueSample(), "\n  Backup of 2009  \n");
    const RarFile r = rarFiles().get_FilesList(path);
    EXPECT_EQ(r.ArcName, path);
    EXPECT_EQ(r.Comment, "Backup of 2009");
    QStringList names;
    for (const auto& f : r.CompressedFiles)
        names << f.Name;
    EXPECT_EQ(names, QStringList({"root.txt", "docs/readme.txt", "dup.txt", "empty.txt",
                                  "after.txt", "unix/tool"}));
    ASSERT_EQ(r.CompressedFiles.size(), 6);
    // 200 stored bytes make the compressed size equal to the size, which gives a ratio of 100. Of
    // the three dates, only DateCreated is expected to be filled.
    const FileQuorvaneCompressed& root = r.CompressedFiles[0];
    EXPECT_EQ(root.FolderName, "");
    EXPECT_EQ(root.Size, 200.0);
    EXPECT_EQ(root.FileCompressedSize, 200.0);
    EXPECT_EQ(root.FileCompressionRatio, 100);
    EXPECT_EQ(root.Properties, "32");
    EXPECT_EQ(root.ArchiveFileName, path);
    EXPECT_FALSE(root.DateCreated.isNull());
    EXPECT_TRUE(root.DateModified.isNull());
    EXPECT_TRUE(root.DateLastAccessed.isNull());
    // A folder name keeps its trailing slash; a root entry has an empty one.
    EXPECT_EQ(r.CompressedFiles[1].FolderName, "docs/");
    // 5 is the length of "first", so the first of the two consecutive dup.txt headers is the one
    // kept.
    EXPECT_EQ(r.CompressedFiles[2].Size, 5.0); // the first of the two headers
    // Index 3 is empty.txt, whose zero size gives a ratio of 0.
    EXPECT_EQ(r.CompressedFiles[3].FileCompressionRatio, 0);
    // Index 5 is unix/tool, which still reports "32" despite its Unix mode.
    EXPECT_EQ(r.CompressedFiles[5].Properties, "32");
}

TEST_P(RarFilesTest, NoCommentGivesEmptyText) {
    const RarFile r = rarFiles().get_FilesList(archive(catalogueSample()));
    EXPECT_EQ(r.Comment, "");
}

// Of "a", "b", "a", "a", only the last two are adjacent and merge, which leaves a, b, a.
TEST_P(RarFilesTest, RepeatedNameIsListedOnceOnlyWhenConsecutive) {
    const RarFile r = rarFiles().get_FilesList(
        archive({rarFile("a", "1"), rarFile("b", "2"), rarFile("a", "3"), rarFile("a", "4")}));
    ASSERT_EQ(r.CompressedFiles.size(), 3);
    EXPECT_EQ(r.CompressedFiles[2].Name, "a");
}

TEST_P(RarFilesTest, ZipBombLikeSizeIsReportedInFull) {
    // The claimed 1e11 bytes are to be reported as written, not the 4 real bytes.
    const RarFile r = rarFiles().get_FilesList(
        archive({rarFile("bomb.iso", "tiny").claim(100ull * 1000 * 1000 * 1000)}));
    ASSERT_EQ(r.CompressedFiles.size(), 1);
    EXPECT_EQ(r.CompressedFiles[0].Size, 1e11);
    EXPECT_EQ(r.CompressedFiles[0].FileCompressionRatio, 0);
}

TEST_P(RarFilesTest, UnreadableArchivesListNothing) {
    const QString garbage = m_dir + "/garbage.rar";
    ASSERT_TRUE(writeFile(garbage, QByteArray(1000, '\x7f')));
    // Covers three inputs, garbage bytes, a missing file and a folder. Each must echo the path and
    // give an empty list and an empty comment.
    for (const QString& path : {garbage, m_dir + "/missing.rar", m_dir}) {
        const RarFile r = rarFiles().get_FilesList(path);
        EXPECT_EQ(r.ArcName, path);
        EXPECT_TRUE(r.CompressedFiles.isEmpty());
        EXPECT_EQ(r.Comment, "");
    }
}

TEST_P(RarFilesTest, TruncatedArchiveKeepsTheEntriesBeforeTheDamage) {
    const QByteArray whole = GetParam().make(catalogueSample(), {});
    // The name stands in after.txt's header, so cutting there ends the archive inside that header.
    // root, docs/readme, dup and empty.txt come before it.
    const qsizetype cut = whole.indexOf("after.txt");
    const QString path = m_dir + "/cut.rar";
    ASSERT_TRUE(writeFile(path, whole.left(cut)));
    const RarFile r = rarFiles().get_FilesList(path);
    ASSERT_EQ(r.CompressedFiles.size(), 4);
    EXPECT_EQ(r.CompressedFiles.last().Name, "empty.txt");
}

TEST_P(RarFilesTest, ExtractsTheEntryNamedByItsFullPathIntoTheFolder) {
    const QString path = archive(catalogueSample());
    // The name is matched against the full path with either separator. The file lands flat in the
    // destination under its last path part.
    EXPECT_TRUE(rarFiles().ExtractRarFiles(path, m_dest, "docs\\readme.txt"));
    EXPECT_EQ(read(m_dest + "/readme.txt"), "read me please");
    // Removed so that the listing at the end shows only the second extraction.
    QFile::remove(m_dest + "/readme.txt");
    // Case and surrounding spaces are ignored in the match, and the output takes the requested
    // spelling, README.TXT.
    EXPECT_TRUE(rarFiles().ExtractRarFiles(path, m_dest, " DOCS/README.TXT "));
    EXPECT_EQ(read(m_dest + "/README.TXT"), "read me please");
    EXPECT_EQ(destEntries(), QStringList{"README.TXT"});
}

TEST_P(RarFilesTest, BareNameOrPrefixExtractsNothing) {
    const QString path = archive({rarFile("docs/readme.txt", "r"), rarFile("a.txt.bak", "backup")});
    // A bare last path part and a prefix of another name ("a.txt" of "a.txt.bak") must both fail
    // and write nothing.
    EXPECT_FALSE(rarFiles().ExtractRarFiles(path, m_dest, "readme.txt"));
    EXPECT_FALSE(rarFiles().ExtractRarFiles(path, m_dest, "a.txt"));
    EXPECT_TRUE(destEntries().isEmpty());
}

TEST_P(RarFilesTest, HostileNamesStayInsideTheFolder) {
    const QString path =
        archive({rarFile("../../escape.txt", "out"), rarFile("/abs/olute.txt", "abs"),
                 rarFile("C:/win/drive.txt", "drive")});
    EXPECT_TRUE(rarFiles().ExtractRarFiles(path, m_dest, "../../escape.txt"));
    EXPECT_EQ(read(m_dest + "/escape.txt"), "out");
    // With no name, everything is extracted under the destination. "..", the leading slash and the
    // drive part are dropped from each path.
    EXPECT_TRUE(rarFiles().ExtractRarFiles(path, m_dest + "/all"));
    EXPECT_EQ(read(m_dest + "/all/escape.txt"), "out");
    EXPECT_EQ(read(m_dest + "/all/abs/olute.txt"), "abs");
    EXPECT_EQ(read(m_dest + "/all/win/drive.txt"), "drive");
    // Nothing may appear in the test folder or its parent, where the ".." parts would have led.
    EXPECT_FALSE(QFileInfo::exists(m_dir + "/escape.txt"));
    EXPECT_FALSE(QFileInfo::exists(QDir(m_dir).absoluteFilePath("../escape.txt")));
}

TEST_P(RarFilesTest, PlantedLinkIsReplacedNotFollowed) {
    const QString victim = m_dir + "/victim.txt";
    ASSERT_TRUE(writeFile(victim, "precious"));
    // A planted link takes the extracted file's place, and a second link stands in for the docs
    // folder.
    ASSERT_TRUE(QFile::link(victim, m_dest + "/readme.txt"));
    ASSERT_TRUE(QDir().mkpath(m_dir + "/elsewhere"));
    ASSERT_TRUE(QFile::link(m_dir + "/elsewhere", m_dest + "/docs"));
    const QString path = archive({rarFile("docs/readme.txt", "new")});
    EXPECT_TRUE(rarFiles().ExtractRarFiles(path, m_dest, "docs/readme.txt"));
    // The target of the planted link keeps its content; the link itself becomes a regular file.
    EXPECT_EQ(read(victim), "precious");
    EXPECT_FALSE(QFileInfo(m_dest + "/readme.txt").isSymLink());
    EXPECT_EQ(read(m_dest + "/readme.txt"), "new");
    // Extracting everything must not write through the linked folder either.
    EXPECT_FALSE(rarFiles().ExtractRarFiles(path, m_dest));
    EXPECT_TRUE(QDir(m_dir + "/elsewhere").isEmpty());
}

TEST_P(RarFilesTest, SizeLimitsLeaveNothingBehind) {
    const QString path = archive({rarFile("big.bin", QByteArray(100000, 'b')),
                                  rarFile("liar.bin", QByteArray(5000, 'l')).claim(10)});
    // The limit is inclusive: 99999 rejects the 100000-byte entry and 100000 accepts it.
    EXPECT_FALSE(rarFiles().ExtractRarFiles(path, m_dest, "big.bin", 99999));
    EXPECT_TRUE(rarFiles().ExtractRarFiles(path, m_dest, "big.bin", 100000));
    EXPECT_EQ(QFileInfo(m_dest + "/big.bin").size(), 100000);
    // The return value is left unchecked. The output may not exceed the 10 bytes the header
    // claims, though the entry holds 5000.
    rarFiles().ExtractRarFiles(path, m_dest, "liar.bin");
    EXPECT_LE(QFileInfo(m_dest + "/liar.bin").size(), 10);
    // After the refused and cut extractions, no dot-named entry may remain.
    for (const QString& name : destEntries())
        EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
}

TEST_P(RarFilesTest, EncryptedEntryIsListedButNotExtracted) {
    // The entry must be listed, yet extracting it must fail and leave the destination empty.
    const QString path = archive({rarFile("secret.txt", QByteArray(32, 's')).secret()});
    EXPECT_EQ(rarFiles().get_FilesList(path).CompressedFiles.size(), 1);
    EXPECT_FALSE(rarFiles().ExtractRarFiles(path, m_dest, "secret.txt"));
    EXPECT_TRUE(destEntries().isEmpty());
}

TEST_P(RarFilesTest, NonAsciiNamesAreListedAndExtractedByTheListedName) {
    const QString wide = QString::fromUtf8("caf\xc3\xa9/\xd0\x96urnal.txt");
    const QString oem = QString::fromUtf8("M\xc3\xbcller.txt");
    const QString path = archive({rarFile(wide, "wide").wide("caf\x82\\?urnal.txt"),
                                  rarFile(oem, "oem").raw("M\x81ller.txt")});
    const RarFile r = rarFiles().get_FilesList(path);
    ASSERT_EQ(r.CompressedFiles.size(), 2);
    EXPECT_EQ(r.CompressedFiles[0].Name, wide);
    EXPECT_EQ(r.CompressedFiles[1].Name, oem);
    // Each entry is extracted by exactly the Name the listing returned.
    for (const auto& f : r.CompressedFiles)
        EXPECT_TRUE(rarFiles().ExtractRarFiles(path, m_dest, f.Name)) << f.Name.toStdString();
    EXPECT_EQ(read(m_dest + QString::fromUtf8("/\xd0\x96urnal.txt")), "wide");
    EXPECT_EQ(read(m_dest + "/" + oem), "oem");
}

TEST_P(RarFilesTest, ExtractAllKeepsTheArchivePaths) {
    const QString path = archive(catalogueSample());
    // A name of only spaces counts as no name, so everything is extracted with its archive path.
    EXPECT_TRUE(rarFiles().ExtractRarFiles(path, m_dest, "  "));
    EXPECT_EQ(read(m_dest + "/docs/readme.txt"), "read me please");
    EXPECT_EQ(read(m_dest + "/unix/tool"), "elf");
    EXPECT_EQ(read(m_dest + "/empty.txt"), "");
}

// The label turns into the test name suffix, rar4 or rar5.
INSTANTIATE_TEST_SUITE_P(Formats, RarFilesTest,
                         ::testing::Values(Format{"rar4", make4}, Format{"rar5", make5}),
                         [](const auto& info) { return std::string(info.param.label); });
