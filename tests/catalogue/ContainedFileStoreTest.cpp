/*
 * Tests how Main stores entries of archives in the FilesContained table. set_FilesCompressed
 * writes an entry under a catalogued archive file, puts the new key into the record, and records
 * it for get_LastIDFileCompressed. get_FileCompressed reads an entry back, optionally with its
 * parent file and medium. The tests also cover the entry count, the compressed-size sum, the list
 * ordered by name, and what each operation does when a query fails. SetUp gives every test a
 * medium "Disc" holding a 4096-byte pack.zip whose key serves as the parent.
 */
#include "CatalogueFixture.h"

#include "engine/BatchScope.h"

using namespace QuorvaneSDK;
using namespace QuorvaneTest;

namespace {

class ContainedFileStoreTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // Stop if the base setup skipped this engine or failed, so nothing is added to an unusable
        // database.
        if (IsSkipped() || HasFatalFailure())
            return;
        media = addMedia(QStringLiteral("Disc"));
        archive = addFile(media, QStringLiteral("/arc/"), QStringLiteral("pack.zip"), 4096);
    }

    qint32 media = 0;
    qint32 archive = 0;
};

TEST_P(ContainedFileStoreTest, StoresAndReadsBackAnEntryWithItsArchive) {
    FileQuorvaneCompressed c;
    // The write takes the parent from ParentFile.id; reading back gives the archive key, not 777.
    c.ParentFile.id = archive;
    c.IDParentFile = 777; // ignored by the write
    // The leading space and trailing tab are trimmed on write; the apostrophe is kept.
    c.Name = QStringLiteral(" Bob's notes.TXT\t");
    c.Extension = QStringLiteral("TXT");
    c.FolderName = QStringLiteral("docs/it's/");
    // 3,000,000,000 and the 6,000,000,000 size below exceed 32 bits and must come back exact.
    c.FileCompressedSize = 3000000000.0;
    c.FileCompressionRatio = 42;
    c.DateModified = Date::fromParts(2020, 5, 6, 7, 8, 9);
    // A creation date before 1900 reads back as 1900-01-01.
    c.DateCreated = Date::fromParts(1700, 1, 1); // before 1900
    c.DateLastAccessed = Date::fromParts(2021, 1, 2);
    c.Properties = QStringLiteral("A");
    // CR and LF are dropped from the comment, giving "line oneline 'two'".
    c.Comment = QStringLiteral("line one\r\nline 'two'\n");
    c.Size = 6000000000.0;
    c.CompressionType = CompressorType::RAR;
    c.OptionalDescription = QStringLiteral("opt");
    c.Flag = 7;
    main().set_FilesCompressed(c);
    const qint32 id = main().get_LastIDFileCompressed();
    ASSERT_GT(id, 0);

    const FileQuorvaneCompressed back = main().get_FileCompressed(id);
    EXPECT_EQ(back.id, id);
    EXPECT_EQ(back.IDParentFile, archive);
    EXPECT_EQ(back.Name, QStringLiteral("Bob's notes.TXT"));
    EXPECT_EQ(back.Extension, QStringLiteral("TXT")); // as stored
    EXPECT_EQ(back.FolderName, QStringLiteral("docs/it's/"));
    EXPECT_EQ(back.FileCompressedSize, 3000000000.0);
    EXPECT_EQ(back.FileCompressionRatio, 42);
    EXPECT_EQ(back.DateModified, c.DateModified);
    EXPECT_EQ(back.DateCreated, Date::fromParts(1900, 1, 1));
    EXPECT_EQ(back.DateLastAccessed, c.DateLastAccessed);
    EXPECT_EQ(back.Properties, QStringLiteral("A"));
    EXPECT_EQ(back.Comment, QStringLiteral("line oneline 'two'"));
    EXPECT_EQ(back.Size, 6000000000.0);
    EXPECT_EQ(back.CompressionType, CompressorType::RAR);
    EXPECT_EQ(back.OptionalDescription, QStringLiteral("opt"));
    EXPECT_EQ(back.Flag, 7);
    EXPECT_EQ(back.ParentFile.id, archive);
    EXPECT_EQ(back.ParentFile.Name, QStringLiteral("pack.zip"));
    EXPECT_EQ(back.Media.id, media);
    EXPECT_EQ(back.Media.Label, QStringLiteral("Disc"));
    // The read leaves ArchiveFileName empty.
    EXPECT_TRUE(back.ArchiveFileName.isEmpty());
}

