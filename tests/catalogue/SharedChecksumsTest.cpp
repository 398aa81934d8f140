// The checksums kept as held by more than one file, on both engines: equal
// to a count of the checksums after every kind of write (checksums written
// one by one and in a batch, a batch rolled back, a checksum replaced, files
// deleted one by one, by folder, by medium, with the medium, several by one
// statement, an update that rewrote a file), and the duplicates by
// content equal to groups made from every checksum at each step; found
// wrong and repaired by the check; filled by the upgrade of an older
// catalogue.

#include "CatalogueFixture.h"

#include "catalogue/CatalogueCheck.h"
#include "catalogue/ChecksumStore.h"
#include "catalogue/DuplicateStore.h"
#include "catalogue/MediumChangeStore.h"
#include "catalogue/SharedChecksums.h"
#include "engine/BatchScope.h"
#include "engine/Database.h"
#include "engine/RowValues.h"
#include "engine/SchemaUpgrade.h"

#include <gtest/gtest.h>

#include <QMap>

#include <functional>

using namespace QuorvaneSDK;

namespace {

const QString kCounted =
    QStringLiteral("SELECT Checksum FROM FileChecksums GROUP BY Checksum HAVING Count(*) > 1");

class SharedChecksumsTest : public QuorvaneTest::CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        disc = addMedia(QStringLiteral("Disc"));
        other = addMedia(QStringLiteral("Other"));
    }

    // A file of `size` bytes with a checksum.
    qint32 add(qint32 media, const QString& folder, const QString& name, const QString& checksum,
               double size = 10) {
        const qint32 id = addFile(media, folder, name, size);
        EXPECT_TRUE(ChecksumStore(db()).setChecksum(id, checksum)) << name.toStdString();
        return id;
    }
    // The rows of a query of one column, sorted.
    QStringList column(const QString& sql) {
        QStringList out;
        EXPECT_TRUE(db().readRows(sql, QStringLiteral("test.shared"), [&](const RowValues& row) {
            out.append(row.text(0));
        })) << sql.toStdString();
        out.sort();
        return out;
    }
    // "checksum: keys" of each group of equal checksums among the non-empty
    // files, made from every checksum.
    QStringList countedGroups() {
        QMap<QString, QStringList> byChecksum;
        db().readRows(QStringLiteral("SELECT c.Checksum, f.IDFile FROM FileChecksums c JOIN "
                                     "Files f ON f.IDFile = c.IDFile WHERE f.FileSize > 0 "
                                     "ORDER BY f.IDFile"),
                      QStringLiteral("test.shared"), [&](const RowValues& row) {
                          byChecksum[row.text(0)].append(QString::number(row.integer(1)));
                      });
        QStringList out;
        for (auto it = byChecksum.begin(); it != byChecksum.end(); ++it)
            if (it.value().size() > 1)
                out.append(it.key() + ": " + it.value().join(','));
        return out;
    }
    QStringList contentGroups() {
        DuplicateFilter content;
        content.ByName = false;
        const std::optional<QList<DuplicateGroup>> groups =
            DuplicateStore(db()).duplicates(content);
        EXPECT_TRUE(groups.has_value());
        QStringList out;
        for (const DuplicateGroup& g : groups.value_or(QList<DuplicateGroup>{})) {
            QList<qint32> keys;
            for (const CopyRow& r : g.Copies)
                keys.append(r.IDFile);
            std::sort(keys.begin(), keys.end());
            QStringList ids;
            for (qint32 k : keys)
                ids.append(QString::number(k));
            out.append(g.Copies.first().Checksum + ": " + ids.join(','));
        }
        out.sort();
        return out;
    }
    // On the server the changes not folded yet name every checksum the
    // kept set lacks; after a fold (the check folds first) the kept set is
    // the count. The groups by content are those of every checksum.
    void expectCounted(const std::string& step) {
        const QStringList counted = column(kCounted);
        if (isPostgres()) {
            const QStringList candidates = column(SharedChecksums::candidates(true));
            for (const QString& c : counted)
                EXPECT_TRUE(candidates.contains(c)) << step << ": " << c.toStdString();
        }
        const std::optional<SharedChecksums::Difference> d = SharedChecksums(db()).difference();
        ASSERT_TRUE(d.has_value()) << step;
        EXPECT_EQ(d->missing, 0) << step;
        EXPECT_EQ(d->extra, 0) << step;
        if (isPostgres()) {
            EXPECT_EQ(scalar("SELECT count(*) FROM SharedChecksumsChanges"), 0) << step;
        }
        EXPECT_EQ(column("SELECT Checksum FROM SharedChecksums"), counted) << step;
        EXPECT_EQ(contentGroups(), countedGroups()) << step;
    }

    qint32 disc = 0;
    qint32 other = 0;
};

