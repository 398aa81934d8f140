// The files of one folder as a folder view lists them: row for row and
// field for field what a search of that exact folder gives, with the
// medium the caller passed (its statistics are not counted again).

#include "CatalogueFixture.h"

#include "catalogue/FolderRow.h"

using namespace QuorvaneSDK;
using namespace QuorvaneTest;

namespace {

class FolderFilesTest : public CatalogueTest {
protected:
    // The search of one exact folder of a medium, as the folder view ran it.
    QList<FileQuorvane> searched(qint32 mediaId, const QString& folder) {
        SearchCriteria criteria;
        criteria.Media = main().get_Media(QString(), QString(), mediaId, false);
        criteria.FolderName = folder;
        criteria.Date.IgnoreThis = true;
        criteria.Size.IgnoreThis = true;
        return main().search(criteria);
    }
};

TEST_P(FolderFilesTest, GivesWhatASearchOfTheFolderGives) {
    const qint32 disc = addMedia(QStringLiteral("Disc"));
    const qint32 other = addMedia(QStringLiteral("Other"));
    const QString folder = QStringLiteral("/it's here/");
    addFile(disc, folder, folderRowName());
    addFile(disc, folder, QStringLiteral("b.txt"), 7);
    addFile(disc, folder, QStringLiteral("B.txt"), 6000000000.0); // binary order: B before b
    addFile(disc, folder, QStringLiteral("Ünïcödé ✓.JPG"), 1);
    FileQuorvane odd = makeFile(disc, folder, QStringLiteral("no type"), 3);
    odd.Description.clear(); // read back as "**no type**"
    odd.OptionalDescription = QStringLiteral("line one\nline 'two'");
    odd.Properties = QStringLiteral("RH");
    odd.Flag = -2;
    odd.DateCreated = Date::fromParts(1601, 1, 1); // stored as 1900-01-01
    main().set_Files(odd);
    addFile(disc, folder, QStringLiteral("b.txt"), 8); // a second one: by key
    addFile(disc, QStringLiteral("/it's here/below/"), QStringLiteral("deeper.txt"));
    addFile(disc, QStringLiteral("/"), QStringLiteral("root.txt"));
    addFile(other, folder, QStringLiteral("elsewhere.txt"));

    Media given = main().get_Media(QString(), QString(), disc, false);
    const QList<FileQuorvane> listed = main().get_FolderFiles(given, folder);
    QList<FileQuorvane> expected = searched(disc, folder);
    ASSERT_EQ(listed.size(), 5);
    ASSERT_EQ(expected.size(), listed.size());
    for (qsizetype i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        // The search's records carry the medium with its statistics.
        expected[i].Media.Statistics = MediaStatistics{};
        EXPECT_EQ(listed[i], expected[i]) << listed[i].Name.toStdString();
    }
    EXPECT_EQ(listed[0].Name, QStringLiteral("B.txt"));
    EXPECT_EQ(listed[1].Size, 7);
    EXPECT_EQ(listed[2].Size, 8);
    EXPECT_EQ(listed[3].Description, QStringLiteral("**no type**"));
    EXPECT_EQ(listed[4].Extension, QStringLiteral("jpg"));
}

TEST_P(FolderFilesTest, CarriesTheMediumAsGivenWithoutReadingIt) {
    const qint32 disc = addMedia(QStringLiteral("Disc"));
    addFile(disc, QStringLiteral("/"), QStringLiteral("a.txt"));
    Media given;
    given.id = disc;
    given.Label = QStringLiteral("As the caller knows it");
    const QList<FileQuorvane> listed = main().get_FolderFiles(given, QStringLiteral("/"));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].Media, given);
    EXPECT_EQ(listed[0].Media.Statistics.NumberOfFiles, 0);
}

TEST_P(FolderFilesTest, AnEmptyOrUnknownFolderGivesNoFiles) {
    const qint32 disc = addMedia(QStringLiteral("Disc"));
    addFile(disc, QStringLiteral("/empty/"), folderRowName());
    const Media m = main().get_Media(QString(), QString(), disc, false);
    EXPECT_TRUE(main().get_FolderFiles(m, QStringLiteral("/empty/")).isEmpty());
    EXPECT_TRUE(main().get_FolderFiles(m, QStringLiteral("/nowhere/")).isEmpty());
}

TEST_P(FolderFilesTest, AFailingQueryReachesTheCaller) {
    const qint32 disc = addMedia(QStringLiteral("Disc"));
    const Media m = main().get_Media(QString(), QString(), disc, false);
    dropTable(QStringLiteral("Files"));
    EXPECT_THROW(main().get_FolderFiles(m, QStringLiteral("/")), CatalogueError);
}

QUORVANE_ENGINE_TEST_SUITE(FolderFilesTest);

} // namespace
