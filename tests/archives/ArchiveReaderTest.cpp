// The archive reader interface: the reader is picked by a file's first
// bytes, lists what the format's own listing gives through one callback that
// can stop early, and extracts entries into a folder and nowhere else.

#include "archives/ArchiveReader.h"
#include "RarTestWriter.h"
#include "TestEnvironment.h"
#include "ZipTestWriter.h"
#include "archives/ZipArchive.h"
#include "archives/rarFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace QuorvaneSDK;
using namespace QuorvaneTest;

namespace {

// Six entries: a 200-byte file, a bare folder, three files inside docs, and a last file. The one
// given attributes 33 is the file the RAR listing test calls read-only. That test also expects the
// folder and that file to be left out, which leaves four.
QList<RarTestEntry> rarSample() {
    return {rarFile("root.txt", QByteArray(200, 'x')),
            rarFolder("docs"),
            rarFile("docs/readme.txt", "read me please"),
            rarFile("docs/locked.txt", "read only").attrs(33),
            rarFile("docs/empty.txt", ""),
            rarFile("last.txt", "the end")};
}

QByteArray zipSample() {
    // Five entries, in this order: root, folder, readme, empty, last. The listing test relies on
    // index 1 being the folder and index 2 carrying the entry comment.
    RawZipEntry folder = rawEntry("docs/", "");
    // The folder carries external attributes 0x10 as well as its trailing slash.
    folder.external = 0x10;
    RawZipEntry readme = rawEntry("docs/readme.txt", "read me please");
    readme.comment = "about it";
    return makeRawZip({rawEntry("root.txt", QByteArray(200, 'x')), folder, readme,
                       rawEntry("docs/empty.txt", ""), rawEntry("last.txt", "the end")});
}

enum class Kind { Zip, Rar4, Rar5 };

// ZIP archives drop the archive comment and any per-entry attributes. A folder becomes its name
// plus "/" with no data. Only the RAR writers get the comment.
QByteArray archiveOf(Kind kind, const QList<RarTestEntry>& entries = rarSample(),
                     const QByteArray& comment = {}) {
    switch (kind) {
    case Kind::Zip: {
        QList<RawZipEntry> zipEntries;
        for (const RarTestEntry& e : entries)
            zipEntries.append(e.directory ? rawEntry(e.name.toUtf8() + "/", "")
                                          : rawEntry(e.name.toUtf8(), e.data));
        return makeRawZip(zipEntries);
    }
    case Kind::Rar4:
        return makeRar4(entries, comment);
    case Kind::Rar5:
        return makeRar5(entries, comment);
    }
    // This is reached only for a value outside the three enumerators.
    return {};
}

class ArchiveFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The output folder sits two levels below m_dir, so a name starting with "../../" that
        // escaped it would land directly in m_dir, where the hostile-names test looks for it.
        m_dir = makeTempFolder("qv-reader");
        // Two levels down, so that an escape by ".." would land in m_dir.
        m_dest = m_dir + "/box/out";
        ASSERT_TRUE(QDir().mkpath(m_dest));
    }
    // A failed write is recorded, but the path is still returned. The caller then sees the failure
    // when it opens or lists the file.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir + "/" + name;
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    // The callback always returns true, so every entry is collected in listing order. A listing
    // that reports failure fails the current test.
    static QStringList paths(ArchiveReader& reader) {
        QStringList got;
        EXPECT_TRUE(reader.list([&](const ArchiveEntry& e) {
            got << e.Path;
            return true;
        }));
        return got;
    }
    // Every file below `folder`, relative to it.
    static QStringList filesBelow(const QString& folder) {
        QStringList got;
        const QDir base(folder);
        // A std::function is used because a lambda cannot name itself for the recursion. Symlinked
        // folders are reported as entries and not entered, so a link pointing outside the folder
        // cannot pull outside files into the result.
        const std::function<void(const QString&)> walk = [&](const QString& at) {
            for (const QFileInfo& info : QDir(at).entryInfoList(
                     QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
                if (info.isDir() && !info.isSymLink())
                    walk(info.filePath());
                else
                    got << base.relativeFilePath(info.filePath());
            }
        };
        walk(folder);
        // Sorted so that comparisons do not depend on the order the file system returns entries
        // in.
        got.sort();
        return got;
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        // A missing or unreadable file reads as empty. An empty path returned by a failed extract
        // therefore compares as empty content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString m_dir, m_dest;
};

// --- the choice of reader ---

struct Choice {
    // This becomes the suffix of the generated test name.
    const char* label;
    QByteArray bytes;
    // The file name the bytes are saved under. The cases show it never decides the format.
    const char* fileName;
    // None means formatOf returns None and open returns no reader.
    ArchiveFormat format;
};

class ReaderChoice : public ArchiveFiles, public ::testing::WithParamInterface<Choice> {};

TEST_P(ReaderChoice, FirstBytesDecide) {
    const Choice& c = GetParam();
    // open works from the saved file, while formatOf works from the same bytes in memory. Both
    // must agree.
    const std::unique_ptr<ArchiveReader> reader = ArchiveReader::open(file(c.fileName, c.bytes));
    EXPECT_EQ(ArchiveReader::formatOf(c.bytes), c.format);
    if (c.format == ArchiveFormat::None) {
        EXPECT_FALSE(reader);
        return;
    }
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->format(), c.format);
    // Both RAR versions report the single RAR compressor type; only ZIP reports Zip.
    EXPECT_EQ(reader->compressionType(),
              c.format == ArchiveFormat::Zip ? CompressorType::Zip : CompressorType::RAR);
    // path() returns the exact path the reader was opened with.
    EXPECT_EQ(reader->path(), m_dir + "/" + c.fileName);
}

