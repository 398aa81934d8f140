// The listing of a medium's files (name, folder, size) that the printed
// catalogue reads: no folder rows, no other medium, the order of a search.

#include "CatalogueFixture.h"

#include "catalogue/FolderRow.h"

using namespace QuorvaneSDK;
using namespace QuorvaneTest;

namespace {

class MediaFileLinesTest : public CatalogueTest {};

// Joins each line's folder and name, so "/a/" and "y.txt" give "/a/y.txt", letting content and
// order be compared as one list.
QStringList places(const QList<FileLine>& lines) {
    QStringList out;
    for (const FileLine& l : lines)
        out << l.FolderName + l.Name;
    return out;
}

TEST_P(MediaFileLinesTest, ListsTheMediumsFilesByFolderThenName) {
    const qint32 disc = addMedia(QStringLiteral("Disc"));
    const qint32 other = addMedia(QStringLiteral("Other"));
    addFile(disc, QStringLiteral("/"), folderRowName());
    addFile(disc, QStringLiteral("/b/"), folderRowName());
    addFile(disc, QStringLiteral("/b/"), QStringLiteral("z.txt"), 7);
    addFile(disc, QStringLiteral("/a/"), QStringLiteral("y.txt"), 6000000000.0);
    addFile(disc, QStringLiteral("/"), QStringLiteral("x.txt"), 0);
    addFile(disc, QStringLiteral("/a/"), QStringLiteral("B.txt"), 1);
    addFile(other, QStringLiteral("/"), QStringLiteral("elsewhere.txt"), 3);

    // Disc's folder rows and other's file are left out, leaving four lines sorted by folder, then
    // name.
    const QList<FileLine> lines = main().get_MediaFileLines(disc);
    EXPECT_EQ(places(lines), (QStringList{QStringLiteral("/x.txt"), QStringLiteral("/a/B.txt"),
                                          QStringLiteral("/a/y.txt"), QStringLiteral("/b/z.txt")}));
    ASSERT_EQ(lines.size(), 4);
    // A size of 6e9 bytes, past 32 bits, comes back whole.
    EXPECT_EQ(lines[2].Size, 6000000000.0);
    EXPECT_EQ(lines[3].Size, 7);

    // Row for row what a search of the medium gives.
    SearchCriteria criteria;
    criteria.Media = main().get_Media(QString(), QString(), disc, false);
    criteria.Date.IgnoreThis = true;
    criteria.Size.IgnoreThis = true;
    QStringList searched;
    // The listing must match, row for row, a search over the same medium with the date and size
    // filters off.
    for (const FileQuorvane& f : main().search(criteria))
        searched << f.FolderName + f.Name;
    EXPECT_EQ(places(lines), searched);
}

TEST_P(MediaFileLinesTest, AMediumWithoutFilesGivesNoLines) {
    const qint32 disc = addMedia(QStringLiteral("Empty"));
    addFile(disc, QStringLiteral("/"), folderRowName());
    // A medium with only a folder row, and a key with no medium, both give an empty list rather
    // than an error.
    EXPECT_TRUE(main().get_MediaFileLines(disc).isEmpty());
    EXPECT_TRUE(main().get_MediaFileLines(999).isEmpty());
}

TEST_P(MediaFileLinesTest, AFailingQueryReachesTheCaller) {
    const qint32 disc = addMedia(QStringLiteral("Disc"));
    // With the Files table gone the query fails, and the error is thrown to the caller.
    dropTable(QStringLiteral("Files"));
    EXPECT_THROW(main().get_MediaFileLines(disc), CatalogueError);
}

QUORVANE_ENGINE_TEST_SUITE(MediaFileLinesTest);

} // namespace