TEST_P(SharedChecksumsTest, EqualACountAfterEachKindOfWrite) {
    QMap<QString, qint32> id;
    MediumChangeStore changes(db());
    ChecksumStore sums(db());
    const struct {
        const char* step;
        std::function<void()> write;
    } steps[] = {
        {"written one by one",
         [&] {
             id["a1"] = add(disc, "/a/", "a1", "s1");
             id["a2"] = add(disc, "/a/", "a2", "s2");
             id["a3"] = add(disc, "/b/", "a3", "s3");
             id["b1"] = add(other, "/", "b1", "s1");
             id["b2"] = add(other, "/", "b2", "s3");
             id["b3"] = add(other, "/x/", "b3", "s3");
             // Empty files share a checksum, and are never copies.
             id["e1"] = add(disc, "/", "e1", "empty", 0);
             id["e2"] = add(other, "/", "e2", "empty", 0);
         }},
        {"written in a batch, two of them alike",
         [&] {
             BatchScope batch(db());
             id["a4"] = add(disc, "/b/", "a4", "s4");
             id["b4"] = add(other, "/b/", "b4", "s4");
             id["b5"] = add(other, "/b/", "b5", "s2");
             id["a5"] = add(disc, "/c/", "a5", "s5");
             ASSERT_TRUE(batch.commit());
         }},
        {"a batch rolled back",
         [&] {
             BatchScope batch(db());
             add(other, "/gone/", "g1", "s5");
             ASSERT_TRUE(sums.setChecksum(id["a1"], "s5"));
         }},
        {"a checksum replaced, its old one then held once",
         [&] { ASSERT_TRUE(sums.setChecksum(id["b1"], "s5")); }},
        {"a checksum replaced by the same", [&] { ASSERT_TRUE(sums.setChecksum(id["b1"], "s5")); }},
        {"two checksums replaced in one statement",
         [&] {
             exec(QStringLiteral("UPDATE FileChecksums SET Checksum = 's1' WHERE IDFile IN (%1, "
                                 "%2)")
                      .arg(id["a5"])
                      .arg(id["b4"]));
         }},
        {"one file deleted", [&] { main().delete_Files(id["b5"]); }},
        {"a file rewritten by an update",
         [&] {
             FileQuorvane f = main().get_File(id["a5"]);
             f.Size = 11;
             ASSERT_TRUE(changes.rewriteFile(id["a5"], f));
         }},
        {"a folder's files deleted", [&] { main().delete_FolderFiles(disc, "/a/"); }},
        {"files deleted by one statement",
         [&] {
             add(disc, "/n/", "n1", "s3");
             add(other, "/n/", "n2", "s6");
             add(disc, "/n/", "n3", "s6");
             exec(QStringLiteral("UPDATE Files SET FileName = '' WHERE FolderName = '/n/'"));
             exec(QStringLiteral("DELETE FROM Files WHERE FileName = ''"));
         }},
        {"every file of a medium deleted", [&] { ASSERT_TRUE(main().delete_AllFiles(other)); }},
        {"written again",
         [&] {
             add(other, "/y/", "c1", "s3");
             add(other, "/y/", "c2", "s7");
             add(disc, "/y/", "c3", "s7");
             add(disc, "/y/", "c4", "s7");
         }},
        {"a medium deleted", [&] { main().delete_Media(other); }},
    };
    for (const auto& s : steps) {
        s.write();
        ASSERT_FALSE(HasFatalFailure()) << s.step;
        expectCounted(s.step);
    }
    // Something was left to find: the disc's two copies of s7.
    EXPECT_EQ(column("SELECT Checksum FROM SharedChecksums"), QStringList{"s7"});
}

