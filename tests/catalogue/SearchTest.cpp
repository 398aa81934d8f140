// The three searches on both engines: name parts, folder rule, words (any
// for files, all on one word row for contained files), dates, size, limits
// with archives, MP3 tags, archive listings, literal criteria, and the name
// index giving the rows of the plain scan.

#include "CatalogueFixture.h"

#include "engine/SchemaUpgrade.h"

#include <gtest/gtest.h>

using namespace QuorvaneSDK;

namespace {

// Each test starts from one medium, "Disk A", added in SetUp. The helpers write word, word-index
// and tag rows straight into the tables, and reduce the results of the searches to lists of names,
// so each expectation compares names in the order the search returns them.
class SearchTest : public QuorvaneTest::CatalogueTest {
protected:
    // The base SetUp may skip the run or fail fatally; returning then keeps the test from adding a
    // medium to a catalogue that is not usable.
    void SetUp() override {
        CatalogueTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        media = addMedia(QStringLiteral("Disk A"));
    }

    // Looks the word up first and inserts it only when the lookup gives a negative value, then
    // reads the key again. Indexing the same word for two files therefore reuses one Words row.
    qint32 wordKey(const QString& word) {
        qint64 key = scalar(QStringLiteral("SELECT IDWord FROM Words WHERE Word = '%1'").arg(word));
        if (key < 0) {
            exec(QStringLiteral("INSERT INTO Words (Word) VALUES ('%1')").arg(word));
            key = scalar(QStringLiteral("SELECT IDWord FROM Words WHERE Word = '%1'").arg(word));
        }
        return static_cast<qint32>(key);
    }
    // One WordsFileIndex row ties the file to the word's key, creating the Words row on first use.
    void indexWord(qint32 file, const QString& word) {
        exec(QStringLiteral("INSERT INTO WordsFileIndex (IDWord, IDFile) VALUES (%1, %2)")
                 .arg(wordKey(word))
                 .arg(file));
    }
    // Same as indexWord, but for an entry of an archive, written to WordsFileContainedIndex.
    // Several calls for one entry give it several word rows, which the contained-word rule tells
    // apart.
    void indexContainedWord(qint32 entry, const QString& word) {
        exec(QStringLiteral(
                 "INSERT INTO WordsFileContainedIndex (IDWord, IDFileContained) VALUES (%1, %2)")
                 .arg(wordKey(word))
                 .arg(entry));
    }
    // Writes one Mp3TagsFile row for the file. The three texts fill the Title, Artist and Album
    // columns in that order.
    void tag(qint32 file, const QString& title, const QString& artist, const QString& album) {
        exec(QStringLiteral("INSERT INTO Mp3TagsFile (IDFile, Title, Artist, Album) "
                            "VALUES (%1, '%2', '%3', '%4')")
                 .arg(file)
                 .arg(title, artist, album));
    }

    // Date and size are switched off, so only the name and folder parts filter. Callers switch the
    // other filters back on where a test needs them.
    static SearchCriteria criteria(const QString& name = QString(),
                                   const QString& folder = QString()) {
        SearchCriteria c;
        c.FileName = name;
        c.FolderName = folder;
        c.Date.IgnoreThis = true;
        c.Size.IgnoreThis = true;
        return c;
    }
    // Takes the criteria by value, so any change search makes to its argument stays on this copy
    // and never reaches the caller's record.
    QStringList names(SearchCriteria c, bool inCompressed = false, bool inMp3 = false) {
        QStringList list;
        for (const FileQuorvane& f : main().search(c, inCompressed, inMp3))
            list << f.Name;
        return list;
    }
    // Collects the names returned by search_Compressed, in its order.
    QStringList containedNames(SearchCriteriaCompressed c) {
        QStringList list;
        for (const FileQuorvaneCompressed& f : main().search_Compressed(c))
            list << f.Name;
        return list;
    }

