// The totals kept per medium on both engines: equal to a recount after every
// kind of write (appends in and out of a batch, a batch or a nested one
// rolled back, a refused row, rows deleted in the batch that appended them,
// renames, moves between folders and media, new sizes, the deletions),
// read by the media figures and the catalogue's total, found wrong and
// repaired by the check, and filled by the upgrade of an older catalogue.

#include "CatalogueFixture.h"

#include "catalogue/CatalogueCheck.h"
#include "catalogue/FolderRow.h"
#include "catalogue/KeptTotals.h"
#include "catalogue/MediumChangeStore.h"
#include "engine/BatchScope.h"
#include "engine/SchemaUpgrade.h"

#include <gtest/gtest.h>

#include <functional>

using namespace QuorvaneSDK;

namespace {

// Fixture for the kept-totals tests; every test starts with two media, disc and other, so each
// recount covers more than one medium.
class KeptTotalsTest : public QuorvaneTest::CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // If the base setup skipped this engine or failed fatally, there is no catalogue to write
        // to, so no media are added.
        if (IsSkipped() || HasFatalFailure())
            return;
        disc = addMedia(QStringLiteral("Disc"));
        other = addMedia(QStringLiteral("Other"));
    }

    // A folder row and n files of `size` bytes in it.
    QList<qint32> addFolder(qint32 media, const QString& folder, int n, double size) {
        // The folder row comes first with size 0, so keys[0] is always the folder row and keys[i],
        // for i from 1, is file f(i-1).bin; for example, a[5] is f4.bin.
        QList<qint32> keys{addFile(media, folder, folderRowName(), 0)};
        for (int i = 0; i < n; ++i)
            keys << addFile(media, folder, QStringLiteral("f%1.bin").arg(i), size);
        return keys;
    }
    static QString text(const KeptTotal& t) {
        return QStringLiteral("%1 files, %2 folders, %3 bytes")
            .arg(t.Files)
            .arg(t.Folders)
            .arg(t.Bytes);
    }
    // Every medium's kept totals are those of a count of its rows, and the
    // medium's figures are read from them.
    void expectRecount(const std::string& step) {
        // An absent optional means the comparison itself failed, and the assert ends this helper
        // with a fatal failure.
        KeptTotals totals(db());
        const std::optional<QList<KeptTotals::Difference>> found = totals.differences();
        ASSERT_TRUE(found) << step;
        // Each difference becomes its own failure naming the medium and both totals, with
        // "nothing" when the medium has no kept row.
        for (const KeptTotals::Difference& d : *found)
            ADD_FAILURE() << step << ": medium " << d.IDMedia << " kept "
                          << (d.kept ? text(*d.kept).toStdString() : "nothing") << ", counted "
                          << text(d.counted).toStdString();
        // The figures readers see must match the count too: file and folder counts directly, and
        // FilesSize in units of 1,024,000 bytes, so 2,048,000 counted bytes must read as 2.0.
        const std::optional<QMap<qint32, KeptTotal>> counted = totals.recount();
        ASSERT_TRUE(counted);
        qint64 bytes = 0;
        for (auto it = counted->constBegin(); it != counted->constEnd(); ++it) {
            bytes += it.value().Bytes;
            const MediaStatistics s =
                main().get_Media(QString(), QString(), it.key(), true).Statistics;
            EXPECT_EQ(s.NumberOfFiles, it.value().Files) << step;
            EXPECT_EQ(s.NumberOfDirectories, it.value().Folders) << step;
            EXPECT_DOUBLE_EQ(s.FilesSize, it.value().Bytes / 1024000.0) << step;
        }
        // The catalogue's total is compared, as formatted text, with the formatted sum of every
        // medium's counted bytes.
        EXPECT_EQ(main().get_QuorvaneTotalCapacity().Formatted,
                  main().FormatSize(static_cast<double>(bytes), false).Formatted)
            << step;
    }

    qint32 disc = 0;
    qint32 other = 0;
};