// The cases give names that contradict the content, text that only starts like a signature, an
// empty file, and a RAR preceded by two extra bytes. That last one is expected as None, so a
// signature counts only at offset 0.
INSTANTIATE_TEST_SUITE_P(
    Files, ReaderChoice,
    ::testing::Values(
        Choice{"Zip", zipSample(), "a.zip", ArchiveFormat::Zip},
        Choice{"EmptyZip", makeRawZip({}), "empty.zip", ArchiveFormat::Zip},
        Choice{"Rar4", makeRar4(rarSample()), "a.rar", ArchiveFormat::Rar4},
        Choice{"Rar5", makeRar5(rarSample()), "a.rar", ArchiveFormat::Rar5},
        Choice{"ZipNamedRar", zipSample(), "really-a-zip.rar", ArchiveFormat::Zip},
        Choice{"RarNamedZip", makeRar5(rarSample()), "really-a-rar.zip", ArchiveFormat::Rar5},
        Choice{"TextNamedZip", "PK is how it starts", "notes.zip", ArchiveFormat::None},
        Choice{"TextNamedRar", "Rar! said the lion", "notes.rar", ArchiveFormat::None},
        Choice{"Empty", QByteArray(), "nothing.zip", ArchiveFormat::None},
        Choice{"ExecutableStub", "MZ" + makeRar4(rarSample()), "setup.exe", ArchiveFormat::None}),
    [](const ::testing::TestParamInfo<Choice>& info) { return std::string(info.param.label); });

TEST_F(ArchiveFiles, MissingFileHasNoReader) {
    // A file that does not exist gives no reader at all, not a reader with an error.
    EXPECT_FALSE(ArchiveReader::open(m_dir + "/absent.zip"));
}

// --- the same entries as the format's own listing ---

