/*
 * Tests how media rows are stored and read: every field written and read back, lookup by key,
 * serial number or label, the counts and sizes read as statistics, groups, lists sorted by name,
 * the catalogue's total capacity, and deleting a medium's rows or the medium with everything that
 * hangs on it. Each test adds media with addMedia and rows with addFile, then checks through
 * main() or direct SQL counts. Several tests drop a table with dropTable to see whether a call
 * throws CatalogueError, returns false or falls back to another source.
 */
#include "CatalogueFixture.h"

#include "catalogue/MediaStore.h"

using namespace QuorvaneSDK;
using namespace QuorvaneTest;

namespace {

class MediaStoreTest : public CatalogueTest {
protected:
    // Fills each field with an edge value: apostrophes and non-ASCII text, a capacity of 6e12 and
    // a used space of 6e12 - 1, both past 32 bits.
    Media fullMedia() {
        Media m;
        m.Label = QStringLiteral("Bob's disc");
        m.SerialNumber = QStringLiteral("1A2B-3C4D");
        m.IsNetworkDrive = true;
        m.EAN13 = QStringLiteral("4006381333931");
        m.Space_Capacity = 6e12; // a 6 TB disc
        m.Space_Used = 5999999999999.0;
        m.Space_Free = 1;
        m.Type = MediaType::Removable;
        m.PartitionType = QStringLiteral("ext4");
        m.Description = QStringLiteral("it's 'quoted' — ünïcödé 🎵");
        m.Group = QStringLiteral("Holidays '09");
        m.Letter = QStringLiteral("/media/stick");
        return m;
    }
};

TEST_P(MediaStoreTest, StoresAndReadsBackEveryField) {
    Media m = fullMedia();
    ASSERT_TRUE(main().set_Media(m));
    // Looked up by serial number alone, with no label and key 0.
    const Media back = main().get_Media(m.SerialNumber, QString(), 0, false);
    ASSERT_GT(back.id, 0);
    EXPECT_EQ(back.Label, m.Label);
    EXPECT_EQ(back.SerialNumber, m.SerialNumber);
    EXPECT_TRUE(back.IsNetworkDrive);
    EXPECT_EQ(back.EAN13, m.EAN13);
    EXPECT_EQ(back.Space_Capacity, 6e12);
    EXPECT_EQ(back.Space_Used, 5999999999999.0);
    EXPECT_EQ(back.Space_Free, 1);
    EXPECT_EQ(back.Type, MediaType::Removable);
    EXPECT_EQ(back.PartitionType, m.PartitionType);
    EXPECT_EQ(back.Description, m.Description);
    EXPECT_EQ(back.Group, m.Group);
    EXPECT_EQ(back.Letter, QString()); // not stored
    // With statistics off, the last argument false, the counts stay 0.
    EXPECT_EQ(back.Statistics.NumberOfFiles, 0);
    EXPECT_TRUE(main().exists_Media(m));
}

TEST_P(MediaStoreTest, BlankSerialNumberWritesNothing) {
    Media m = fullMedia();
    // Both a serial of spaces and an empty serial are refused, and no row is written.
    m.SerialNumber = QStringLiteral("   ");
    EXPECT_FALSE(main().set_Media(m));
    m.SerialNumber.clear();
    EXPECT_FALSE(main().set_Media(m));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM Media")), 0);
}

TEST_P(MediaStoreTest, UpdateChangesTheRowOfTheCallersId) {
    const qint32 a = addMedia(QStringLiteral("A"), QStringLiteral("S1"));
    const qint32 b = addMedia(QStringLiteral("B"), QStringLiteral("S2"));
    Media m = main().get_Media(QString(), QString(), a, false);
    // The write is keyed on id, not on the serial: b takes a's serial S1 and the new label, while
    // a is left as it was.
    m.id = b; // serial S1 exists, but the caller holds b
    m.Label = QStringLiteral("changed");
    ASSERT_TRUE(main().set_Media(m));
    EXPECT_EQ(main().get_Media(QString(), QString(), a, false).Label, QStringLiteral("A"));
    const Media changedB = main().get_Media(QString(), QString(), b, false);
    EXPECT_EQ(changedB.Label, QStringLiteral("changed"));
    EXPECT_EQ(changedB.SerialNumber, QStringLiteral("S1"));

    m.id = 0; // updates no row, still a success
    m.Label = QStringLiteral("nowhere");
    EXPECT_TRUE(main().set_Media(m));
    // Nothing is inserted either: no row bears the label, and the count stays 2.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM Media WHERE MediaName = 'nowhere'")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM Media")), 2);
}

TEST_P(MediaStoreTest, MediaWithoutSerialNumberAreMatchedByLabel) {
    // Media stored under this serial are told apart by their label.
    const QString none = MediaStore::noSerialNumber();
    const qint32 first = addMedia(QStringLiteral("Disk"), none);
    ASSERT_GT(first, 0);
    Media same;
    same.Label = QStringLiteral("Disk");
    same.SerialNumber = none;
    EXPECT_TRUE(main().exists_Media(same));
    Media other = same;
    other.Label = QStringLiteral("Other disk");
    EXPECT_FALSE(main().exists_Media(other));
    // A serial number equal to another medium's label does not match it.
    Media bySerial;
    // "Disk" is the serial here and the label is empty, so it must not match the medium labelled
    // Disk.
    bySerial.SerialNumber = QStringLiteral("Disk");
    EXPECT_FALSE(main().exists_Media(bySerial));
    // Stored again under the same label: an update, not a second row.
    same.id = first;
    same.Description = QStringLiteral("second visit");
    ASSERT_TRUE(main().set_Media(same));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM Media")), 1);
}

TEST_P(MediaStoreTest, GetMediaPrefersTheLabelAndGivesAnEmptyRecordWhenNotFound) {
    const qint32 a = addMedia(QStringLiteral("Alpha"), QStringLiteral("SA"));
    const qint32 b = addMedia(QStringLiteral("Beta"), QStringLiteral("SB"));
    // A label that is not blank wins over the serial: "SA" names a, but "Beta" finds b.
    EXPECT_EQ(main().get_Media(QStringLiteral("SA"), QStringLiteral("Beta")).id, b);
    // A label of spaces counts as blank, so the serial SA finds a.
    EXPECT_EQ(main().get_Media(QStringLiteral("SA"), QStringLiteral("   ")).id, a);
    EXPECT_EQ(main().get_Media(QString(), QString(), b).Label, QStringLiteral("Beta"));
    const Media missing = main().get_Media(QStringLiteral("nope"));
    EXPECT_EQ(missing.id, 0);
    EXPECT_TRUE(missing.Label.isEmpty());
    EXPECT_TRUE(missing.Group.isEmpty());
}

TEST_P(MediaStoreTest, StatisticsCountFilesFoldersAndSizes) {
    const qint32 id = addMedia(QStringLiteral("Stats"));
    const qint32 other = addMedia(QStringLiteral("Other"));
    addFile(id, QStringLiteral("/"), QStringLiteral("##nullfile##"), 0);
    addFile(id, QStringLiteral("/"), QStringLiteral("a.txt"), 1024000);
    addFile(id, QStringLiteral("/d/"), QStringLiteral("##nullfile##"), 0);
    addFile(id, QStringLiteral("/d/"), QStringLiteral("b.txt"), 512000);
    addFile(other, QStringLiteral("/"), QStringLiteral("c.txt"), 999);

    // Statistics are counted only when asked for; false leaves them 0.
    EXPECT_EQ(main().get_Media(QString(), QString(), id, false).Statistics.NumberOfFiles, 0);
    const MediaStatistics s = main().get_Media(QString(), QString(), id, true).Statistics;
    // Four rows, two of them folder rows; (1,024,000 + 512,000) / 1,024,000 = 1.5 units; the
    // average is 1,536,000 / 4 = 384,000 bytes; other's 999 bytes are not included.
    EXPECT_EQ(s.NumberOfFiles, 4); // folder rows count
    EXPECT_EQ(s.NumberOfDirectories, 2);
    EXPECT_DOUBLE_EQ(s.FilesSize, 1.5); // units of 1,024,000 bytes
    EXPECT_DOUBLE_EQ(s.FilesSizeAverage, 1536000.0 / 4);

    // A file smaller than the unit still counts (no integer division).
    const qint32 small = addMedia(QStringLiteral("Small"));
    addFile(small, QStringLiteral("/"), QStringLiteral("tiny"), 10240);
    // 10,240 / 1,024,000 = 0.01 units; with no fourth argument, get_Media computes statistics.
    EXPECT_DOUBLE_EQ(main().get_Media(QString(), QString(), small).Statistics.FilesSize, 0.01);
}

TEST_P(MediaStoreTest, BlankGroupsReadAsNotYetGroupedAndAreNotListed) {
    addMedia(QStringLiteral("G1"), QString(), QStringLiteral("Zeta"));
    addMedia(QStringLiteral("G2"), QString(), QStringLiteral("Alpha"));
    addMedia(QStringLiteral("G3"), QString(), QStringLiteral("Zeta"));
    const qint32 empty = addMedia(QStringLiteral("G4"), QString(), QString());
    const qint32 blank = addMedia(QStringLiteral("G5"), QString(), QStringLiteral("   "));
    const qint32 null = addMedia(QStringLiteral("G6"));
    // Number 0 from execute_Sql means the statement succeeded.
    ASSERT_EQ(
        db().execute_Sql(
                QStringLiteral("UPDATE Media SET MediaGroup = NULL WHERE IDMedia = %1").arg(null),
                QStringLiteral("test"))
            .Number,
        0);
    // Empty, blank and NULL groups all read back as the same not-grouped text.
    for (qint32 id : {empty, blank, null})
        EXPECT_EQ(main().get_Media(QString(), QString(), id, false).Group,
                  MediaStore::notGroupedText());

    // The group list skips those three and lists Zeta once, though two media carry it.
    EXPECT_EQ(main().get_MediaGroups(),
              QStringList({QStringLiteral("Alpha"), QStringLiteral("Zeta")}));

    // Writing the record back stores the text it was read with.
    Media m = main().get_Media(QString(), QString(), null, false);
    // The record carries the not-grouped text, so storing it writes that text, which the group
    // list then includes first.
    ASSERT_TRUE(main().set_Media(m));
    EXPECT_EQ(main().get_MediaGroups(),
              QStringList(
                  {MediaStore::notGroupedText(), QStringLiteral("Alpha"), QStringLiteral("Zeta")}));
}

TEST_P(MediaStoreTest, LabelsAndMediaListInNameOrder) {
    QStringList labels = {QStringLiteral("untouched")};
    // With no media the call returns 0 and leaves the caller's list untouched.
    EXPECT_EQ(main().get_MediasLabel(labels), 0);
    EXPECT_EQ(labels, QStringList({QStringLiteral("untouched")}));
    EXPECT_TRUE(main().get_Medias().isEmpty());

    const qint32 c = addMedia(QStringLiteral("charlie"), QStringLiteral("S3"));
    const qint32 a = addMedia(QStringLiteral("Alpha"), QStringLiteral("S1"));
    const qint32 b = addMedia(QStringLiteral("Bravo"), QStringLiteral("S2"));
    addMedia(QStringLiteral("Bravo"), QStringLiteral("S4"));
    // Two media labelled Bravo give one label, so the count is 3.
    EXPECT_EQ(main().get_MediasLabel(labels), 3);
    EXPECT_EQ(labels, QStringList({QStringLiteral("Alpha"), QStringLiteral("Bravo"),
                                   QStringLiteral("charlie")}));

    addFile(b, QStringLiteral("/"), QStringLiteral("f"), 2048000);
    const MediaList list = main().get_Medias(true);
    // All four media are listed; position 2 holds the other Bravo and is not checked.
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list.at(0).id, a);
    EXPECT_EQ(list.at(1).id, b);
    EXPECT_EQ(list.at(3).id, c);
    ASSERT_NE(list.find(b), nullptr);
    EXPECT_EQ(list.find(b)->Label, QStringLiteral("Bravo"));
    // 2,048,000 bytes are 2 units of 1,024,000.
    EXPECT_DOUBLE_EQ(list.find(b)->Statistics.FilesSize, 2);
    // find gives nullptr for an unknown key, while value gives an empty record with id 0.
    EXPECT_EQ(list.find(9999), nullptr);
    EXPECT_EQ(list.value(9999).id, 0);
    // Without statistics the size stays 0.
    EXPECT_EQ(main().get_Medias(false).find(b)->Statistics.FilesSize, 0);
}

