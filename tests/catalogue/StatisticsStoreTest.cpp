// The statistics' figures against the catalogue's own rows, on both engines:
// kinds of file, largest files and folders, totals by medium and group,
// growth, and the space map's tree.

#include "CatalogueFixture.h"

#include "catalogue/FolderRow.h"
#include "catalogue/StatisticsStore.h"

using namespace QuorvaneSDK;
using namespace QuorvaneTest;

namespace {

// The shared catalogue: Disc in group Home, Stick with no group, and Blank in Home with no files.
// Every test reads the figures of these rows.
class StatisticsStoreTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // Returns before adding rows if the base fixture skipped this engine or failed, since
        // there is no usable database then.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Disc: /photos/ (two images), /photos/2020/ (one image), /music/
        // (an MP3, a FLAC), /setup.exe, /notes (no extension), an empty /empty/.
        disc = addMedia(QStringLiteral("Disc"), QString(), QStringLiteral("Home"));
        // Folder rows. The figures below count them as folders, never as files.
        for (const char* folder : {"/", "/photos/", "/photos/2020/", "/music/", "/empty/"})
            addFile(disc, QString::fromLatin1(folder), folderRowName());
        // Each file is dated 1 June, 12:00, of the given year. These dates set a medium's Dated
        // (its latest file) and the growth points.
        addDated(disc, "/photos/", "a.JPG", 3000, 2019);
        addDated(disc, "/photos/", "b.png", 1000, 2019);
        addDated(disc, "/photos/2020/", "c.jpeg", 5000, 2020);
        addDated(disc, "/music/", "song.mp3", 7000, 2018);
        addDated(disc, "/music/", "track.flac", 9000, 2018);
        addDated(disc, "/", "setup.exe", 200, 2017);
        addDated(disc, "/", "notes", 10, 2017);
        // Stick (no group): /docs/report.pdf, /docs/archive.zip, dated 2022.
        stick = addMedia(QStringLiteral("Stick"));
        addFile(stick, QStringLiteral("/"), folderRowName());
        addFile(stick, QStringLiteral("/docs/"), folderRowName());
        addDated(stick, "/docs/", "report.pdf", 400, 2022);
        // Six billion is past the 32-bit range, so every byte sum that includes this file must be
        // 64-bit.
        addDated(stick, "/docs/", "archive.zip", 6000000000LL, 2022);
        // Blank: a medium without files.
        blank = addMedia(QStringLiteral("Blank"), QString(), QStringLiteral("Home"));
    }

    // ASSERT_GT checks that the insert produced a key. In this void helper a failing ASSERT only
    // leaves the helper, and the test goes on.
    void addDated(qint32 media, const char* folder, const char* name, qint64 size, int year) {
        FileQuorvane f =
            makeFile(media, QString::fromLatin1(folder), QString::fromLatin1(name), double(size));
        f.DateModified = Date::fromParts(year, 6, 1, 12, 0, 0);
        main().set_Files(f);
        ASSERT_GT(main().get_LastIDFile(), 0);
    }

    // Returns the first entry of the kind, or a default KindFigures when none is listed.
    static KindFigures kindOf(const QList<KindFigures>& all, FileKind kind) {
        for (const KindFigures& k : all)
            if (k.Kind == kind)
                return k;
        return {};
    }

    // Each call builds a new store over the fixture's database, so no state carries over between
    // queries.
    StatisticsStore store() { return StatisticsStore(db()); }

    qint32 disc = 0, stick = 0, blank = 0;
};

// Disc images are a.JPG 3000 + b.png 1000 + c.jpeg 5000 = 9000 over three files. Audio is 7000 +
// 9000 = 16000. "notes" has no extension, so it falls under Other with 10 bytes.
TEST_P(StatisticsStoreTest, KindsOfAMediumAndOfTheCatalogue) {
    struct Case {
        FileKind kind;
        qint64 discFiles, discBytes, allFiles, allBytes;
    };
    const Case cases[] = {
        {FileKind::Images, 3, 9000, 3, 9000},
        {FileKind::Audio, 2, 16000, 2, 16000},
        {FileKind::Video, 0, 0, 0, 0},
        {FileKind::Documents, 0, 0, 1, 400},
        {FileKind::Archives, 0, 0, 1, 6000000000LL},
        {FileKind::Programs, 1, 200, 1, 200},
        {FileKind::Other, 1, 10, 1, 10},
    };
    const QList<KindFigures> ofDisc = store().kinds(disc);
    const QList<KindFigures> ofAll = store().kinds();
    // All seven kinds are listed even when their counts are zero.
    ASSERT_EQ(ofDisc.size(), 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(fileKindKey(c.kind).toStdString());
        EXPECT_EQ(kindOf(ofDisc, c.kind), (KindFigures{c.kind, c.discFiles, c.discBytes}));
        EXPECT_EQ(kindOf(ofAll, c.kind), (KindFigures{c.kind, c.allFiles, c.allBytes}));
    }
    // The kinds add up to the catalogue's own count and sum of files.
    qint64 files = 0, bytes = 0;
    for (const KindFigures& k : ofAll) {
        files += k.Files;
        bytes += k.Bytes;
    }
    // The count leaves folder rows out, but the byte sum takes every row, so the two match only if
    // folder rows carry no bytes.
    EXPECT_EQ(files, scalar("SELECT Count(*) FROM Files WHERE FileName <> '##nullfile##'"));
    EXPECT_EQ(bytes, scalar("SELECT Sum(FileSize) FROM Files"));
    // A medium without files gives the same result as emptyKindFigures().
    EXPECT_EQ(store().kinds(blank), emptyKindFigures());
}