TEST_F(ArchiveFiles, ZipListingMatchesTheZipComponentEntryForEntry) {
    const QString path = file("a.zip", zipSample());
    QList<ZipListingEntry> direct;
    ZipArchive zip;
    zip.set_ZipFilename(path);
    // The callback returns true so that ZipArchive delivers every entry. This gives the reference
    // list to compare against.
    ASSERT_TRUE(zip.ListZipContents([&](const ZipListingEntry& e) {
        direct.append(e);
        return true;
    }));
    const std::unique_ptr<ArchiveReader> reader = ArchiveReader::open(path);
    ASSERT_TRUE(reader);
    QList<ArchiveEntry> listed;
    ASSERT_TRUE(reader->list([&](const ArchiveEntry& e) {
        listed.append(e);
        return true;
    }));
    // Both counts must match before indexing, and the sample holds exactly five entries.
    ASSERT_EQ(listed.size(), direct.size());
    ASSERT_EQ(listed.size(), 5);
    for (qsizetype i = 0; i < listed.size(); ++i) {
        // Each failure report names the entry being compared.
        SCOPED_TRACE(direct[i].FileName.toStdString());
        EXPECT_EQ(listed[i].Path, direct[i].FileName);
        EXPECT_EQ(listed[i].Comment, direct[i].Comment);
        EXPECT_EQ(listed[i].Size, direct[i].Size);
        EXPECT_EQ(listed[i].CompressedSize, direct[i].CompressedSize);
        EXPECT_EQ(listed[i].CompressionRatio, direct[i].CompressionRatio);
        EXPECT_EQ(listed[i].Attributes, direct[i].Attributes);
        EXPECT_EQ(listed[i].IsFolder, direct[i].IsFolder);
        // The one date a ZIP entry records stands for all three.
        EXPECT_EQ(listed[i].DateModified, direct[i].LastModified);
        EXPECT_EQ(listed[i].DateCreated, direct[i].LastModified);
        EXPECT_EQ(listed[i].DateLastAccessed, direct[i].LastModified);
    }
    EXPECT_EQ(listed[2].Comment, "about it");
    EXPECT_TRUE(listed[1].IsFolder);
    // The ZIP sample stores no archive comment, so the catalogue comment is an empty string.
    EXPECT_EQ(reader->catalogueComment(), QString());
}

class RarFormats : public ArchiveFiles, public ::testing::WithParamInterface<Kind> {};

TEST_P(RarFormats, ListingMatchesRarFilesEntryForEntry) {
    // The comment has leading and trailing whitespace. Both readers must report it trimmed, as the
    // last two checks show.
    const QString path = file("a.rar", archiveOf(GetParam(), rarSample(), "  the comment \n"));
    // This is rarFiles' own listing, which the reader's listing must reproduce entry for entry.
    const RarFile direct = rarFiles().get_FilesList(path);
    const std::unique_ptr<ArchiveReader> reader = ArchiveReader::open(path);
    ASSERT_TRUE(reader);
    QList<ArchiveEntry> listed;
    ASSERT_TRUE(reader->list([&](const ArchiveEntry& e) {
        listed.append(e);
        return true;
    }));
    // Folders and the read-only file are not listed, as rarFiles lists them.
    ASSERT_EQ(listed.size(), 4);
    ASSERT_EQ(listed.size(), direct.CompressedFiles.size());
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const FileQuorvaneCompressed& d = direct.CompressedFiles[i];
        SCOPED_TRACE(d.Name.toStdString());
        EXPECT_EQ(listed[i].Path, d.Name);
        EXPECT_EQ(listed[i].Size, d.Size);
        EXPECT_EQ(listed[i].CompressedSize, d.FileCompressedSize);
        EXPECT_EQ(listed[i].CompressionRatio, d.FileCompressionRatio);
        // rarFiles reports attributes as text, so the reader's number is compared in decimal form.
        EXPECT_EQ(QString::number(listed[i].Attributes), d.Properties);
        EXPECT_EQ(listed[i].DateCreated, d.DateCreated);
        // Only the creation date is carried over for RAR; DateModified stays a default Date.
        EXPECT_EQ(listed[i].DateModified, Date());
        EXPECT_FALSE(listed[i].IsFolder);
    }
    EXPECT_EQ(reader->catalogueComment(), "the comment");
    EXPECT_EQ(direct.Comment, "the comment");
}