// Inside a batch a server may hold appended rows back and send them
// together; the key each was given is in its record at once, and the
// content stored under it later belongs to it.
TEST_P(ContainedFileStoreTest, AppendedEntrysKeyGoesIntoItsRecord) {
    QList<FileQuorvaneCompressed> entries;
    for (const char* name : {"one.txt", "two.txt", "three.mp3"}) {
        FileQuorvaneCompressed c;
        c.ParentFile.id = archive;
        c.Name = QString::fromLatin1(name);
        entries << c;
    }
    {
        // Inside a batch each write still fills c.id at once. Keys rise in order, and the last one
        // is what get_LastIDFileCompressed reports.
        BatchScope batch(db());
        ASSERT_TRUE(batch.isActive());
        qint32 previous = 0;
        for (FileQuorvaneCompressed& c : entries) {
            main().set_FilesCompressed(c);
            EXPECT_GT(c.id, previous);
            previous = c.id;
        }
        EXPECT_EQ(main().get_LastIDFileCompressed(), previous);
        // After the commit, each key must read back the name written under it.
        ASSERT_TRUE(batch.commit());
    }
    for (const FileQuorvaneCompressed& c : entries)
        EXPECT_EQ(main().get_FileCompressed(c.id).Name, c.Name);

    // Outside a batch a refused row (no such archive) says so at once.
    FileQuorvaneCompressed orphan;
    orphan.ParentFile.id = 987654;
    orphan.Name = QStringLiteral("orphan");
    // A stale key in the record must be reset to 0 when the write is refused.
    orphan.id = 77;
    main().set_FilesCompressed(orphan);
    EXPECT_EQ(orphan.id, 0);
}

TEST_P(ContainedFileStoreTest, WithoutItsParentOnlyTheParentKeyIsFilled) {
    const qint32 id = addEntry(archive, QStringLiteral("a.txt"));
    bool loadParent = false;
    // With loadParent false, only IDParentFile is filled; ParentFile and Media keep their
    // defaults.
    const FileQuorvaneCompressed back = main().get_FileCompressed(id, loadParent);
    EXPECT_EQ(back.IDParentFile, archive);
    EXPECT_EQ(back.ParentFile.id, 0);
    EXPECT_TRUE(back.ParentFile.Name.isEmpty());
    EXPECT_EQ(back.Media.id, 0);
    // An unknown key gives a record whose id is 0.
    EXPECT_EQ(main().get_FileCompressed(999999).id, 0);
}

TEST_P(ContainedFileStoreTest, EntryWithoutNameIsNotStored) {
    const qint32 before = addEntry(archive, QStringLiteral("first"));
    ASSERT_GT(before, 0);
    // An empty name, or one of only whitespace, is refused: the entry count stays at 1.
    EXPECT_EQ(addEntry(archive, QString()), 0);
    EXPECT_EQ(addEntry(archive, QStringLiteral(" \t ")), 0);
    EXPECT_EQ(main().get_NumberOfContainedFiles(archive), 1);
}

TEST_P(ContainedFileStoreTest, LastIdIsThisObjectsOwnOrTheNewest) {
    // With no entry anywhere the answer is 0.
    EXPECT_EQ(main().get_LastIDFileCompressed(), 0);
    const qint32 mine = addEntry(archive, QStringLiteral("mine"));
    Main other;
    FileQuorvaneCompressed c;
    c.ParentFile.id = archive;
    c.Name = QStringLiteral("theirs");
    other.set_FilesCompressed(c);
    EXPECT_GT(other.get_LastIDFileCompressed(), mine);
    // main keeps its own last key even after another object appended a newer one.
    EXPECT_EQ(main().get_LastIDFileCompressed(), mine);
    Main reader;
    // An object that appended nothing reports the newest key in the table.
    EXPECT_EQ(reader.get_LastIDFileCompressed(), other.get_LastIDFileCompressed());
    // An entry of an archive that is not catalogued fails: 0.
    EXPECT_EQ(addEntry(555555, QStringLiteral("orphan")), 0);
}