// Medium 0 means the whole catalogue here. The top three are 6000000000, 9000 and 7000 bytes.
TEST_P(StatisticsStoreTest, LargestFilesComeLargestFirst) {
    const QList<SizedEntry> top = store().largestFiles(0, 3);
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top[0].Name, QStringLiteral("archive.zip"));
    EXPECT_EQ(top[0].Bytes, 6000000000LL);
    EXPECT_EQ(top[0].MediaLabel, QStringLiteral("Stick"));
    EXPECT_EQ(top[0].FolderName, QStringLiteral("/docs/"));
    EXPECT_GT(top[0].IDFile, 0);
    EXPECT_EQ(top[1].Name, QStringLiteral("track.flac"));
    EXPECT_EQ(top[2].Name, QStringLiteral("song.mp3"));

    const QList<SizedEntry> ofDisc = store().largestFiles(disc, 100);
    // The limit is 100, but Disc holds only seven files. "notes", at 10 bytes, comes last.
    EXPECT_EQ(ofDisc.size(), 7); // folder rows are no files
    EXPECT_EQ(ofDisc.last().Name, QStringLiteral("notes"));
    EXPECT_TRUE(store().largestFiles(blank, 10).isEmpty());
}

// A folder's figures include its sub-folders: /photos/ is 3000 + 1000 + its sub-folder's 5000 =
// 9000 over 3 files. /empty/ still appears, with 0/0.
TEST_P(StatisticsStoreTest, LargestFoldersCountWhatLiesBelowThem) {
    const QList<SizedEntry> folders = store().largestFolders(disc, 10);
    QStringList names;
    for (const SizedEntry& f : folders)
        names << f.FolderName + QLatin1Char('=') + QString::number(f.Bytes) + QLatin1Char('/') +
                     QString::number(f.Files);
    // "/" is the medium itself; /empty/ holds nothing.
    EXPECT_EQ(names, (QStringList{"/music/=16000/2", "/photos/=9000/3", "/photos/2020/=5000/1",
                                  "/empty/=0/0"}));
    // Across all media /docs/ is 400 + 6000000000 = 6000000400, which places Stick's folder first.
    const QList<SizedEntry> all = store().largestFolders(0, 2);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].FolderName, QStringLiteral("/docs/"));
    EXPECT_EQ(all[0].MediaLabel, QStringLiteral("Stick"));
    EXPECT_EQ(all[0].Bytes, 6000000400LL);
    EXPECT_EQ(all[1].FolderName, QStringLiteral("/music/"));
}

// Media come by label: Blank, Disc, Stick. Disc has 7 files and 5 folder rows, and
// 3000+1000+5000+7000+9000+200+10 = 25210 bytes. Its Dated is its latest file date, 2020-06-01.
// Blank has no files, so its date is invalid.
TEST_P(StatisticsStoreTest, TotalsByMediumAndByGroupAndTheGrowth) {
    const QList<MediumTotals> media = store().mediaTotals();
    ASSERT_EQ(media.size(), 3);
    EXPECT_EQ(media[0].Label, QStringLiteral("Blank"));
    EXPECT_EQ(media[0].Files, 0);
    EXPECT_FALSE(media[0].Dated.isValid());
    EXPECT_EQ(media[1].Label, QStringLiteral("Disc"));
    EXPECT_EQ(media[1].Files, 7);
    EXPECT_EQ(media[1].Folders, 5);
    EXPECT_EQ(media[1].Bytes, 25210);
    EXPECT_EQ(media[1].Dated.date(), QDate(2020, 6, 1));
    EXPECT_EQ(media[2].Bytes, 6000000400LL);
    EXPECT_EQ(media[2].Group, QString());
    // With an id the result is that one medium. An id with no medium gives an empty list.
    EXPECT_EQ(store().mediaTotals(disc), QList<MediumTotals>{media[1]});
    EXPECT_TRUE(store().mediaTotals(999).isEmpty());
    // Equal to the figures the catalogue gives a medium (its count of
    // files takes the folder rows in).
    const Media stored = main().get_Media(QString(), QString(), disc, true);
    // The catalogue's own NumberOfFiles counts folder rows too: 7 + 5 = 12.
    EXPECT_EQ(double(media[1].Files + media[1].Folders), stored.Statistics.NumberOfFiles);
    EXPECT_EQ(double(media[1].Folders), stored.Statistics.NumberOfDirectories);

    // The no-group entry comes before Home. Home holds Disc and Blank: 2 media, 7 files, 25210
    // bytes.
    const QList<GroupTotals> groups = groupTotals(media);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0], (GroupTotals{QString(), 1, 2, 6000000400LL}));
    EXPECT_EQ(groups[1], (GroupTotals{QStringLiteral("Home"), 2, 7, 25210}));

    // Each point adds the media dated that day to the totals so far. Blank has no date and gives
    // no point. The 2022 point is 1 + 1 media, 7 + 2 files, and 25210 + 6000000400 = 6000025610
    // bytes.
    const QList<GrowthPoint> grown = growth(media);
    ASSERT_EQ(grown.size(), 2);
    EXPECT_EQ(grown[0], (GrowthPoint{QDate(2020, 6, 1), 1, 7, 25210}));
    EXPECT_EQ(grown[1], (GrowthPoint{QDate(2022, 6, 1), 2, 9, 6000025610LL}));
}