TEST_P(MediaStoreTest, TotalCapacity) {
    FormattedSize total = main().get_QuorvaneTotalCapacity();
    EXPECT_EQ(total.Size, 0);
    // An empty catalogue gives size 0, formatted as only the unit " B".
    EXPECT_EQ(total.Formatted, QStringLiteral(" B"));

    const qint32 a = addMedia(QStringLiteral("A"));
    const qint32 b = addMedia(QStringLiteral("B"));
    addFile(a, QStringLiteral("/"), QStringLiteral("big"), 5e9); // a 5 GB file
    addFile(b, QStringLiteral("/"), QStringLiteral("half"), 512000);
    total = main().get_QuorvaneTotalCapacity();
    // 5e9 + 512,000 bytes reach the GB unit.
    EXPECT_EQ(total.UnityEnum, SizeType::GBytes);
    EXPECT_EQ(total.Formatted, main().FormatSize(5e9 + 512000).Formatted);

    // Without the kept totals the rows are counted; without rows either,
    // the total failed.
    dropTable(QStringLiteral("MediaTotals"));
    EXPECT_EQ(main().get_QuorvaneTotalCapacity().Formatted,
              main().FormatSize(5e9 + 512000).Formatted);
    dropTable(QStringLiteral("Files"));
    total = main().get_QuorvaneTotalCapacity();
    // The failure shows as the text "-1", with the unit still " B".
    EXPECT_EQ(total.Formatted, QStringLiteral("-1"));
    EXPECT_EQ(total.Unity, QStringLiteral(" B"));
}