TEST_P(ContainedFileStoreTest, CompressedSumIsExactBeyondThirtyTwoBits) {
    EXPECT_EQ(main().get_SumOfCompressedContainedFiles(archive), 0);
    // 1,500,000,000 + 1,500,000,000 + 1,500,000,001 = 4,500,000,001, past the 32-bit range; the
    // sum must be exact and raise no event.
    addEntry(archive, QStringLiteral("1"), QString(), 1500000000.0);
    addEntry(archive, QStringLiteral("2"), QString(), 1500000000.0);
    addEntry(archive, QStringLiteral("3"), QString(), 1500000001.0);
    EXPECT_EQ(main().get_SumOfCompressedContainedFiles(archive), Q_INT64_C(4500000001));
    EXPECT_TRUE(errorEvents().isEmpty());
}

TEST_P(ContainedFileStoreTest, ListIsOrderedByNameOnly) {
    EXPECT_TRUE(main().get_ListOfCompressedContainedFiles(archive).isEmpty());
    // The folders run opposite to the names, so only the names can give a, b, c. The other
    // archive's entry must not appear.
    addEntry(archive, QStringLiteral("c.txt"), QStringLiteral("a/"));
    addEntry(archive, QStringLiteral("a.txt"), QStringLiteral("z/"));
    addEntry(archive, QStringLiteral("b.txt"), QStringLiteral("m/"));
    const qint32 otherArchive = addFile(media, QStringLiteral("/"), QStringLiteral("other.zip"));
    addEntry(otherArchive, QStringLiteral("0.txt"));

    const QList<FileQuorvaneCompressed> list = main().get_ListOfCompressedContainedFiles(archive);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0).Name, QStringLiteral("a.txt"));
    EXPECT_EQ(list.at(1).Name, QStringLiteral("b.txt"));
    EXPECT_EQ(list.at(2).Name, QStringLiteral("c.txt"));
    for (const FileQuorvaneCompressed& c : list) {
        EXPECT_EQ(c.IDParentFile, archive);
        EXPECT_EQ(c.ParentFile.Name, QStringLiteral("pack.zip"));
        EXPECT_EQ(c.Media.id, media);
    }
}

TEST_P(ContainedFileStoreTest, OperationsThatCatchTheirErrorsRaiseTheEvent) {
    addEntry(archive, QStringLiteral("a"));
    // From here each operation's query fails.
    dropTable(QStringLiteral("FilesContained"));
    // The sum catches its error, returns 0 and raises an event ending with CR LF and its own name.
    // The list does the same with an empty result.
    EXPECT_EQ(main().get_SumOfCompressedContainedFiles(archive), 0);
    ASSERT_EQ(errorEvents().size(), 1);
    EXPECT_TRUE(
        errorEvents().at(0).endsWith(QStringLiteral("\r\nget_SumOfCompressedContainedFiles")));
    EXPECT_TRUE(main().get_ListOfCompressedContainedFiles(archive).isEmpty());
    ASSERT_EQ(errorEvents().size(), 2);
    EXPECT_TRUE(
        errorEvents().at(1).endsWith(QStringLiteral("\r\nget_ListOfCompressedContainedFiles")));
    // Those without handling of their own raise to the caller.
    EXPECT_THROW(main().get_FileCompressed(1), CatalogueError);
    // This object appended nothing, so it has to query the missing table, and the error reaches
    // the caller.
    Main appendedNone;
    EXPECT_THROW(appendedNone.get_LastIDFileCompressed(), CatalogueError);
}

QUORVANE_ENGINE_TEST_SUITE(ContainedFileStoreTest);

} // namespace
