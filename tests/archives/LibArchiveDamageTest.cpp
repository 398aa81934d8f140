// Archives read through libarchive that are locked, broken or built to
// harm: encrypted 7z entries are listed and never extracted, a 7z whose
// headers are encrypted fails with the reason, a truncated tar.xz lists the
// entries before the damage, bombs stop at the limits, and names that climb
// out of the folder are written inside it.

#include "ArchiveFixtures.h"
#include "RarTestWriter.h"
#include "TestEnvironment.h"
#include "archives/LibArchiveReader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace QuorvaneSDK;
using namespace QuorvaneTest;

namespace {

struct Listing {
    // The value list returned; true can still come with an error, as in the truncated-archive
    // test.
    bool listed = false;
    QString error;
    QStringList paths;
    QList<ArchiveEntry> entries;
};

Listing listAll(ArchiveReader& reader) {
    // The callback never stops the listing. The error is read right after it, so it belongs to
    // this listing.
    Listing l;
    l.listed = reader.list([&](const ArchiveEntry& e) {
        l.paths << e.Path;
        l.entries << e;
        return true;
    });
    l.error = reader.lastError();
    return l;
}

class LibArchiveDamage : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = makeTempFolder("qv-libarchive-damage");
        m_tree = m_dir + "/tree";
        m_dest = m_dir + "/box/out";
        ASSERT_TRUE(QDir().mkpath(m_dest));
        ASSERT_TRUE(QDir().mkpath(m_tree));
    }
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir + "/" + name;
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    // Every file below m_dir outside the tree and the archives themselves.
    QStringList filesWritten() const {
        QStringList found;
        // Only m_dir/box is walked. Each result drops the m_dir prefix and its slash, giving names
        // like "box/out/small.txt".
        QDirIterator it(m_dir + "/box", QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next().mid(m_dir.size() + 1);
        found.sort();
        return found;
    }
    std::unique_ptr<LibArchiveReader> reader(const QString& path) {
        std::unique_ptr<ArchiveReader> r = ArchiveReader::open(path);
        // If open picked a reader that is not a LibArchiveReader, r deletes it on return and null
        // is given back.
        auto* lib = dynamic_cast<LibArchiveReader*>(r.get());
        if (!lib)
            return nullptr;
        // Ownership moves to the new unique_ptr only after the cast succeeds, so the reader is
        // deleted exactly once.
        r.release();
        return std::unique_ptr<LibArchiveReader>(lib);
    }

    QString m_dir, m_tree, m_dest;
};

TEST_F(LibArchiveDamage, EncryptedSevenZipEntriesAreListedAndNeverExtracted) {
    QUORVANE_REQUIRE_TOOL("7zz");
    ASSERT_TRUE(writeSampleTree(m_tree));
    const QString path = m_dir + "/locked.7z";
    QString output;
    // -mhe=off encrypts the contents but not the headers, so names and sizes remain readable.
    // Running inside m_tree stores relative names.
    ASSERT_EQ(runTool("7zz", {"a", "-bd", "-pSecret", "-mhe=off", path, "docs", "root.txt"},
                      &output, m_tree),
              0)
        << output.toStdString();
    const std::unique_ptr<LibArchiveReader> r = reader(path);
    ASSERT_TRUE(r);
    const Listing l = listAll(*r);
    EXPECT_TRUE(l.listed) << l.error.toStdString();
    QStringList files;
    // Folders are skipped; every file must be flagged encrypted and yield an empty path from
    // extract.
    for (const ArchiveEntry& e : l.entries) {
        if (e.IsFolder)
            continue;
        files << e.Path + "|" + QString::number(qint64(e.Size));
        EXPECT_TRUE(e.IsEncrypted) << e.Path.toStdString();
        EXPECT_EQ(r->extract(e, m_dest), "") << e.Path.toStdString();
    }
    files.sort();
    EXPECT_EQ(files, (QStringList{"docs/deep/notes.txt|15", "docs/readme.txt|14", "root.txt|200"}));
    EXPECT_EQ(filesWritten(), QStringList{});
}