INSTANTIATE_TEST_SUITE_P(Rar, RarFormats, ::testing::Values(Kind::Rar4, Kind::Rar5),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return info.param == Kind::Rar4 ? "Rar4" : "Rar5";
                         });

// --- behaviour every reader shares ---

class EveryReader : public ArchiveFiles, public ::testing::WithParamInterface<Kind> {
protected:
    std::unique_ptr<ArchiveReader> reader(const QList<RarTestEntry>& entries) {
        // Each call writes a new file, a0, a1 and so on, so several archives in one test do not
        // overwrite each other. The names have no extension, so only the content can pick the
        // reader.
        auto r = ArchiveReader::open(
            file("a" + QString::number(m_count++), archiveOf(GetParam(), entries)));
        // This only records a failure and may return null, so every caller ASSERTs on the result
        // before using it.
        EXPECT_TRUE(r);
        return r;
    }
    // The entry of that path, as the reader lists it.
    static ArchiveEntry entryOf(ArchiveReader& r, const QString& path) {
        ArchiveEntry found;
        // Returning false at the first match stops the listing. If nothing matches, found keeps an
        // empty Path and the EXPECT below fails.
        r.list([&](const ArchiveEntry& e) {
            if (e.Path != path)
                return true;
            found = e;
            return false;
        });
        EXPECT_EQ(found.Path, path);
        return found;
    }
    int m_count = 0;
};

TEST_P(EveryReader, CallbackStopsTheListingBeforeTheNextEntry) {
    const auto r = reader({rarFile("1.txt", "1"), rarFile("2.txt", "2"), rarFile("3.txt", "3"),
                           rarFile("4.txt", "4")});
    ASSERT_TRUE(r);
    QStringList seen;
    // Stopping early is not a failure: list still returns true.
    EXPECT_TRUE(r->list([&](const ArchiveEntry& e) {
        seen << e.Path;
        // After 1.txt the size is 1, so the callback returns true. After 2.txt the size is 2, so
        // it returns false, and 3.txt is never delivered.
        return seen.size() < 2;
    }));
    EXPECT_EQ(seen, (QStringList{"1.txt", "2.txt"}));
    // A stopped listing leaves the reader usable: the next one starts over.
    EXPECT_EQ(paths(*r), (QStringList{"1.txt", "2.txt", "3.txt", "4.txt"}));
}

TEST_P(EveryReader, ExtractsAnEntryOfAFolderUnderItsNameAlone) {
    const auto r = reader({rarFile("top.txt", "top"), rarFile("docs/inner/readme.txt", "inside")});
    ASSERT_TRUE(r);
    // The entry's folders are dropped: docs/inner/readme.txt becomes m_dest/readme.txt, and no
    // docs folder is created.
    const QString written = r->extract(entryOf(*r, "docs/inner/readme.txt"), m_dest);
    EXPECT_EQ(written, m_dest + "/readme.txt");
    EXPECT_EQ(read(written), "inside");
    EXPECT_EQ(filesBelow(m_dest), QStringList{"readme.txt"});
    // Entry after entry from the same reader.
    EXPECT_EQ(read(r->extract(entryOf(*r, "top.txt"), m_dest)), "top");
}