TEST_P(KeptTotalsTest, EqualARecountAfterEachKindOfWrite) {
    // Filled by the first steps and indexed by later ones, so the order of the steps matters:
    // moving or removing an early step changes which rows the later steps touch.
    QList<qint32> a, b, c;
    MediumChangeStore changes(db());
    const struct {
        const char* step;
        std::function<void()> write;
    } steps[] = {
        {"appended in a batch",
         [&] {
             BatchScope batch(db());
             a = addFolder(disc, "/a/", 40, 1000);
             // Three files of 5e9 bytes, each past 2^32 (about 4.29e9), so a total held in 32 bits
             // would wrap.
             b = addFolder(disc, "/a/b/", 3, 5e9); // sizes beyond 32 bits
             batch.commit();
         }},
        {"appended one by one", [&] { c = addFolder(other, "/c/", 2, 7); }},
        {"a batch rolled back",
         [&] {
             // Without a commit the scope's end rolls back, and the totals must lose the rows
             // written here on both media.
             BatchScope batch(db());
             addFolder(disc, "/gone/", 5, 9);
             addFile(other, "/c/", "late.txt", 11);
         }},
        {"a nested batch rolled back inside one committed",
         [&] {
             BatchScope batch(db());
             addFile(disc, "/a/", "kept.bin", 4);
             {
                 // The inner scope ends without a commit inside an outer one that commits;
                 // whatever rows are left, the totals must still equal their count.
                 BatchScope inner(db());
                 addFolder(disc, "/inner/", 2, 9);
                 addFile(disc, "/a/", "undone.bin", 8);
             }
             addFile(disc, "/a/b/", "kept too.bin", 2);
             batch.commit();
         }},
        {"appended, deleted and appended again in one batch",
         [&] {
             BatchScope batch(db());
             addFolder(disc, "/again/", 3, 5);
             // The totals must take off rows that the same uncommitted batch appended.
             main().delete_FolderFiles(disc, "/again/");
             addFolder(disc, "/again/", 1, 6);
             addFolder(disc, "/once/", 2, 1);
             main().delete_FolderFiles(disc, "/once/");
             batch.commit();
         }},
        {"folders met again in one batch, one with older rows, names a list must escape",
         [&] {
             // Appended as a scan does, without reading a key back between
             // rows: their totals are added together at the commit.
             const auto append = [&](const QString& folder, const QString& name, double size) {
                 // set_Files writes f and gives it a key; a key above 0 shows that the row was
                 // taken.
                 FileQuorvane f = makeFile(disc, folder, name, size);
                 main().set_Files(f);
                 EXPECT_GT(f.id, 0) << name.toStdString();
             };
             // This folder name holds characters that a list must escape; it is met twice with
             // "/r1/" between, "/r1/" is met again after it, and "/a/" already has rows from the
             // first step.
             const QString odd = QString::fromUtf8("/q\"uo\\te\x01 \xC3\xA9 \xF0\x9F\x98\x80/");
             BatchScope batch(db());
             append("/r1/", folderRowName(), 0);
             append("/r1/", "one.bin", 1);
             append(odd, "x.bin", 2);
             append("/r1/", "late.bin", 3);
             append("/a/", "aaa sorts first.bin", 4);
             append(odd, "y.bin", 5);
             append("/r2/", "two.bin", 6);
             batch.commit();
         }},
        {"a row refused in a batch",
         [&] {
             BatchScope batch(db());
             addFile(disc, "/a/", "before.bin", 3);
             // Medium 987654 is never created, so the row is refused and addFile gives 0; the rows
             // before and after it in the same batch must still be kept.
             EXPECT_EQ(addFile(987654, "/nowhere/", "refused.bin", 1000), 0);
             addFile(disc, "/refused/", "after.bin", 5);
             batch.commit();
         }},
        {"renamed",
         [&] {
             FileQuorvane f = main().get_File(a[1]);
             f.Name = QStringLiteral("renamed.bin");
             main().rename_Files(f);
         }},
        {"moved to a new folder", [&] { ASSERT_TRUE(changes.moveFile(a[2], "/new/")); }},
        {"moved into a folder that has rows",
         [&] { ASSERT_TRUE(changes.moveFile(a[3], "/a/b/")); }},
        {"the last row of a folder moved away",
         [&] { ASSERT_TRUE(changes.moveFile(a[2], "/a/")); }},
        {"a new size",
         [&] {
             FileQuorvane f = main().get_File(a[4]);
             f.Size = 123456;
             // f3.bin's 1000 bytes become 123456, so the kept bytes must grow by 122456.
             ASSERT_TRUE(changes.rewriteFile(a[4], f));
         }},
        {"moved to another medium",
         [&] {
             // A raw UPDATE bypasses the library, so only what the database itself does on a write
             // can move b[1]'s 5e9 bytes from disc's total to other's.
             exec(QStringLiteral("UPDATE Files SET IDMedia = %1 WHERE IDFile = %2")
                      .arg(other)
                      .arg(b[1]));
         }},
        {"one file deleted", [&] { main().delete_Files(a[5]); }},
        {"one file deleted by name", [&] { main().delete_File(disc, "/a/", "f6.bin"); }},
        {"a folder's files deleted", [&] { main().delete_FolderFiles(disc, "/a/b/"); }},
        {"every row of a medium deleted", [&] { ASSERT_TRUE(main().delete_AllFiles(other)); }},
        {"appended again", [&] { addFolder(other, "/d/", 4, 3); }},
        {"a medium deleted", [&] { main().delete_Media(other); }},
    };
    for (const auto& s : steps) {
        s.write();
        // An ASSERT inside a lambda returns only from the lambda, so the fatal failure is checked
        // here to stop before later steps build on a broken state.
        ASSERT_FALSE(HasFatalFailure()) << s.step;
        expectRecount(s.step);
    }
    // Disc still holds rows at the end, so the last recounts compared totals that are not empty.
    EXPECT_GT(main().get_Media(QString(), QString(), disc, true).Statistics.NumberOfFiles, 30);
    // Deleting the medium must also remove its kept row.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM MediaTotals WHERE IDMedia = %1").arg(other)),
        0);
}