TEST_F(LibArchiveDamage, SevenZipWithEncryptedHeadersFailsWithTheReason) {
    QUORVANE_REQUIRE_TOOL("7zz");
    ASSERT_TRUE(writeSampleTree(m_tree));
    const QString path = m_dir + "/sealed.7z";
    // -mhe=on encrypts the headers too: listing fails, gives no paths and leaves a reason.
    ASSERT_EQ(runTool("7zz", {"a", "-bd", "-pSecret", "-mhe=on", path, "docs"}, nullptr, m_tree),
              0);
    const std::unique_ptr<LibArchiveReader> r = reader(path);
    ASSERT_TRUE(r);
    const Listing l = listAll(*r);
    EXPECT_FALSE(l.listed);
    EXPECT_EQ(l.paths, QStringList{});
    EXPECT_FALSE(l.error.isEmpty());
}

TEST_F(LibArchiveDamage, TruncatedTarXzListsTheEntriesBeforeTheDamage) {
    QUORVANE_REQUIRE_TOOL("bsdtar");
    // A fixed seed makes the noise the same on every run. Random data barely compresses, so the
    // compressed length grows with each member, and cutting at half lands partway through them.
    QRandomGenerator random(33);
    QStringList names;
    for (int i = 0; i < 40; ++i) {
        QByteArray noise(4096, Qt::Uninitialized);
        // 4096 bytes filled as 1024 32-bit words.
        random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        // Two-digit names, part00 to part39, keep names in the order they are added.
        names << QStringLiteral("part%1.bin").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(writeFile(m_tree + "/" + names.last(), noise));
    }
    const QString whole = m_dir + "/whole.tar.xz";
    ASSERT_EQ(runTool("bsdtar", QStringList{"-cJf", whole} + names, nullptr, m_tree), 0);
    QFile source(whole);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const QString cut = file("cut.tar.xz", bytes.left(bytes.size() / 2));

    const std::unique_ptr<LibArchiveReader> r = reader(cut);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->format(), ArchiveFormat::TarXz);
    const Listing l = listAll(*r);
    // The listing counts as done even though the damage set an error: the entries before the cut
    // are still reported.
    EXPECT_TRUE(l.listed);
    EXPECT_FALSE(l.error.isEmpty());
    // About half of them, in order, and no more than the archive held.
    ASSERT_GE(l.paths.size(), 10);
    ASSERT_LE(l.paths.size(), 25);
    // The listed paths must be an unbroken prefix of the stored order.
    EXPECT_EQ(l.paths, names.mid(0, l.paths.size()));
}

TEST_F(LibArchiveDamage, AnArchiveCutBeforeItsFirstEntryCannotBeRead) {
    QUORVANE_REQUIRE_TOOL("bsdtar");
    ASSERT_TRUE(writeSampleTree(m_tree));
    const QString whole = m_dir + "/whole.7z";
    ASSERT_EQ(runTool("bsdtar", {"--format", "7zip", "-cf", whole, "docs"}, nullptr, m_tree), 0);
    QFile source(whole);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // Only the first 40 bytes are kept, too few to reach any entry, so listing fails with a
    // reason.
    const std::unique_ptr<LibArchiveReader> r = reader(file("cut.7z", source.read(40)));
    ASSERT_TRUE(r);
    const Listing l = listAll(*r);
    EXPECT_FALSE(l.listed);
    EXPECT_FALSE(l.error.isEmpty());
}

TEST_F(LibArchiveDamage, AGzipBombStopsAtTheExpansionLimit) {
    QUORVANE_REQUIRE_TOOL("gzip");
    // Sixteen MiB of zeros compresses far below a hundredth of its size, unlike the small text
    // members around it.
    const QByteArray tar = makeTar({{"first.txt", "first words"},
                                    {"zeros.bin", QByteArray(16 << 20, '\0')},
                                    {"after.txt", "after words"}});
    const QString plain = file("bomb.tar", tar);
    // gzip -f replaces bomb.tar with bomb.tar.gz.
    ASSERT_EQ(runTool("gzip", {"-f", plain}), 0);
    const std::unique_ptr<LibArchiveReader> r = reader(plain + ".gz");
    ASSERT_TRUE(r);
    // The first field caps the entry count and the third the expansion ratio, as the messages here
    // and in the next test show. The listing stops after zeros.bin, so after.txt is never
    // reported.
    r->setLimits({1000, 1 << 20, 100});
    const Listing l = listAll(*r);
    EXPECT_TRUE(l.listed);
    EXPECT_EQ(l.paths, (QStringList{"first.txt", "zeros.bin"}));
    EXPECT_TRUE(l.error.contains("unpacks to more than 100 times")) << l.error.toStdString();

    // Within the default limits the same archive is listed whole.
    r->setLimits({});
    EXPECT_EQ(listAll(*r).paths, (QStringList{"first.txt", "zeros.bin", "after.txt"}));
}

