// The searches in key order on both engines: the rows of the ordered
// search, in key order, page by page through key ranges and limits, with
// the name index partly refreshed, short and literal patterns, and the
// entries of archives with their archive.

#include "NameSearchTest.h"

#include "engine/BatchScope.h"

#include <gtest/gtest.h>

using namespace QuorvaneSDK;

namespace {

class SearchKeyOrderTest : public QuorvaneTest::NameSearchTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        media = addMedia(QStringLiteral("Disk A"));
        // Mixed case, '%', '_' and an apostrophe, so patterns can test case folding and literal
        // wildcards. Three rounds in /r0/ to /r2/ give 24 files in insertion order.
        const QStringList names = {"Holiday photo.jpg", "holiday.JPG",   "notes.txt",
                                   "50%_off.txt",       "ho.c",          "o'hara.doc",
                                   "photo album.zip",   "trip photo.png"};
        // The rows are added in one batch. Each key is appended to keys, so keys[6] is "photo
        // album.zip" of the first round.
        BatchScope batch(db());
        for (int round = 0; round < 3; ++round)
            for (const QString& name : names)
                keys << addFile(media, QStringLiteral("/r%1/").arg(round), name, 100);
        batch.commit();
    }

    // Passes after, upTo and the row limit to search_InKeyOrder unchanged, and keeps only the file
    // keys.
    QList<qint32> keyOrderKeys(const QString& name, qint32 after = 0, qint32 upTo = 0,
                               qint32 maxRows = 0) {
        SearchCriteria c = criteria(name, maxRows);
        QList<qint32> ids;
        for (const FileQuorvane& f : main().search_InKeyOrder(c, after, upTo))
            ids << f.id;
        return ids;
    }

    qint32 media = 0;
    QList<qint32> keys;
};

TEST_P(SearchKeyOrderTest, FindsTheRowsOfTheOrderedSearchInKeyOrder) {
    for (bool refreshed : {false, true}) {
        if (refreshed) {
            // The second pass runs every pattern again against the refreshed name index.
            ASSERT_TRUE(main().refresh_SearchIndex());
        }
        for (const char* pattern : {"photo", "HOLIDAY", "ho", "o", "jpg", "photo holi", "50%_", "%",
                                    "_", "o'h", "zzz", "", "day pho"}) {
            const QString p = QString::fromUtf8(pattern);
            // The key-order search must give the same keys as the ordered search, including for
            // "%", "_", an empty pattern and a pattern of two parts.
            EXPECT_EQ(keyOrderKeys(p), ordered(p))
                << pattern << (refreshed ? " (index refreshed)" : " (index not refreshed)");
        }
    }
}

TEST_P(SearchKeyOrderTest, RowsAppendedAfterTheLastRefreshAreFoundToo) {
    ASSERT_TRUE(main().refresh_SearchIndex());
    const qint32 late = addFile(media, QStringLiteral("/late/"), QStringLiteral("photo late.jpg"));
    const QList<qint32> found = keyOrderKeys(QStringLiteral("photo"));
    ASSERT_FALSE(found.isEmpty());
    // The late file has the highest key, so it comes last even though the index does not cover it.
    EXPECT_EQ(found.last(), late);
    EXPECT_EQ(found, ordered(QStringLiteral("photo")));
}

TEST_P(SearchKeyOrderTest, PagesThroughRangesAndLimitsGiveEveryRowOnce) {
    const QList<qint32> all = ordered(QStringLiteral("o"));
    ASSERT_GT(all.size(), 6);
    for (bool refreshed : {false, true}) {
        if (refreshed) {
            ASSERT_TRUE(main().refresh_SearchIndex());
        }
        // Pages of three rows, each after the last key of the one before.
        QList<qint32> paged;
        qint32 after = 0;
        for (;;) {
            const QList<qint32> page = keyOrderKeys(QStringLiteral("o"), after, 0, 3);
            ASSERT_LE(page.size(), 3);
            if (page.isEmpty())
                break;
            paged += page;
            // The next page starts after the last key received, so no row repeats and none is
            // skipped.
            after = page.last();
        }
        EXPECT_EQ(paged, all);
        // Ranges of five keys, up to the highest.
        QList<qint32> ranged;
        const qint32 highest = main().get_HighestKey(false);
        // Windows of five keys each, (0,5], (5,10] and so on up to the highest key. Their union
        // must equal every row.
        for (qint32 from = 0; from < highest; from += 5)
            ranged += keyOrderKeys(QStringLiteral("o"), from, from + 5);
        EXPECT_EQ(ranged, all);
    }
    // upTo is inclusive: after 0 and up to the first key, only "Holiday photo.jpg" is returned.
    EXPECT_EQ(keyOrderKeys(QStringLiteral("photo"), 0, keys.first()), QList<qint32>{keys.first()});
}