TEST_P(MediaStoreTest, DeleteMediaTakesEverythingThatHangsOnIt) {
    const qint32 gone = addMedia(QStringLiteral("gone"));
    const qint32 kept = addMedia(QStringLiteral("kept"));
    const qint32 archive = addFile(gone, QStringLiteral("/"), QStringLiteral("a.zip"), 100);
    addEntry(archive, QStringLiteral("inside.txt"));
    const qint32 keptArchive = addFile(kept, QStringLiteral("/"), QStringLiteral("b.zip"), 100);
    addEntry(keptArchive, QStringLiteral("inside.txt"));

    // Deleting gone removes its rows, the entries inside its archive and the medium row itself.
    main().delete_Media(gone);
    EXPECT_EQ(main().get_Media(QString(), QString(), gone).id, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM Files WHERE IDMedia = %1").arg(gone)), 0);
    // Only the entry inside kept's archive is left.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM FilesContained")), 1);
    EXPECT_EQ(main().get_NumberOfContainedFiles(keptArchive), 1);
    // Kept still counts its one row.
    EXPECT_EQ(main().get_Media(QString(), QString(), kept).Statistics.NumberOfFiles, 1);
}

TEST_P(MediaStoreTest, DeleteMediaFilesBySerialNumber) {
    const qint32 a = addMedia(QStringLiteral("A"), QStringLiteral("SA"));
    const qint32 b = addMedia(QStringLiteral("B"), QStringLiteral("SB"));
    addFile(a, QStringLiteral("/"), QStringLiteral("1"));
    addFile(a, QStringLiteral("/x/"), QStringLiteral("2"));
    addFile(b, QStringLiteral("/"), QStringLiteral("3"));
    // An unknown serial deletes nothing and does not fail.
    main().delete_MediaFiles(QStringLiteral("unknown"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM Files")), 3);
    main().delete_MediaFiles(QStringLiteral("SA"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM Files WHERE IDMedia = %1").arg(a)), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM Files WHERE IDMedia = %1").arg(b)), 1);
    // Only the rows are removed; the medium row stays and is still found by its serial.
    EXPECT_EQ(main().get_Media(QStringLiteral("SA")).id, a); // the medium stays
}

TEST_P(MediaStoreTest, FailedQueriesReachTheCallerAfterBeingReported) {
    dropTable(QStringLiteral("Media"));
    // Collects the errors reported while the calls below fail.
    MessageRecorder recorder;
    Media m;
    m.SerialNumber = QStringLiteral("S");
    try {
        main().exists_Media(m);
        FAIL() << "exists_Media did not throw";
    } catch (const CatalogueError& error) {
        // The error carries a non-zero database error number and the failing routine's name, which
        // must also be the last error reported.
        EXPECT_NE(error.error().Number, 0);
        EXPECT_EQ(error.routine(), QStringLiteral("QuorvaneSDK.exists_Media"));
    }
    ASSERT_FALSE(recorder.errors.isEmpty());
    EXPECT_EQ(recorder.errors.last().routine, QStringLiteral("QuorvaneSDK.exists_Media"));
    // A store and the other reads throw in the same way.
    EXPECT_THROW(main().set_Media(m), CatalogueError);
    EXPECT_THROW(main().get_Media(QStringLiteral("S")), CatalogueError);
    EXPECT_THROW(main().get_Medias(), CatalogueError);
    EXPECT_THROW(main().get_MediaGroups(), CatalogueError);
    QStringList labels;
    EXPECT_THROW(main().get_MediasLabel(labels), CatalogueError);
    EXPECT_NO_THROW(main().delete_Media(1)); // a failed write is reported, not raised
}

QUORVANE_ENGINE_TEST_SUITE(MediaStoreTest);

} // namespace