// The one-pass figures must equal what each query gives on its own. The extra rows add an
// upper-case extension, a second kind in /docs/, and a file of medium 4242, which no medium row
// lists.
TEST_P(StatisticsStoreTest, TheCataloguesFiguresInOnePassEqualEachQuery) {
    // Two extensions in one folder, one in two letter cases, and a file of
    // a medium that is no longer listed.
    addDated(stick, "/docs/", "more.PDF", 50, 2023);
    addDated(stick, "/docs/", "photo.jpg", 70, 2021);
    addFile(4242, QStringLiteral("/lost/"), QStringLiteral("orphan.mp3"), 90);
    const CatalogueFigures figures = store().catalogueFigures(20);
    EXPECT_EQ(figures.Kinds, store().kinds());
    EXPECT_EQ(figures.Media, store().mediaTotals());
    EXPECT_EQ(figures.LargestFolders, store().largestFolders(0, 20));
    // The folder limit also has to hold inside the one pass.
    EXPECT_EQ(store().catalogueFigures(2).LargestFolders, store().largestFolders(0, 2));
    ASSERT_EQ(figures.Media.size(), 3);
    // Stick's Dated moves to 2023 from more.PDF. Its files become report, archive, more and photo,
    // which makes four.
    EXPECT_EQ(figures.Media[2].Dated.date(), QDate(2023, 6, 1));
    EXPECT_EQ(figures.Media[2].Files, 4);
}

// The root's bytes must equal the plain sum over the medium's rows, so no file is counted twice or
// dropped.
TEST_P(StatisticsStoreTest, TheSpaceTreeHoldsEveryFileOnce) {
    const SpaceTree tree = store().spaceTree(disc);
    const SpaceNode& root = tree.node(tree.root());
    EXPECT_EQ(root.FolderName, QStringLiteral("/"));
    EXPECT_EQ(root.Bytes,
              scalar(QStringLiteral("SELECT Sum(FileSize) FROM Files WHERE IDMedia = ") +
                     QString::number(disc)));
    EXPECT_EQ(root.Files, 7);
    const qint32 photos = tree.folder(QStringLiteral("/photos/"));
    ASSERT_GE(photos, 0);
    EXPECT_EQ(tree.node(photos).Bytes, 9000);
    EXPECT_EQ(tree.node(photos).Parent, tree.root());
    // Largest first: the sub-folder (5000), a.JPG (3000), b.png (1000).
    QStringList children;
    for (qint32 c : tree.node(photos).Children)
        children << tree.node(c).Name;
    EXPECT_EQ(children, (QStringList{"2020", "a.JPG", "b.png"}));
    // The second child is a.JPG, whose upper-case extension still maps to Images.
    const SpaceNode& jpg = tree.node(tree.node(photos).Children[1]);
    EXPECT_EQ(jpg.Kind, FileKind::Images);
    EXPECT_FALSE(jpg.IsFolder);
    EXPECT_GT(jpg.IDFile, 0);
}

// With the Files table gone, each query throws CatalogueError instead of returning empty figures.
TEST_P(StatisticsStoreTest, AFailingQueryReachesTheCaller) {
    dropTable(QStringLiteral("Files"));
    EXPECT_THROW(store().kinds(), CatalogueError);
    EXPECT_THROW(store().spaceTree(disc), CatalogueError);
    EXPECT_THROW(store().mediaTotals(), CatalogueError);
    EXPECT_THROW(store().catalogueFigures(5), CatalogueError);
}

// Instantiates the suite for each engine.
QUORVANE_ENGINE_TEST_SUITE(StatisticsStoreTest);

} // namespace