TEST_P(SearchKeyOrderTest, EntriesComeInKeyOrderWithTheirArchive) {
    const qint32 zip = keys[6]; // "photo album.zip" of the first round
    const qint32 first = addEntry(zip, QStringLiteral("beach photo.jpg"));
    addEntry(zip, QStringLiteral("readme.txt"));
    const qint32 third = addEntry(zip, QStringLiteral("PHOTO 2.jpg"));
    for (bool refreshed : {false, true}) {
        if (refreshed) {
            ASSERT_TRUE(main().refresh_SearchIndex());
        }
        SearchCriteria c = criteria(QStringLiteral("photo"));
        const QList<FileQuorvaneCompressed> entries = main().search_CompressedInKeyOrder(c, 0);
        // Two of the three entries contain "photo", matched regardless of case. readme.txt does
        // not match.
        ASSERT_EQ(entries.size(), 2);
        EXPECT_EQ(entries[0].id, first);
        EXPECT_EQ(entries[1].id, third);
        EXPECT_EQ(entries[1].ParentFile.id, zip);
        EXPECT_EQ(entries[1].ParentFile.Name, QStringLiteral("photo album.zip"));
        // A limit of one row starting after the first match returns only the third entry.
        SearchCriteria after = criteria(QStringLiteral("photo"), 1);
        const QList<FileQuorvaneCompressed> second =
            main().search_CompressedInKeyOrder(after, first);
        ASSERT_EQ(second.size(), 1);
        EXPECT_EQ(second[0].id, third);
        // Two characters: no index, the same rows.
        SearchCriteria shortName = criteria(QStringLiteral("ph"));
        EXPECT_EQ(main().search_CompressedInKeyOrder(shortName, 0).size(), 2);
    }
    // true asks for the highest entry key, here the last entry added.
    EXPECT_EQ(main().get_HighestKey(true), third);
}

TEST_P(SearchKeyOrderTest, RecordsAreThoseOfGetFileWithTheMediumWithoutItsStatistics) {
    const qint32 zip = keys[6];
    const qint32 entry = addEntry(zip, QStringLiteral("beach photo.jpg"));
    SearchCriteria c = criteria(QStringLiteral("photo"));
    const QList<FileQuorvane> found = main().search_InKeyOrder(c, 0);
    ASSERT_FALSE(found.isEmpty());
    for (const FileQuorvane& f : found) {
        FileQuorvane expected = main().get_File(f.id);
        // The file's medium has counted files, so clearing the statistics below changes the
        // expected record.
        EXPECT_GT(expected.Media.Statistics.NumberOfFiles, 0);
        expected.Media.Statistics = MediaStatistics{};
        EXPECT_EQ(f, expected);
    }
    const QList<FileQuorvaneCompressed> entries = main().search_CompressedInKeyOrder(c, 0);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].id, entry);
    FileQuorvane archive = main().get_File(zip);
    archive.Media.Statistics = MediaStatistics{};
    // An entry carries its archive as it comes from get_File, with the medium's statistics
    // cleared, and the medium of that archive.
    EXPECT_EQ(entries[0].ParentFile, archive);
    EXPECT_EQ(entries[0].Media, archive.Media);
}

TEST_P(SearchKeyOrderTest, HighestKeyOfAnEmptyTableIsZero) {
    // No entries were added in this test, so the entry table is empty and its highest key is 0.
    EXPECT_EQ(main().get_HighestKey(true), 0);
    // Files exist, so false gives the last key appended in SetUp.
    EXPECT_EQ(main().get_HighestKey(false), keys.last());
}

QUORVANE_ENGINE_TEST_SUITE(SearchKeyOrderTest);

} // namespace