// A reader in the writer's own transaction sees totals that match the rows
// appended so far, as a reader after the commit does.
TEST_P(KeptTotalsTest, ReadsInsideTheBatchSeeTheRowsAppendedSoFar) {
    // Every append and read below runs in this one uncommitted transaction.
    BatchScope batch(db());
    addFolder(disc, "/a/", 3, 100);
    expectRecount("inside the batch");
    addFolder(disc, "/a/", 1, 1);
    addFolder(disc, "/b/", 1, 1);
    // Eight rows: /a/'s folder row and 3 files, a second /a/ folder row and 1 file, and /b/'s
    // folder row and 1 file; 300 + 1 + 1 = 302 bytes; two folders, since /a/ counts once.
    EXPECT_EQ(KeptTotals(db()).ofMedium(disc), (KeptTotal{8, 2, 302})); // folder rows count
    ASSERT_TRUE(batch.commit());
    expectRecount("after the commit");
}

TEST_P(KeptTotalsTest, TheCheckFindsAWrongTotalAndRepairsIt) {
    addFolder(disc, "/a/", 3, 100);
    addFolder(other, "/o/", 2, 10);
    // The server's changes are folded into the totals with the index.
    if (isPostgres()) {
        EXPECT_GT(scalar(QStringLiteral("SELECT count(*) FROM MediaTotalsChanges")), 0);
    }
    ASSERT_TRUE(main().refresh_SearchIndex());
    // After the refresh, PostgreSQL has no pending change left and SQLite has no kept row with a
    // negative file count.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM %1")
                         .arg(isPostgres() ? "MediaTotalsChanges" : "MediaTotals WHERE Files < 0")),
              0);
    expectRecount("after the fold");
    // Breaks disc's kept row by hand: 4 rows become 9 files, and 300 bytes become 1.
    exec(QStringLiteral("UPDATE MediaTotals SET Files = Files + 5, Bytes = 1 WHERE IDMedia = %1")
             .arg(disc));
    // What is kept is what the figures show, until the repair.
    EXPECT_EQ(main().get_Media(QString(), QString(), disc, true).Statistics.NumberOfFiles, 4 + 5);

    const QList<CatalogueCheckResult> found = CatalogueCheck(db()).run();
    EXPECT_FALSE(CatalogueCheck::sound(found));
    ASSERT_FALSE(found.isEmpty());
    // The kept-totals check is the last result of a run.
    const CatalogueCheckResult& kept = found.last();
    EXPECT_EQ(kept.name, QStringLiteral("kept totals"));
    EXPECT_EQ(kept.status, CatalogueCheckResult::Status::Failed);
    EXPECT_TRUE(kept.detail.contains(QStringLiteral("medium %1: kept 9 files, 1 folders, 1 bytes, "
                                                    "counted 4 files, 1 folders, 300 bytes")
                                         .arg(disc)))
        << kept.detail.toStdString();

    // With true the check repairs what it finds, and the run is sound again.
    const QList<CatalogueCheckResult> repaired = CatalogueCheck(db(), true).run();
    EXPECT_TRUE(CatalogueCheck::sound(repaired));
    EXPECT_EQ(repaired.last().status, CatalogueCheckResult::Status::Ok);
    EXPECT_TRUE(repaired.last().detail.startsWith(QStringLiteral("repaired 1 media")));
    expectRecount("after the repair");
    // A fresh plain check has nothing left to report.
    EXPECT_EQ(CatalogueCheck(db()).run().last().detail, QString());
}