    // Key of "Disk A", set in SetUp and used by every test as the default medium.
    qint32 media = 0;
};

// The name criterion splits at blanks and every part must occur in the name. Within one folder the
// expected lists put upper-case names before lower-case ones, as byte order does.
TEST_P(SearchTest, NamePartsMustAllOccurAndOneOrTwoBlanksGiveTheSameRows) {
    addFile(media, "/", "holiday-photos-2004.jpg");
    addFile(media, "/", "holiday.jpg");
    addFile(media, "/", "2004.txt");
    addFile(media, "/", "HOLIDAY 2004.png");
    const QStringList both{"HOLIDAY 2004.png", "holiday-photos-2004.jpg"};
    EXPECT_EQ(names(criteria("holiday 2004")), both);
    // Two blanks between the parts give the same two parts as one blank, so no empty part is
    // searched.
    EXPECT_EQ(names(criteria("holiday  2004")), both);
    SearchCriteria padded = criteria("  holiday 2004 ");
    // names works on a copy, so padded still holds its blanks here.
    EXPECT_EQ(names(padded), both);
    // Called directly, search takes the record itself and leaves it trimmed, as the next
    // expectation shows.
    main().search(padded);
    EXPECT_EQ(padded.FileName, "holiday 2004"); // the caller's record is trimmed
    // A single part matches all three names that contain "2004", whatever else the name holds.
    EXPECT_EQ(names(criteria("2004")),
              (QStringList{"2004.txt", "HOLIDAY 2004.png", "holiday-photos-2004.jpg"}));
}

// Without slashes, "photos" is found anywhere in the path, so the folders "/2004/photos/" and
// "/photos/sub/" both match. "/photos/" names one folder and leaves out its subfolder.
TEST_P(SearchTest, FolderIsASubstringUnlessItNamesOneFolder) {
    addFile(media, "/2004/photos/", "a.jpg");
    addFile(media, "/photos/", "b.jpg");
    addFile(media, "/photos/sub/", "c.jpg");
    addFile(media, "/", "d.jpg");
    EXPECT_EQ(names(criteria("", "photos")), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(names(criteria("", "/photos/")), QStringList{"b.jpg"});
    // "/" matches only the root, not every path that begins with a slash.
    EXPECT_EQ(names(criteria("", "/")), QStringList{"d.jpg"});
    // The folder criterion is not trimmed, so " / " matches no folder.
    EXPECT_EQ(names(criteria("", " / ")), QStringList{}); // exact, as given
}

// A "##nullfile##" row in "/docs/" stands for the folder. Neither a folder search nor a name part
// taken from it returns that row.
TEST_P(SearchTest, FolderRowsNeverAppear) {
    addFile(media, "/docs/", "##nullfile##");
    addFile(media, "/docs/", "notes.txt");
    EXPECT_EQ(names(criteria("", "/docs/")), QStringList{"notes.txt"});
    EXPECT_EQ(names(criteria("null")), QStringList{});
}

// For files, the words are split at blanks and a file matches if any of its words holds any part:
// "betamax" holds "beta", while "gamma" holds neither part.
TEST_P(SearchTest, WordsAreAnyForFilesAndAllOnOneWordRowForContainedFiles) {
    const qint32 f1 = addFile(media, "/", "one.txt");
    const qint32 f2 = addFile(media, "/", "two.txt");
    const qint32 f3 = addFile(media, "/", "three.txt");
    indexWord(f1, "alpha");
    indexWord(f2, "betamax");
    indexWord(f3, "gamma");
    SearchCriteria c = criteria();
    c.WordsContained = "alpha beta";
    EXPECT_EQ(names(c), (QStringList{"one.txt", "two.txt"}));

    const qint32 zip = addFile(media, "/", "pack.zip");
    const qint32 joined = addEntry(zip, "joined.txt");
    const qint32 apart = addEntry(zip, "apart.txt");
    // joined has one word row holding both "alpha" and "beta". apart holds them on two separate
    // rows, so it fails the rule that all parts must occur on one row.
    indexContainedWord(joined, "alphabeta");
    indexContainedWord(apart, "alpha");
    indexContainedWord(apart, "beta");
    SearchCriteriaCompressed cc;
    cc.SearchCriteria = c;
    EXPECT_EQ(containedNames(cc), QStringList{"joined.txt"});
    // With a single part, one row per entry suffices, so both entries match.
    cc.SearchCriteria.WordsContained = "alpha";
    EXPECT_EQ(containedNames(cc), (QStringList{"apart.txt", "joined.txt"}));
}

// "jjj" is the tenth word and "kkk" the eleventh. Only tenth.txt is found, so words after the
// tenth are dropped before matching.
TEST_P(SearchTest, TwelveWordsUseOnlyTheFirstTen) {
    const qint32 tenth = addFile(media, "/", "tenth.txt");
    const qint32 eleventh = addFile(media, "/", "eleventh.txt");
    indexWord(tenth, "jjj");
    indexWord(eleventh, "kkk");
    SearchCriteria c = criteria();
    c.WordsContained = "aaa bbb ccc ddd eee fff ggg hhh iii jjj kkk lll";
    EXPECT_EQ(names(c), QStringList{"tenth.txt"});
}

// Size is given in kilobytes of 1024 bytes, and the bound is inclusive: 1 KB at most keeps the
// 0-byte and 1024-byte files.
TEST_P(SearchTest, SizeBoundIsInKilobytes) {
    addFile(media, "/", "empty.txt", 0);
    addFile(media, "/", "exact.txt", 1024);
    addFile(media, "/", "over.txt", 1025);
    SearchCriteria c = criteria();
    c.Size.IgnoreThis = false;
    c.Size.Size = 1;
    c.Size.AtMost = true;
    EXPECT_EQ(names(c), (QStringList{"empty.txt", "exact.txt"}));
    // AtMost stays true here, yet the result is that of "at least 1024 bytes", so AtLeast wins
    // when both flags are set.
    c.Size.AtLeast = true;
    EXPECT_EQ(names(c), (QStringList{"exact.txt", "over.txt"}));
    // 1.0009 × 1024 gives 1024.92 bytes. Only the whole 1024 is compared, so exact.txt still
    // passes "at least".
    c.Size.Size = 1.0009; // 1024.9 bytes: the whole part counts
    EXPECT_EQ(names(c), (QStringList{"exact.txt", "over.txt"}));
}

// The date range always sits in ModifiedFrom and ModifiedTo, whichever column DateType picks.
TEST_P(SearchTest, DateRangeUsesTheChosenColumn) {
    FileQuorvane old = makeFile(media, "/", "old.txt");
    old.DateCreated = Date::fromParts(2001, 5, 1, 0, 0, 0);
    old.DateModified = Date::fromParts(2020, 5, 1, 0, 0, 0);
    old.DateLastAccessed = Date::fromParts(2025, 5, 1, 0, 0, 0);
    // set_Files writes back the three dates given to old.txt. new.txt keeps the fixture's default
    // dates.
    main().set_Files(old);
    addFile(media, "/", "new.txt"); // created 2010, modified 2012
    SearchCriteria c = criteria();
    c.Date.IgnoreThis = false;
    c.Date.ModifiedFrom = Date::fromParts(2000, 1, 1, 0, 0, 0);
    c.Date.ModifiedTo = Date::fromParts(2005, 1, 1, 0, 0, 0);
    // old.txt was created in 2001, inside 2000 to 2005. new.txt was created in 2010, outside it.
    c.Date.DateType = DateType::CreatedDate;
    EXPECT_EQ(names(c), QStringList{"old.txt"});
    c.Date.DateType = DateType::ModifiedDate;
    // Modified dates of 2020 and 2012 both fall outside 2000 to 2005.
    EXPECT_EQ(names(c), QStringList{});
    // The bound equals new.txt's modified time to the second, and new.txt is found, so the upper
    // bound is inclusive. old.txt, modified in 2020, stays out.
    c.Date.ModifiedTo = Date::fromParts(2012, 12, 31, 23, 59, 58); // inclusive bound
    EXPECT_EQ(names(c), QStringList{"new.txt"});
    c.Date.DateType = DateType::AccessedDate; // accessed 2011
    // new.txt was accessed in 2011, inside 2000 to 2012. old.txt was accessed in 2025.
    EXPECT_EQ(names(c), QStringList{"new.txt"});
}

// Dates and sizes of contained files are their own columns; each case is
// one criteria record of search_Compressed.
TEST_P(SearchTest, ContainedFilesByDateRangeAndSize) {
    // Every entry below is written under this archive. The archive's own row keeps the fixture's
    // default dates, which the check at the end depends on.
    const qint32 zip = addFile(media, "/", "pack.zip");
    // Builds one contained row with its own size and three dates, and stores it through
    // set_FilesCompressed under the archive.
    const auto entry = [&](const char* name, double size, Date created, Date accessed,
                           Date modified) {
        FileQuorvaneCompressed e;
        e.ParentFile.id = zip;
        e.Name = name;
        e.Size = size;
        e.DateCreated = created;
        e.DateLastAccessed = accessed;
        e.DateModified = modified;
        main().set_FilesCompressed(e);
    };
    // The sizes 1024, 1025 and 0 bytes sit on and just around the 1 KB bound used by the size
    // cases.
    entry("old.txt", 1024, Date::fromParts(2001, 5, 1, 0, 0, 0),
          Date::fromParts(2025, 5, 1, 0, 0, 0), Date::fromParts(2020, 5, 1, 0, 0, 0));
    entry("new.txt", 1025, Date::fromParts(2010, 1, 17, 13, 5, 9),
          Date::fromParts(2011, 2, 3, 4, 5, 6), Date::fromParts(2012, 12, 31, 23, 59, 58));
    entry("empty.txt", 0, Date::fromParts(2030, 1, 1, 0, 0, 0),
          Date::fromParts(2030, 1, 1, 0, 0, 0), Date::fromParts(2030, 6, 1, 0, 0, 0));
    // One record of search_Compressed per case. The date fields are used only when byDate is set,
    // and kilobytes only when bySize is set.
    struct Case {
        const char* what;
        bool byDate;
        DateType type;
        Date from, to;
        bool bySize;
        double kilobytes;
        bool atLeast;
        QStringList expected;
    };
    const Date y2000 = Date::fromParts(2000, 1, 1, 0, 0, 0);
    const Date y2005 = Date::fromParts(2005, 1, 1, 0, 0, 0);
    // "created and at most 1 KB": creation in 2000 to 2011 keeps old and new, and 1 KB at most
    // keeps old and empty, leaving old.txt alone. "At least 0 KB" keeps the 0-byte empty.txt, so a
    // zero bound is inclusive too.
    const Case cases[] = {
        {"created", true, DateType::CreatedDate, y2000, y2005, false, 0, false, {"old.txt"}},
        {"modified", true, DateType::ModifiedDate, y2000, y2005, false, 0, false, {}},
        {"modified, inclusive bound",
         true,
         DateType::ModifiedDate,
         y2000,
         Date::fromParts(2012, 12, 31, 23, 59, 58),
         false,
         0,
         false,
         {"new.txt"}},
        {"accessed",
         true,
         DateType::AccessedDate,
         Date::fromParts(2011, 1, 1, 0, 0, 0),
         Date::fromParts(2011, 12, 31, 0, 0, 0),
         false,
         0,
         false,
         {"new.txt"}},
        {"at most 1 KB", false, {}, {}, {}, true, 1, false, {"empty.txt", "old.txt"}},
        {"at least 1 KB", false, {}, {}, {}, true, 1, true, {"new.txt", "old.txt"}},
        {"whole bytes count", false, {}, {}, {}, true, 1.0009, true, {"new.txt", "old.txt"}},
        {"at least 2 KB", false, {}, {}, {}, true, 2, true, {}},
        {"created and at most 1 KB",
         true,
         DateType::CreatedDate,
         y2000,
         Date::fromParts(2011, 1, 1, 0, 0, 0),
         true,
         1,
         false,
         {"old.txt"}},
        {"modified in 2030 and at least 0 KB",
         true,
         DateType::ModifiedDate,
         Date::fromParts(2030, 1, 1, 0, 0, 0),
         Date::fromParts(2030, 12, 31, 0, 0, 0),
         true,
         0,
         true,
         {"empty.txt"}},
    };
    // AtMost is set as the opposite of atLeast, so each case bounds the size in exactly one
    // direction.
    for (const Case& k : cases) {
        SearchCriteriaCompressed cc;
        cc.SearchCriteria = criteria();
        cc.SearchCriteria.Date.IgnoreThis = !k.byDate;
        cc.SearchCriteria.Date.DateType = k.type;
        cc.SearchCriteria.Date.ModifiedFrom = k.from;
        cc.SearchCriteria.Date.ModifiedTo = k.to;
        cc.SearchCriteria.Size.IgnoreThis = !k.bySize;
        cc.SearchCriteria.Size.Size = k.kilobytes;
        cc.SearchCriteria.Size.AtLeast = k.atLeast;
        cc.SearchCriteria.Size.AtMost = !k.atLeast;
        EXPECT_EQ(containedNames(cc), k.expected) << k.what;
    }
    // The same criteria add the archive to a file search with archives:
    // the archive itself (created 2010) does not match.
    SearchCriteria c = criteria();
    c.Date.IgnoreThis = false;
    c.Date.DateType = DateType::CreatedDate;
    c.Date.ModifiedFrom = y2000;
    c.Date.ModifiedTo = y2005;
    // The archive itself was created in 2010, so a file search without archives finds nothing in
    // 2000 to 2005.
    EXPECT_EQ(names(c), QStringList{});
    // With archives, old.txt inside it matches, and the archive is returned in its place.
    EXPECT_EQ(names(c, true), QStringList{"pack.zip"});
}

// Matching entries each add the archive once more. MaxRows counts the files first and lets the
// entries fill what is left: a limit of 5 leaves 5 − 3 = 2 entries, and 0 means no limit.
TEST_P(SearchTest, LimitIsSharedWithTheArchivesAndFilledLimitSkipsThem) {
    for (const char* n : {"report-1.doc", "report-2.doc", "report-3.doc"})
        addFile(media, "/docs/", n);
    const qint32 zip = addFile(media, "/", "bundle.zip");
    for (const char* n : {"report-a.txt", "report-b.txt", "report-c.txt", "report-d.txt"})
        addEntry(zip, n);
    const QStringList files{"report-1.doc", "report-2.doc", "report-3.doc"};
    struct Case {
        qint32 maxRows;
        int archives;
    };
    for (const Case& k : {Case{0, 4}, Case{5, 2}, Case{4, 1}, Case{3, 0}}) {
        SearchCriteria c = criteria("report");
        c.MaxRows = k.maxRows;
        QStringList expected = files;
        // Each matching entry adds one more "bundle.zip" row.
        for (int i = 0; i < k.archives; ++i)
            expected << "bundle.zip"; // once per matching entry
        EXPECT_EQ(names(c, true), expected) << "MaxRows " << k.maxRows;
    }
    // When the files alone fill the limit, no archive row follows, and only the first two files in
    // order are kept.
    SearchCriteria two = criteria("report");
    two.MaxRows = 2;
    EXPECT_EQ(names(two, true), (QStringList{"report-1.doc", "report-2.doc"}));
    // Without the archives flag, the four entries add nothing.
    EXPECT_EQ(names(criteria("report")), files);
}

// With IDParent set, the entries of that one archive are listed. Name, folder, words and size are
// ignored, and the entries of other.zip stay out.
TEST_P(SearchTest, ArchiveListingIgnoresOtherCriteriaAndIsOrderedByPathAndName) {
    const qint32 zip = addFile(media, "/", "pack.zip");
    const qint32 other = addFile(media, "/", "other.zip");
    addEntry(zip, "b.txt", "docs/");
    // Written after b.txt, yet listed before it, since the order is by path and then by name, with
    // the empty path first.
    addEntry(zip, "a.txt", "docs/");
    addEntry(zip, "z.txt", "");
    addEntry(other, "a.txt", "");
    SearchCriteriaCompressed cc;
    cc.IDParent = zip;
    cc.SearchCriteria = criteria("nothing-like-this", "nowhere");
    cc.SearchCriteria.WordsContained = "absent";
    cc.SearchCriteria.Size.IgnoreThis = false;
    const QList<FileQuorvaneCompressed> list = main().search_Compressed(cc);
    QStringList got;
    for (const FileQuorvaneCompressed& e : list) {
        // Every listed entry carries its archive's key and name and the archive's medium.
        got << e.FolderName + e.Name;
        EXPECT_EQ(e.ParentFile.id, zip);
        EXPECT_EQ(e.ParentFile.Name, "pack.zip");
        EXPECT_EQ(e.Media.id, media);
    }
    EXPECT_EQ(got, (QStringList{"z.txt", "docs/a.txt", "docs/b.txt"}));
    // Passed as the second argument, false leaves each ParentFile without its key.
    bool noParent = false;
    for (const FileQuorvaneCompressed& e : main().search_Compressed(cc, noParent))
        EXPECT_EQ(e.ParentFile.id, 0);
}

// Unlike the file search, the criterion "holiday 2004" is matched here as one string, so
// "holiday-2004.jpg" is not found.
TEST_P(SearchTest, ContainedFilesByNameAndExactPath) {
    const qint32 zip = addFile(media, "/", "pack.zip");
    addEntry(zip, "holiday 2004.jpg", "pics/");
    addEntry(zip, "holiday-2004.jpg", "pics/");
    addEntry(zip, "holiday 2004.jpg", "pics/old/");
    SearchCriteriaCompressed cc;
    cc.SearchCriteria = criteria("holiday 2004");
    EXPECT_EQ(containedNames(cc), (QStringList{"holiday 2004.jpg", "holiday 2004.jpg"}));
    // "pics/" is compared as an exact path, so the copy in "pics/old/" drops out.
    cc.SearchCriteria.FolderName = "pics/";
    EXPECT_EQ(containedNames(cc), QStringList{"holiday 2004.jpg"});
}

// c.mp3 has no tag row and never appears. The name criterion is ignored once the MP3 flag is set,
// even with the archives flag on.
TEST_P(SearchTest, Mp3SearchWithEmptyFieldsReturnsEveryTaggedFile) {
    const qint32 a = addFile(media, "/music/", "a.mp3");
    const qint32 b = addFile(media, "/music/", "b.mp3");
    addFile(media, "/music/", "c.mp3");
    tag(a, "Song A", "Band", "First");
    tag(b, "Song B", "Other", "Second");
    SearchCriteria c = criteria("no such name");
    EXPECT_EQ(names(c, true, true), (QStringList{"a.mp3", "b.mp3"}));
    // Artist matches "Band" without regard to case, and leaves out "Other".
    c.MP3.Artist = "band";
    EXPECT_EQ(names(c, false, true), QStringList{"a.mp3"});
    // The criteria are reset so the artist filter does not carry over. Both filled fields must
    // then match: "Song A" has the title part but not "sec".
    c.MP3 = CriteriaMP3{};
    c.MP3.Title = "song";
    c.MP3.Album = "sec";
    EXPECT_EQ(names(c, false, true), QStringList{"b.mp3"});
    SearchCriteria limited = criteria();
    limited.MaxRows = 1;
    // search_MP3 honours MaxRows too: one row of the two tagged files.
    EXPECT_EQ(main().search_MP3(limited).size(), 1);
}

// Quote, percent, underscore and backslash match only themselves. "100%" misses "1000 done.txt",
// "a_b" misses "axb.txt", and k\s finds the name with a backslash but not "backslash.txt".
TEST_P(SearchTest, CriteriaAreMatchedLiterally) {
    for (const char* n : {"O'Brien.txt", "100% done.txt", "1000 done.txt", "a_b.txt", "axb.txt",
                          "back\\slash.txt", "backslash.txt"})
        addFile(media, "/", n);
    struct Case {
        const char* criterion;
        QStringList expected;
    };
    const Case cases[] = {{"O'Brien", {"O'Brien.txt"}}, {"100%", {"100% done.txt"}},
                          {"a_b", {"a_b.txt"}},         {"k\\s", {"back\\slash.txt"}},
                          {"%", {"100% done.txt"}},     {"_", {"a_b.txt"}}};
    for (const Case& k : cases) {
        EXPECT_EQ(names(criteria(k.criterion)), k.expected) << k.criterion;
        // The same texts used as a folder criterion must not make the search throw.
        SearchCriteria folder = criteria("", QString::fromUtf8(k.criterion));
        EXPECT_NO_THROW(main().search(folder));
    }
    // A quote in the folder still matches the folder exactly.
    addFile(media, "/it's/", "x.txt");
    EXPECT_EQ(names(criteria("", "/it's/")), QStringList{"x.txt"});
    const qint32 zip = addFile(media, "/", "q.zip");
    addEntry(zip, "Rock'n'Roll 50%.mp3", "it's/");
    SearchCriteriaCompressed cc;
    // A quote and a percent sign in both name and path of a contained file are matched as written.
    cc.SearchCriteria = criteria("'n'Roll 50%", "it's/");
    EXPECT_EQ(containedNames(cc), QStringList{"Rock'n'Roll 50%.mp3"});
    SearchCriteria tags = criteria();
    tags.MP3.Artist = "O'Br%";
    // Quote and percent in an MP3 field must not make search_MP3 throw.
    EXPECT_NO_THROW(main().search_MP3(tags));
}

// Only A to Z fold: "ALPHA" finds three spellings, while "été" misses "ÉTÉ". The order for "t" is
// by medium, then folder, then name in byte order, so Disk B's Zeta.txt comes last.
TEST_P(SearchTest, CaseFoldsAsciiLettersOnlyAndOrderIsTheSameOnBothEngines) {
    const qint32 other = addMedia("Disk B");
    addFile(other, "/", "Zeta.txt");
    addFile(media, "/b/", "alpha.txt");
    addFile(media, "/B/", "ALPHA.txt");
    addFile(media, "/", "été.txt");
    addFile(media, "/", "ÉTÉ.txt");
    addFile(media, "/", "Alpha.txt");
    EXPECT_EQ(names(criteria("ALPHA")), (QStringList{"Alpha.txt", "ALPHA.txt", "alpha.txt"}));
    EXPECT_EQ(names(criteria("été")), QStringList{"été.txt"});
    EXPECT_EQ(names(criteria("t")), (QStringList{"Alpha.txt", "ÉTÉ.txt", "été.txt", "ALPHA.txt",
                                                 "alpha.txt", "Zeta.txt"}));
}

// What get_File gives, less the medium's statistics, which the searches do
// not count (they read every file of the medium).
FileQuorvane withoutStatistics(FileQuorvane f) {
    // Clears only the medium's statistics on this copy. Every other field is kept for the
    // comparison.
    f.Media.Statistics = MediaStatistics{};
    return f;
}

TEST_P(SearchTest, RecordsAreThoseOfGetFileWithTheMediumWithoutItsStatistics) {
    const qint32 other = addMedia(QStringLiteral("Disk B"));
    const qint32 a = addFile(media, "/x/", "a.txt", 10);
    const qint32 b = addFile(other, "/y/", "b.txt", 20);
    const qint32 c = addFile(media, "/x/", "c.txt", 30);
    const qint32 zip = addFile(other, "/", "z.zip");
    const qint32 entry = addEntry(zip, "in.txt");
    tag(b, "Song", "Band", "Record");
    // Non-zero statistics from get_File make the stripped comparison below meaningful.
    ASSERT_GT(main().get_File(a).Media.Statistics.NumberOfFiles, 0);
    ASSERT_GT(main().get_File(b).Media.Statistics.NumberOfFiles, 0);

    SearchCriteria all = criteria(".txt");
    const QList<FileQuorvane> found = main().search(all, true);
    // Disk A's /x/ files come first, then Disk B's b.txt, then z.zip standing for its entry
    // in.txt.
    ASSERT_EQ(found.size(), 4); // a, c, b, then the archive of in.txt
    const QList<qint32> keys{a, c, b, zip};
    for (qsizetype i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i], withoutStatistics(main().get_File(keys[i]))) << i;
        // The medium of each row must equal the record given by get_Media for its key, called with
        // false.
        EXPECT_EQ(found[i].Media, main().get_Media(QString(), QString(), found[i].Media.id, false));
    }

