// The operations the browser and the command line use on one medium: its
// label and group changed by key, the folder list of its tree, and the
// removal of all its rows before a clean rescan.

#include "CatalogueFixture.h"

#include "catalogue/FolderRow.h"

using namespace QuorvaneSDK;
using namespace QuorvaneTest;

namespace {

class MediaFoldersTest : public CatalogueTest {
protected:
    // Counts a medium's rows straight from Files, folder rows included.
    qint64 filesOf(qint32 media) {
        return scalar(QStringLiteral("SELECT count(*) FROM Files WHERE IDMedia = %1").arg(media));
    }
};

} // namespace

TEST_P(MediaFoldersTest, RenamingByKeyChangesOnlyThatMedium) {
    const qint32 a = addMedia(QStringLiteral("Old"), QStringLiteral("S-A"));
    const qint32 b = addMedia(QStringLiteral("Other"), QStringLiteral("S-B"));
    ASSERT_NE(a, b);
    // The spaces around the label and the tab inside it are removed, so "  New\tlabel " reads back
    // as "Newlabel".
    ASSERT_TRUE(main().rename_Media(a, QStringLiteral("  New\tlabel ")));
    EXPECT_EQ(main().get_Media(QString(), QString(), a, false).Label, QStringLiteral("Newlabel"));
    EXPECT_EQ(main().get_Media(QString(), QString(), b, false).Label, QStringLiteral("Other"));
    // A rename adds no medium row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Media")), 2);
    // A group holding an apostrophe is stored and read back as given.
    ASSERT_TRUE(main().set_MediaGroup(b, QStringLiteral("Music's")));
    EXPECT_EQ(main().get_Media(QString(), QString(), b, false).Group, QStringLiteral("Music's"));
}

TEST_P(MediaFoldersTest, AFailedRenameSaysSo) {
    const qint32 a = addMedia(QStringLiteral("Disc"));
    dropTable(QStringLiteral("Media"));
    // With the Media table gone, rename_Media reports failure by returning false rather than
    // throwing.
    EXPECT_FALSE(main().rename_Media(a, QStringLiteral("New")));
}

TEST_P(MediaFoldersTest, TheFolderListHasEveryFolderAfterTheLabelInBinaryOrder) {
    const QString label = QStringLiteral("Bob's disc");
    const qint32 media = addMedia(label);
    const qint32 other = addMedia(QStringLiteral("Other"));
    // Folder rows, as a scan writes them; "/b/" holds only a sub-folder.
    for (const QString& folder :
         {QStringLiteral("/"), QStringLiteral("/b/"), QStringLiteral("/b/c/"),
          QStringLiteral("/a/"), QStringLiteral("/B/")})
        addFile(media, folder, folderRowName());
    addFile(media, QStringLiteral("/a/"), QStringLiteral("x.txt"));
    addFile(media, QStringLiteral("/b/c/"), QStringLiteral("y.txt"));
    // Other's folder must not appear in this medium's list.
    addFile(other, QStringLiteral("/elsewhere/"), folderRowName());
    const Media m = main().get_Media(QString(), QString(), media, false);
    // Each folder is prefixed with the label and sorted in binary order, so "/B/" comes before
    // "/a/".
    EXPECT_EQ(main().get_MediaFolders(m),
              QStringList({label + QStringLiteral("/"), label + QStringLiteral("/B/"),
                           label + QStringLiteral("/a/"), label + QStringLiteral("/b/"),
                           label + QStringLiteral("/b/c/")}));
}

TEST_P(MediaFoldersTest, TheFolderListOfAFailedQueryThrows) {
    const qint32 media = addMedia(QStringLiteral("Disc"));
    const Media m = main().get_Media(QString(), QString(), media, false);
    dropTable(QStringLiteral("Files"));
    // Unlike a failed rename, a failed folder list throws CatalogueError.
    EXPECT_THROW(main().get_MediaFolders(m), CatalogueError);
}

TEST_P(MediaFoldersTest, DeletingAllFilesOfAMediumLeavesTheOthers) {
    const qint32 a = addMedia(QStringLiteral("A"));
    const qint32 b = addMedia(QStringLiteral("B"));
    addFile(a, QStringLiteral("/"), folderRowName());
    const qint32 archive = addFile(a, QStringLiteral("/"), QStringLiteral("x.zip"));
    // An entry inside x.zip, which deleting a's rows must remove too.
    addEntry(archive, QStringLiteral("inside.txt"));
    addFile(b, QStringLiteral("/"), QStringLiteral("kept.txt"));
    ASSERT_TRUE(main().delete_AllFiles(a));
    EXPECT_EQ(filesOf(a), 0);
    EXPECT_EQ(filesOf(b), 1);
    // Only a's archive had an entry, so none may be left.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM FilesContained")), 0);
    // The medium itself stays after its rows are gone.
    EXPECT_EQ(main().get_Media(QString(), QString(), a, false).id, a);
}

QUORVANE_ENGINE_TEST_SUITE(MediaFoldersTest);