TEST_F(LibArchiveDamage, EntriesBeyondTheCountLimitAreNotListed) {
    QList<TarMember> members;
    // Thirty one-byte members, named f0 to f29.
    for (int i = 0; i < 30; ++i)
        members.append({QByteArray("f") + QByteArray::number(i), "x"});
    const std::unique_ptr<LibArchiveReader> r = reader(file("many.tar", makeTar(members)));
    ASSERT_TRUE(r);
    // With a count limit of 10, exactly 10 paths are delivered and this exact message is set.
    r->setLimits({10, qint64(1) << 30, 200});
    const Listing l = listAll(*r);
    EXPECT_TRUE(l.listed);
    EXPECT_EQ(l.paths.size(), 10);
    EXPECT_EQ(l.error, "more than 10 entries; the rest were not listed");
    // As many entries as the limit allows is no fault.
    r->setLimits({30, qint64(1) << 30, 200});
    const Listing all = listAll(*r);
    EXPECT_EQ(all.paths.size(), 30);
    EXPECT_EQ(all.error, "");
}

TEST_F(LibArchiveDamage, ExtractionStopsAtTheLimitAndLeavesNothing) {
    const QByteArray big(3 << 20, 'b');
    const std::unique_ptr<LibArchiveReader> r =
        reader(file("big.tar", makeTar({{"big.txt", big}, {"small.txt", "small"}})));
    ASSERT_TRUE(r);
    const Listing l = listAll(*r);
    ASSERT_EQ(l.entries.size(), 2);
    // The 3 MiB entry is over the 1000-byte cap: an empty path and no partial file left behind.
    EXPECT_EQ(r->extract(l.entries[0], m_dest, 1000), "");
    EXPECT_EQ(filesWritten(), QStringList{});
    EXPECT_EQ(r->extract(l.entries[1], m_dest, 1000), m_dest + "/small.txt");
    EXPECT_EQ(filesWritten(), QStringList{"box/out/small.txt"});
}

TEST_F(LibArchiveDamage, NamesThatClimbOutAreWrittenInsideTheFolder) {
    // The third field is the tar type flag: '2' makes a symbolic link and '5' a directory.
    const QString path = file("slip.tar", makeTar({{"../../escape.txt", "climb"},
                                                   {"/etc/evil.txt", "absolute"},
                                                   {"C:\\win\\drive.txt", "drive"},
                                                   {"link", "/etc/passwd", '2'},
                                                   {"dir/", "", '5'}}));
    const std::unique_ptr<LibArchiveReader> r = reader(path);
    ASSERT_TRUE(r);
    const Listing l = listAll(*r);
    // Paths are listed as stored, except that backslashes become slashes.
    EXPECT_EQ(l.paths, (QStringList{"../../escape.txt", "/etc/evil.txt", "C:/win/drive.txt", "link",
                                    "dir/"}));
    for (const ArchiveEntry& e : l.entries)
        r->extract(e, m_dest);
    // Links and folders are never written; the rest under their names alone.
    EXPECT_EQ(filesWritten(),
              (QStringList{"box/out/drive.txt", "box/out/escape.txt", "box/out/evil.txt"}));
}

TEST(LibArchiveBuffer, ListsAnArchiveHeldInMemory) {
    QStringList paths;
    QString error;
    // listBuffer lists bytes held in memory, without a file or a reader object.
    EXPECT_TRUE(LibArchiveReader::listBuffer(
        makeTar({{"a.txt", "a"}, {"b/", "", '5'}}),
        [&](const ArchiveEntry& e) {
            paths << e.Path;
            return true;
        },
        &error));
    EXPECT_EQ(paths, (QStringList{"a.txt", "b/"}));
    // These four bytes alone are no tar archive, so the call fails and fills the error.
    EXPECT_FALSE(LibArchiveReader::listBuffer(
        QByteArray("PK\x03\x04", 4), [](const ArchiveEntry&) { return true; }, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