    SearchCriteria tags = criteria();
    tags.MP3.Title = QStringLiteral("song");
    const QList<FileQuorvane> tagged = main().search(tags, false, true);
    ASSERT_EQ(tagged.size(), 1);
    EXPECT_EQ(tagged[0], withoutStatistics(main().get_File(b)));

    SearchCriteriaCompressed cc;
    cc.SearchCriteria = criteria("in.txt");
    const QList<FileQuorvaneCompressed> entries = main().search_Compressed(cc);
    ASSERT_EQ(entries.size(), 1);
    // For a contained file, both the parent's medium statistics and the entry's own are cleared
    // before comparing.
    FileQuorvaneCompressed expected = main().get_FileCompressed(entry);
    ASSERT_GT(expected.Media.Statistics.NumberOfFiles, 0);
    expected.ParentFile = withoutStatistics(expected.ParentFile);
    expected.Media.Statistics = MediaStatistics{};
    EXPECT_EQ(entries[0], expected);
}

// search_Each hands each row to the callback. It must give the same records in the same order as
// search, and return how many it gave.
TEST_P(SearchTest, RowsHandedOneByOneAreTheRecordsOfTheListInItsOrder) {
    const qint32 other = addMedia(QStringLiteral("Disk B"));
    const qint32 a = addFile(media, "/x/", "a.txt", 10);
    const qint32 b = addFile(other, "/y/", "b it's.txt", 20);
    addFile(media, "/x/", "c.TXT", 30);
    const qint32 zip = addFile(other, "/", "z.zip");
    addEntry(zip, "in.txt");
    addEntry(zip, "in2.txt");
    tag(b, "Song", "Band", "Record");
    // A set modified date, a NULL description and a flag make sure those columns also survive both
    // ways of reading the rows.
    exec(QStringLiteral("UPDATE Files SET FileDateModified = '2021-03-04 05:06:07', "
                        "FileDescription = NULL, Flag = 2 WHERE IDFile = %1")
             .arg(a));
    struct Case {
        const char* name;
        qint32 maxRows;
        bool archives, mp3;
    };
    // The cases cover plain files, archives, a limit of 4 that cuts into the archive rows, MP3
    // mode with an empty name, and a search with no result.
    for (const Case& k :
         {Case{".txt", 0, false, false}, Case{".txt", 0, true, false}, Case{".txt", 4, true, false},
          Case{"", 0, false, true}, Case{"nothing", 0, true, false}}) {
        SearchCriteria listed = criteria(QString::fromLatin1(k.name));
        listed.MaxRows = k.maxRows;
        // A separate copy is used because search trims the record it is given.
        SearchCriteria streamed = listed;
        const QList<FileQuorvane> list = main().search(listed, k.archives, k.mp3);
        QList<FileQuorvane> rows;
        const qsizetype count = main().search_Each(
            streamed, k.archives, k.mp3, [&rows](const FileQuorvane& f) { rows.append(f); });
        EXPECT_EQ(count, rows.size()) << k.name;
        EXPECT_EQ(rows, list) << k.name << " archives " << k.archives << " mp3 " << k.mp3;
    }
    SearchCriteria txt = criteria(QStringLiteral(".txt"));
    // ".txt" matches "c.TXT" by folding, and z.zip comes twice, once for each of its two entries.
    EXPECT_EQ(names(txt, true), (QStringList{"a.txt", "c.TXT", "b it's.txt", "z.zip", "z.zip"}));
}

