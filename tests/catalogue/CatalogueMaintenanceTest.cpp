// Whole-catalogue operations: the preview purges, the counts and the
// catalogue check.

#include "CatalogueFixture.h"

#include "catalogue/CatalogueCheck.h"
#include "catalogue/CatalogueMaintenance.h"
#include "catalogue/FolderRow.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

using namespace QuorvaneSDK;
using namespace QuorvaneTest;

namespace {

// Stores one medium holding a folder row and a.jpg with one archive entry. The file and the entry
// each get a text and an image preview, four in all, across PreviewFile and PreviewFileContained.
class CatalogueMaintenanceTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const qint32 media = addMedia(QStringLiteral("Disc"));
        // A folder row, so the counts test can check it is not counted as a file.
        addFile(media, QStringLiteral("/"), folderRowName());
        file = addFile(media, QStringLiteral("/"), QStringLiteral("a.jpg"));
        entry = addEntry(file, QStringLiteral("inner.txt"));
        // One text and one image preview for the file and for the entry.
        for (const Targets target : {Targets::File, Targets::FileContained}) {
            // The file's previews go to IDFile and the entry's to IDFileContained.
            const qint32 id = target == Targets::File ? file : entry;
            ItemPreview text;
            text.Post.Preview = Preview::Text;
            (target == Targets::File ? text.Post.IDFile : text.Post.IDFileContained) = id;
            text.Post.TextToParse = QStringLiteral("some words");
            main().handle_Preview(text);
            ItemPreview image;
            image.Post.Preview = Preview::Image;
            (target == Targets::File ? image.Post.IDFile : image.Post.IDFileContained) = id;
            image.Post.ImageFileName = picture();
            main().handle_Preview(image);
        }
        // Confirms all four previews were stored before any test relies on them.
        ASSERT_EQ(previews(Preview::Text), 2);
        ASSERT_EQ(previews(Preview::Image), 2);
    }

    // A 20x10 blue JPEG in the fixture's temporary folder. Each call overwrites the same p.jpg.
    QString picture() {
        QImage image(QSize(20, 10), QImage::Format_RGB888);
        image.fill(Qt::blue);
        const QString path = folder.filePath(QStringLiteral("p.jpg"));
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }
    // Counts one preview type across both tables, using the enum's integer value for Type.
    qint64 previews(Preview type) {
        const int t = static_cast<int>(type);
        return scalar(QStringLiteral("SELECT count(*) FROM PreviewFile WHERE Type = %1").arg(t)) +
               scalar(QStringLiteral("SELECT count(*) FROM PreviewFileContained WHERE Type = %1")
                          .arg(t));
    }
    qint64 allPreviews() {
        return scalar(QStringLiteral("SELECT count(*) FROM PreviewFile")) +
               scalar(QStringLiteral("SELECT count(*) FROM PreviewFileContained"));
    }

    // Deleted with the fixture, along with the picture.
    QTemporaryDir folder;
    qint32 file = 0;
    qint32 entry = 0;
};

} // namespace

TEST_P(CatalogueMaintenanceTest, PurgingTextsLeavesTheImages) {
    // The return value is the number of previews removed.
    EXPECT_EQ(CatalogueMaintenance(db()).purge_Previews(PreviewPurge::Texts), 2);
    EXPECT_EQ(previews(Preview::Text), 0);
    EXPECT_EQ(previews(Preview::Image), 2);
    // No PreviewFile row may still carry preview text.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM PreviewFile WHERE PreviewText IS NOT "
                                    "NULL")),
              0);
}

TEST_P(CatalogueMaintenanceTest, PurgingImagesLeavesTheTexts) {
    EXPECT_EQ(CatalogueMaintenance(db()).purge_Previews(PreviewPurge::Images), 2);
    EXPECT_EQ(previews(Preview::Image), 0);
    EXPECT_EQ(previews(Preview::Text), 2);
    // No entry preview may still carry image bytes.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM PreviewFileContained WHERE "
                                    "PreviewBinary IS NOT NULL")),
              0);
}

TEST_P(CatalogueMaintenanceTest, PurgingAnyLeavesNoPreviewAndNothingElseGoes) {
    EXPECT_EQ(CatalogueMaintenance(db()).purge_Previews(PreviewPurge::Any), 4);
    EXPECT_EQ(allPreviews(), 0);
    // The file and entry rows outlive the purge of all their previews.
    EXPECT_EQ(main().get_File(file).id, file);
    EXPECT_EQ(main().get_FileCompressed(entry).id, entry);
}

TEST_P(CatalogueMaintenanceTest, AFailedPurgeRemovesNothing) {
    // With the second table gone, the purge must fail as a whole. PreviewFile keeps both its rows,
    // so no partial removal is kept.
    dropTable(QStringLiteral("PreviewFileContained"));
    EXPECT_FALSE(CatalogueMaintenance(db()).purge_Previews(PreviewPurge::Any).has_value());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM PreviewFile")), 2);
}

TEST_P(CatalogueMaintenanceTest, CountsLeaveFolderRowsOut) {
    const std::optional<CatalogueCounts> counts = CatalogueMaintenance(db()).get_CatalogueCounts();
    ASSERT_TRUE(counts.has_value());
    EXPECT_EQ(counts->media, 1);
    // The folder row is excluded, leaving only a.jpg.
    EXPECT_EQ(counts->files, 1);
    EXPECT_EQ(counts->containedFiles, 1);
}

TEST_P(CatalogueMaintenanceTest, ACatalogueIsSetUpWhileItsMediaTableCanBeRead) {
    EXPECT_TRUE(CatalogueMaintenance(db()).isSetUp());
    // Once Media is dropped, the catalogue no longer counts as set up.
    dropTable(QStringLiteral("Media"));
    EXPECT_FALSE(CatalogueMaintenance(db()).isSetUp());
}

TEST_P(CatalogueMaintenanceTest, AnUpToDateCatalogueIsSound) {
    const QList<CatalogueCheckResult> results = CatalogueCheck(db()).run();
    ASSERT_FALSE(results.isEmpty());
    // Any failure names the check and its detail.
    for (const CatalogueCheckResult& r : results)
        EXPECT_NE(r.status, CatalogueCheckResult::Status::Failed)
            << r.name.toStdString() << ": " << r.detail.toStdString();
    EXPECT_TRUE(CatalogueCheck::sound(results));
}

TEST_P(CatalogueMaintenanceTest, AMissingTableFailsItsCheckAndSkipsItsOrphanChecks) {
    // The dropped table's own check must fail. The orphan check on its IDFileContained column must
    // be skipped with status text "SKIPPED", and the overall result must not be sound.
    dropTable(QStringLiteral("Mp3TagsFileContained"));
    const QList<CatalogueCheckResult> results = CatalogueCheck(db()).run();
    EXPECT_FALSE(CatalogueCheck::sound(results));
    bool tableFailed = false, orphansSkipped = false;
    for (const CatalogueCheckResult& r : results) {
        if (r.name == QStringLiteral("table Mp3TagsFileContained"))
            tableFailed = r.status == CatalogueCheckResult::Status::Failed;
        if (r.name == QStringLiteral("orphans Mp3TagsFileContained.IDFileContained"))
            orphansSkipped = r.status == CatalogueCheckResult::Status::Skipped &&
                             r.statusText() == QStringLiteral("SKIPPED");
    }
    EXPECT_TRUE(tableFailed);
    EXPECT_TRUE(orphansSkipped);
}

QUORVANE_ENGINE_TEST_SUITE(CatalogueMaintenanceTest);