TEST_P(KeptTotalsTest, AMediumWithoutAKeptRowIsCountedAndReported) {
    addFolder(disc, "/a/", 2, 50);
    exec(QStringLiteral("DELETE FROM MediaTotals WHERE IDMedia = %1").arg(disc));
    // With no kept row, the figures still give 3, the folder row and 2 files, from a count of the
    // rows.
    EXPECT_EQ(main().get_Media(QString(), QString(), disc, true).Statistics.NumberOfFiles, 3);
    const std::optional<QList<KeptTotals::Difference>> found = KeptTotals(db()).differences();
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1);
    EXPECT_FALSE(found->first().kept.has_value());
    // repair creates the missing kept row.
    ASSERT_TRUE(KeptTotals(db()).repair());
    expectRecount("after the repair");
}

TEST_P(KeptTotalsTest, TheUpgradeFillsTheTotalsOfAnOlderCatalogue) {
    // The catalogue as it was before the totals were kept, with rows.
    if (isPostgres()) {
        // Drops the totals tables and the functions that keep them on PostgreSQL, going back to
        // the older layout.
        exec("DROP TABLE MediaTotals, MediaTotalsChanges");
        exec("DROP FUNCTION MediaTotals_FilesAdded, MediaTotals_FilesRemoved, "
             "MediaTotals_FilesChanged, MediaTotals_MediumAdded CASCADE");
        exec("DROP FUNCTION MediaTotals_Fold");
        exec("DROP FUNCTION MediaTotals_Apply");
    } else {
        // On SQLite the totals are kept by these triggers, which are dropped before their table.
        for (const char* t : {"Media_Totals_Insert", "Files_Totals_Insert", "Files_Totals_Delete",
                              "Files_Totals_Resize", "Files_Totals_Move"})
            exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QLatin1String(t)));
        exec("DROP TABLE MediaTotals");
    }
    // Removing these rows makes the upgrade apply both scripts again, as upgraded.applied shows.
    exec("DELETE FROM t3 WHERE t3_3 IN ('upgrade11.sql', 'upgrade13.sql')");
    addFolder(disc, "/a/", 3, 100);
    addFolder(disc, "/a/b/", 1, 5);
    // A medium with no rows must get an all-zero total from the upgrade.
    const qint32 empty = addMedia(QStringLiteral("Empty"));

    const SchemaUpgrade::Outcome upgraded = SchemaUpgrade(db()).run();
    ASSERT_TRUE(upgraded.ok()) << upgraded.error.toStdString();
    const QStringList applied =
        isPostgres() ? QStringList{"upgrade11.sql"} : QStringList{"upgrade11.sql", "upgrade13.sql"};
    EXPECT_EQ(upgraded.applied, applied);
    expectRecount("after the upgrade");
    // /a/ gives a folder row and 3 files of 100, /a/b/ a folder row and 1 file of 5: 6 rows, 2
    // folders, 305 bytes.
    EXPECT_EQ(KeptTotals(db()).ofMedium(disc), (KeptTotal{6, 2, 305}));
    EXPECT_EQ(KeptTotals(db()).ofMedium(empty), KeptTotal{});
    // A write after the upgrade shows that the totals keep being updated, not just filled once.
    addFolder(disc, "/c/", 1, 1);
    expectRecount("written after the upgrade");
}

QUORVANE_ENGINE_TEST_SUITE(KeptTotalsTest);

} // namespace