TEST_P(EveryReader, HostileNamesAreWrittenInsideTheFolderOnly) {
    // One name climbs two levels up and the other is rooted. Each must still end up inside m_dest.
    const auto r = reader({rarFile("../../escape.txt", "out"), rarFile("/abs/rooted.txt", "abs")});
    ASSERT_TRUE(r);
    QList<ArchiveEntry> entries;
    r->list([&](const ArchiveEntry& e) {
        entries << e;
        return true;
    });
    ASSERT_EQ(entries.size(), 2);
    QStringList written;
    for (const ArchiveEntry& e : entries) {
        const QString path = r->extract(e, m_dest);
        // An empty path means nothing was written, so it is left out of the containment check.
        if (!path.isEmpty())
            written << QFileInfo(path).canonicalFilePath();
    }
    for (const QString& path : written)
        EXPECT_TRUE(path.startsWith(QFileInfo(m_dest).canonicalFilePath() + "/"))
            << path.toStdString();
    // Both files are written, each under its name alone, directly in out. Nothing appears
    // elsewhere under box.
    EXPECT_EQ(filesBelow(m_dir + "/box"), (QStringList{"out/escape.txt", "out/rooted.txt"}));
    // This is where "../../escape.txt" would resolve from m_dest if it were not contained.
    EXPECT_FALSE(QFileInfo::exists(m_dir + "/escape.txt"));
}

TEST_P(EveryReader, AnEntryLargerThanTheLimitLeavesNothing) {
    const auto r = reader({rarFile("big.txt", QByteArray(2000, 'b')), rarFile("small.txt", "s")});
    ASSERT_TRUE(r);
    // The third argument caps the entry's size: the 2000-byte entry exceeds the 1000 limit, so
    // nothing is returned and an error is set.
    EXPECT_EQ(r->extract(entryOf(*r, "big.txt"), m_dest, 1000), QString());
    EXPECT_FALSE(r->lastError().isEmpty());
    // A refused extraction leaves the reader usable: the next entry within the limit is still
    // written.
    EXPECT_EQ(r->extract(entryOf(*r, "small.txt"), m_dest, 1000), m_dest + "/small.txt");
    EXPECT_EQ(filesBelow(m_dest), QStringList{"small.txt"});
}

TEST_P(EveryReader, AnEntryTheArchiveDoesNotHoldIsNotWritten) {
    const auto r = reader({rarFile("here.txt", "h")});
    ASSERT_TRUE(r);
    // A default entry with only a path that the archive does not hold.
    ArchiveEntry ghost;
    ghost.Path = "elsewhere.txt";
    EXPECT_EQ(r->extract(ghost, m_dest), QString());
    EXPECT_FALSE(r->lastError().isEmpty());
    EXPECT_EQ(filesBelow(m_dest), QStringList());
}

// Only the Zip and Rar4 cases return inside the switch; Rar5 breaks out and is named after it.
INSTANTIATE_TEST_SUITE_P(Formats, EveryReader, ::testing::Values(Kind::Zip, Kind::Rar4, Kind::Rar5),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             switch (info.param) {
                             case Kind::Zip:
                                 return "Zip";
                             case Kind::Rar4:
                                 return "Rar4";
                             case Kind::Rar5:
                                 break;
                             }
                             return "Rar5";
                         });

// --- archives that cannot be read ---

TEST_F(ArchiveFiles, ADamagedArchiveFailsWithAReason) {
    // The right first bytes, nothing sound after them.
    for (const QByteArray& bytes : {QByteArray("PK\x03\x04 and then nothing of a zip"),
                                    QByteArray("Rar!\x1a\x07\x00\x01\x02", 9)}) {
        // open looks only at the first bytes, so a reader is still returned. The damage shows up
        // only when listing.
        const std::unique_ptr<ArchiveReader> reader = ArchiveReader::open(file("bad", bytes));
        ASSERT_TRUE(reader);
        int entries = 0;
        // The callback only counts deliveries; its return value does not matter, because no entry
        // should arrive.
        reader->list([&](const ArchiveEntry&) { return ++entries > 0; });
        EXPECT_EQ(entries, 0);
        // A listing that delivered nothing must still leave a reason in lastError.
        EXPECT_FALSE(reader->lastError().isEmpty());
    }
}

} // namespace