TEST_P(SharedChecksumsTest, TheCheckFindsAWrongSetAndRepairsIt) {
    add(disc, "/", "a", "s1");
    add(other, "/", "b", "s1");
    add(disc, "/", "c", "s2");
    add(other, "/", "d", "s3");
    ASSERT_TRUE(SharedChecksums(db()).fold());
    // One held twice gone from the set, one held once and one held by no
    // file in it.
    exec("DELETE FROM SharedChecksums");
    exec("INSERT INTO SharedChecksums (Checksum) VALUES ('s2')");
    exec("INSERT INTO SharedChecksums (Checksum) VALUES ('nobody')");

    const QList<CatalogueCheckResult> found = CatalogueCheck(db()).run();
    EXPECT_FALSE(CatalogueCheck::sound(found));
    const auto shared = std::find_if(found.begin(), found.end(), [](const CatalogueCheckResult& r) {
        return r.name == QStringLiteral("shared checksums");
    });
    ASSERT_NE(shared, found.end());
    EXPECT_EQ(shared->status, CatalogueCheckResult::Status::Failed);
    EXPECT_EQ(shared->detail, QStringLiteral("the kept set differs from a count of the checksums "
                                             "(1 held more than once missing, 2 held once kept); "
                                             "db check --repair counts them again"));

    const QList<CatalogueCheckResult> repaired = CatalogueCheck(db(), true).run();
    EXPECT_TRUE(CatalogueCheck::sound(repaired));
    for (const CatalogueCheckResult& r : repaired)
        if (r.name == QStringLiteral("shared checksums")) {
            EXPECT_EQ(r.detail, QStringLiteral("repaired (1 held more than once missing, 2 held "
                                               "once kept)"));
        }
    expectCounted("after the repair");
    for (const CatalogueCheckResult& r : CatalogueCheck(db()).run())
        EXPECT_NE(r.status, CatalogueCheckResult::Status::Failed) << r.name.toStdString();
}

TEST_P(SharedChecksumsTest, TheUpgradeFillsTheSetOfAnOlderCatalogue) {
    // The catalogue as it was before the set was kept, with checksums.
    if (isPostgres()) {
        exec("DROP TABLE SharedChecksums, SharedChecksumsChanges");
        exec("DROP FUNCTION SharedChecksums_Added, SharedChecksums_Changed, "
             "SharedChecksums_Removed, SharedChecksums_FilesRemoved CASCADE");
        exec("DROP FUNCTION SharedChecksums_Fold");
    } else {
        for (const char* t : {"FileChecksums_Shared_Insert", "FileChecksums_Shared_Delete",
                              "FileChecksums_Shared_Update"})
            exec(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(t)));
        exec("DROP TABLE SharedChecksums");
    }
    exec("DELETE FROM t3 WHERE t3_3 = 'upgrade14.sql'");
    add(disc, "/", "a", "s1");
    add(other, "/", "b", "s1");
    add(disc, "/", "c", "s2");
    add(disc, "/", "d", "s1");

    const SchemaUpgrade::Outcome upgraded = SchemaUpgrade(db()).run();
    ASSERT_TRUE(upgraded.ok()) << upgraded.error.toStdString();
    EXPECT_EQ(upgraded.applied, QStringList{"upgrade14.sql"});
    expectCounted("after the upgrade");
    EXPECT_EQ(column("SELECT Checksum FROM SharedChecksums"), QStringList{"s1"});
    add(other, "/", "e", "s2");
    expectCounted("written after the upgrade");
}

QUORVANE_ENGINE_TEST_SUITE(SharedChecksumsTest);

} // namespace