TEST_P(SearchTest, IndexGivesTheRowsOfThePlainScan) {
    // Names from a fixed pseudo-random sequence, some indexed before a
    // refresh, some appended after it, one renamed, one deleted.
    quint32 seed = 12345;
    const QString letters = QStringLiteral("abcdeéXY_%' .");
    // A linear congruential step over the 13 letters keeps the names the same on every run and
    // both engines. The letters include a quote, %, _, a blank and a non-ASCII letter.
    auto name = [&] {
        QString n;
        for (int i = 0; i < 8; ++i) {
            seed = seed * 1103515245u + 12345u;
            n += letters[(seed >> 16) % letters.size()];
        }
        return n;
    };
    const qint32 zip = addFile(media, "/", "archive.zip");
    QList<qint32> keys;
    // 150 files spread over seven folders, and 150 entries under "p/". The refresh at i == 100
    // indexes the first rows, and the rest are appended after it.
    for (int i = 0; i < 150; ++i) {
        keys << addFile(media, QStringLiteral("/f%1/").arg(i % 7), name());
        addEntry(zip, name(), "p/");
        if (i == 100) {
            EXPECT_TRUE(main().refresh_SearchIndex());
        }
    }
    FileQuorvane renamed = main().get_File(keys[3]);
    renamed.Name = QStringLiteral("renamed-cab");
    // The rename and the deletion hit rows that are already indexed, so the index must follow
    // changes made after its refresh.
    main().rename_Files(renamed);
    main().delete_Files(keys[4]);
    if (!isPostgres()) {
        // The index answers for the rows it holds what LIKE finds among them
        // (after the rename and the deletion).
        const QString indexed =
            "IDFile <= (SELECT LastID FROM SearchIndexState WHERE TableName = 'Files')";
        // Only rows up to the LastID kept in SearchIndexState are counted as indexed. More than 90
        // of them shows the refresh covered the first hundred or so files.
        EXPECT_GT(scalar("SELECT count(*) FROM Files WHERE " + indexed), 90);
        // For each trigram, the index must count as many rows as LIKE finds among the indexed
        // rows.
        for (const char* trigram : {"abc", "cab", "xyz"})
            EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM FilesNameIndex WHERE "
                                            "FilesNameIndex MATCH '\"%1\"'")
                                 .arg(trigram)),
                      scalar(QStringLiteral("SELECT count(*) FROM Files WHERE FileName LIKE "
                                            "'%%1%' AND ")
                                 .arg(trigram) +
                             indexed))
                << trigram;
    } else if (SchemaUpgrade::trigramSearchAvailable(db())) {
        // On the server, both trigram indexes must exist whenever trigram search is available.
        EXPECT_EQ(scalar("SELECT count(*) FROM pg_indexes WHERE indexname IN "
                         "('files_filename_trgm', 'filescontained_filename_trgm')"),
                  2);
    }

    // The patterns mix lengths below three, blanks, non-ASCII letters, LIKE symbols, a quote and
    // the renamed name.
    const QStringList patterns{"abc", "cab",   "ab",    "éXY",     "exy", "a_b", "%'",
                               "b c", "ab cd", "abcde", "renamed", "X",   "Y.'"};
    // The first pass runs with rows appended after the refresh. The second runs after a refresh
    // that takes them in. In both passes the indexed search must equal the plain scan.
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString& p : patterns) {
            SearchCriteria c = criteria(p);
            SearchCriteriaCompressed cc;
            cc.SearchCriteria = c;
            main().setSearchIndexEnabled(true);
            const QList<FileQuorvane> indexed = main().search(c, true);
            const QList<FileQuorvaneCompressed> indexedEntries = main().search_Compressed(cc);
            // The indexed results are read first and the index is then turned off, so both ways
            // run over the same rows.
            main().setSearchIndexEnabled(false);
            EXPECT_EQ(main().search(c, true), indexed) << p.toStdString();
            EXPECT_EQ(main().search_Compressed(cc), indexedEntries) << p.toStdString();
        }
        EXPECT_TRUE(main().refresh_SearchIndex());
    }
    // After both refreshes, the renamed row is still found by its new name.
    EXPECT_EQ(names(criteria("renamed-cab")), QStringList{"renamed-cab"});
}

TEST_P(SearchTest, CatalogueWithoutTheIndexTablesIsSearchedByPlainScan) {
    if (isPostgres())
        GTEST_SKIP() << "the server catalogue needs no tables for its index";
    // The triggers and the three index tables are dropped, leaving an SQLite catalogue without any
    // index.
    for (const char* trigger :
         {"Files_NameIndex_Rename", "Files_NameIndex_Delete", "FilesContained_NameIndex_Rename",
          "FilesContained_NameIndex_Delete"})
        exec(QStringLiteral("DROP TRIGGER %1").arg(trigger));
    for (const char* table : {"FilesNameIndex", "FilesContainedNameIndex", "SearchIndexState"})
        dropTable(table);
    addFile(media, "/", "holiday-2004.jpg");
    EXPECT_EQ(names(criteria("holiday")), QStringList{"holiday-2004.jpg"});
    // The name is still found by the plain scan, and refreshing reports failure when there is no
    // index to fill.
    EXPECT_FALSE(main().refresh_SearchIndex());
}

// Registers SearchTest's parameterized cases. isPostgres tells the runs apart.
QUORVANE_ENGINE_TEST_SUITE(SearchTest);

} // namespace
