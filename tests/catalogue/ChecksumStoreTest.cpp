// Content checksums of files, on both engines: written and replaced by
// key, gone with their file and medium, the files still without one in the
// catalogue's order (folder rows left out), and the counts.

#include "CatalogueFixture.h"

#include "catalogue/ChecksumStore.h"

using namespace QuorvaneSDK;
using namespace QuorvaneTest;

namespace {

// Two different checksum texts; the second replaces the first on file a.
const QString kSum1 = QStringLiteral("99aa06d3014798d86001c324468d497f");
const QString kSum2 = QStringLiteral("06b05ab6733a618578af5f94892f3950");

// The fixture is parameterised by engine, and the suite macro at the end of the file runs each
// test here on every engine.
class ChecksumStoreTest : public CatalogueTest {};

TEST_P(ChecksumStoreTest, WritesReplacesAndGoesWithItsFile) {
    const qint32 media = addMedia(QStringLiteral("Disc"));
    const qint32 a = addFile(media, "/d/", "a.txt", 5);
    const qint32 b = addFile(media, "/d/", "b.txt", 3);
    ChecksumStore store(db());
    // A file without a checksum reads back as an empty string, not as no value. No value is kept
    // for a failed query.
    EXPECT_EQ(store.checksum(a), QString(""));
    ASSERT_TRUE(store.setChecksum(a, kSum1));
    ASSERT_TRUE(store.setChecksum(b, kSum1));
    // Writing under a key that already has a checksum replaces it, so the table still holds one
    // row per file: two here.
    ASSERT_TRUE(store.setChecksum(a, kSum2)); // read again: replaced
    EXPECT_EQ(store.checksum(a), kSum2);
    EXPECT_EQ(scalar("SELECT count(*) FROM FileChecksums"), 2);
    // Maps each file key of the medium to its checksum text.
    const QHash<qint32, QString> all = *store.checksums(media);
    EXPECT_EQ(all, (QHash<qint32, QString>{{a, kSum2}, {b, kSum1}}));

    // No such file: refused, nothing written.
    EXPECT_FALSE(store.setChecksum(99999, kSum1));
    // Deleting a file takes its checksum with it. Deleting the medium then removes b's, which
    // empties the table.
    main().delete_File(media, "/d/", "a.txt");
    EXPECT_EQ(store.checksum(a), QString(""));
    main().delete_Media(media);
    EXPECT_EQ(scalar("SELECT count(*) FROM FileChecksums"), 0);
}

TEST_P(ChecksumStoreTest, PendingFilesInCatalogueOrderAndCounts) {
    const qint32 media = addMedia(QStringLiteral("Disc"));
    const qint32 other = addMedia(QStringLiteral("Other"));
    // The "##nullfile##" rows are folder rows; pending and counts leave them out.
    addFile(media, "/", "##nullfile##");
    addFile(media, "/z/", "##nullfile##");
    const qint32 late = addFile(media, "/z/", "a.txt", 10);
    const qint32 early = addFile(media, "/", "b.txt", 20);
    const qint32 done = addFile(media, "/", "a.txt", 30);
    addFile(other, "/", "c.txt", 40);
    ChecksumStore store(db());
    ASSERT_TRUE(store.setChecksum(done, kSum1));

    // Only files of this medium without a checksum, in catalogue order: folder "/" sorts before
    // "/z/", so b.txt comes first. done is excluded because it has a checksum.
    const QList<ChecksumTarget> pending = *store.pending(media);
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending.at(0).IDFile, early);
    EXPECT_EQ(pending.at(0).FolderName, "/");
    EXPECT_EQ(pending.at(0).FileName, "b.txt");
    EXPECT_EQ(pending.at(0).Size, 20);
    EXPECT_EQ(pending.at(0).Modified, Date::fromParts(2012, 12, 31, 23, 59, 58));
    EXPECT_EQ(pending.at(1).IDFile, late);

    // Counts the three real files of the medium, 10+20+30 = 60 bytes, of which done (1 file, 30
    // bytes) has a checksum. The 40-byte file on the other medium is not counted.
    const ChecksumCounts counts = *store.counts(media);
    EXPECT_EQ(counts.files, 3);
    EXPECT_EQ(counts.withChecksum, 1);
    EXPECT_EQ(counts.bytes, 60);
    EXPECT_EQ(counts.bytesWithChecksum, 30);
    // An unknown medium gives zero counts, not an empty optional.
    EXPECT_EQ(store.counts(12345)->files, 0);
}

TEST_P(ChecksumStoreTest, AFailedQueryGivesNothing) {
    const qint32 media = addMedia(QStringLiteral("Disc"));
    // With the table gone every query fails, and each reader returns an empty optional instead of
    // empty data.
    dropTable(QStringLiteral("FileChecksums"));
    ChecksumStore store(db());
    EXPECT_FALSE(store.pending(media).has_value());
    EXPECT_FALSE(store.checksums(media).has_value());
    EXPECT_FALSE(store.checksum(1).has_value());
    EXPECT_FALSE(store.counts(media).has_value());
}

} // namespace

QUORVANE_ENGINE_TEST_SUITE(ChecksumStoreTest);
