// The search as the user types, on both engines: every matching file once,
// in pages (a first screenful, then larger pages), archives of matching
// entries after the files, the maximum, a stale search stopping between
// two statements, and the last page when nothing matches.

#include "CatalogueFixture.h"

#include "TypedSearch.h"

#include "engine/BatchScope.h"

#include <algorithm>

using namespace QuorvaneSDK;
using QuorvaneApp::TypedSearchOptions;

namespace {

// ids holds one list per page handed over, and last holds, at the same index, whether that page
// was marked last.
struct Pages {
    QList<QList<qint32>> ids;
    QList<bool> last;

    QList<qint32> all() const {
        QList<qint32> flat;
        for (const QList<qint32>& page : ids)
            flat += page;
        return flat;
    }
};

class TypedSearchTest : public QuorvaneTest::CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The catalogue holds 20 matching photos in /p/, one non-matching file and two archives
        // whose entries match "photo" and "inner photo".
        media = addMedia(QStringLiteral("Disk"));
        // All the rows go in under one batch that is committed at the end.
        BatchScope batch(db());
        for (int i = 0; i < 20; ++i)
            photos << addFile(media, QStringLiteral("/p/"), QStringLiteral("photo %1.jpg").arg(i));
        addFile(media, QStringLiteral("/p/"), QStringLiteral("notes.txt"));
        archive = addFile(media, QStringLiteral("/"), QStringLiteral("pack.zip"));
        addEntry(archive, QStringLiteral("inner photo.jpg"));
        addEntry(archive, QStringLiteral("second photo.jpg"));
        other = addFile(media, QStringLiteral("/"), QStringLiteral("other.zip"));
        addEntry(other, QStringLiteral("inner photo.png"));
        batch.commit();
    }

    // Flattens what runTypedSearch hands back into Pages; by default the search is never stale,
    // and completed receives whether it ran to its end.
    Pages run(
        const QString& text, TypedSearchOptions options,
        std::function<bool()> stale = [] { return false; }, bool* completed = nullptr) {
        Pages pages;
        const bool done = QuorvaneApp::runTypedSearch(
            main(), text, options, stale, [&pages](const QList<FileQuorvane>& rows, bool last) {
                QList<qint32> ids;
                for (const FileQuorvane& f : rows)
                    ids << f.id;
                pages.ids << ids;
                pages.last << last;
            });
        if (completed)
            *completed = done;
        return pages;
    }
    // Steps this small split the 20 photos into several pages and several statements.
    static TypedSearchOptions smallSteps() {
        TypedSearchOptions o;
        o.firstRows = 3;
        o.pageRows = 5;
        o.keysPerStep = 4;
        o.serverKeysPerStep = 4;
        // A wait this long never expires during a test, so a page closes only when it is full.
        o.pageWaitMs = 1000000; // pages by size only
        return o;
    }

    qint32 media = 0;
    qint32 archive = 0;
    qint32 other = 0;
    QList<qint32> photos;
};

TEST_P(TypedSearchTest, EveryMatchingFileComesOnceInPagesEndingWithTheLast) {
    // Runs once before and once after the search index is refreshed, so both states must give the
    // same pages.
    for (bool refreshed : {false, true}) {
        if (refreshed) {
            ASSERT_TRUE(main().refresh_SearchIndex());
        }
        const Pages pages = run(QStringLiteral("photo"), smallSteps());
        // Photos come back in the order they were added, each once.
        EXPECT_EQ(pages.all(), photos);
        ASSERT_GE(pages.ids.size(), 2);
        EXPECT_EQ(pages.ids.first().size(), 3); // the first screenful as soon as it is there
        for (qsizetype i = 1; i + 1 < pages.ids.size(); ++i)
            EXPECT_GE(pages.ids[i].size(), 5); // once a page is full
        EXPECT_TRUE(pages.last.last());
        // Exactly one page carries the last flag, and it is the final page.
        EXPECT_EQ(pages.last.count(true), 1);
    }
}

TEST_P(TypedSearchTest, ArchivesOfMatchingEntriesFollowTheFilesOnce) {
    TypedSearchOptions o = smallSteps();
    o.archives = true;
    const Pages pages = run(QStringLiteral("inner photo"), o);
    // No file is named so; each archive once although pack.zip has two entries.
    EXPECT_EQ(pages.all(), (QList<qint32>{archive, other}));
    const Pages photosAndArchives = run(QStringLiteral("photo"), o);
    // The archives come after all 20 photos.
    EXPECT_EQ(photosAndArchives.all(), photos + QList<qint32>({archive, other}));
    o.archives = false;
    EXPECT_TRUE(run(QStringLiteral("inner photo"), o).all().isEmpty());
}

TEST_P(TypedSearchTest, StopsAtTheMaximum) {
    TypedSearchOptions o = smallSteps();
    // Seven rows, so the search ends part way through the second page and still marks a last page.
    o.maxRows = 7;
    const Pages pages = run(QStringLiteral("photo"), o);
    EXPECT_EQ(pages.all(), photos.mid(0, 7));
    EXPECT_TRUE(pages.last.last());
}

TEST_P(TypedSearchTest, AStaleSearchStopsBetweenStatementsWithoutALastPage) {
    int asked = 0;
    bool completed = true;
    const Pages pages = run(
        QStringLiteral("photo"), smallSteps(), [&asked] { return ++asked > 2; }, &completed);
    EXPECT_FALSE(completed);
    EXPECT_EQ(pages.last.count(true), 0);
    EXPECT_LT(pages.all().size(), photos.size());
}

TEST_P(TypedSearchTest, NothingMatchingGivesOneEmptyLastPage) {
    const Pages pages = run(QStringLiteral("zzzz"), smallSteps());
    // Even with no matches a single page is handed over, empty and marked last.
    ASSERT_EQ(pages.ids.size(), 1);
    EXPECT_TRUE(pages.ids.first().isEmpty());
    EXPECT_TRUE(pages.last.first());
}

TEST_P(TypedSearchTest, RowsFoundAreHandedOverAfterTheWaitEvenBeforeAScreenful) {
    TypedSearchOptions o = smallSteps();
    // A screenful of 1000 is never reached, and a zero wait hands rows over as soon as they are
    // found, so the pages come in smaller pieces.
    o.firstRows = 1000;
    o.pageWaitMs = 0;
    const Pages pages = run(QStringLiteral("photo"), o);
    EXPECT_EQ(pages.all(), photos);
    EXPECT_GT(pages.ids.size(), 2);
}

// What the ordered searches find: the files in key order, then the archive
// of each matching entry (in the entries' key order) not listed yet.
QList<qint32> fullSearch(Main& main, const QString& text) {
    SearchCriteria c;
    c.FileName = text;
    // Date and size are ignored so that only the name decides, as in the typed search.
    c.Date.IgnoreThis = true;
    c.Size.IgnoreThis = true;
    QList<qint32> files;
    for (const FileQuorvane& f : main.search(c))
        files << f.id;
    // Sorted by ID, the order the typed search is expected to give files in.
    std::sort(files.begin(), files.end());
    SearchCriteriaCompressed cc;
    cc.SearchCriteria = c;
    QList<FileQuorvaneCompressed> entries = main.search_Compressed(cc, false);
    std::sort(entries.begin(), entries.end(),
              [](const FileQuorvaneCompressed& a, const FileQuorvaneCompressed& b) {
                  return a.id < b.id;
              });
    for (const FileQuorvaneCompressed& e : entries)
        if (!files.contains(e.IDParentFile))
            files << e.IDParentFile;
    return files;
}

TEST_P(TypedSearchTest, DefaultStepsFindEveryMatchOnEachEngine) {
    // The default key ranges (the whole range at once on the server).
    TypedSearchOptions o;
    o.firstRows = 3;
    o.pageRows = 5;
    o.pageWaitMs = 1000000;
    const Pages pages = run(QStringLiteral("photo"), o);
    EXPECT_EQ(pages.all(), photos);
    EXPECT_EQ(pages.ids.first().size(), 3);
    EXPECT_TRUE(pages.last.last());
}

TEST_P(TypedSearchTest, ResultsEqualTheFullSearchForTextsOfEveryKind) {
    {
        BatchScope batch(db());
        // The names mix quotes, %, _ and backslash, accents in both cases and non-Latin text,
        // alongside plain names that several of the texts below share.
        for (const char* name : {"ab", "a", "AB.TXT", "o'neil.doc", "\"quoted\"", "50%_off.txt",
                                 "a_b", "back\\slash", "café.jpg", "CAFÉ.JPG", "日本.txt", "x"})
            addFile(media, QStringLiteral("/h/"), QString::fromUtf8(name));
        const qint32 zip = addFile(media, QStringLiteral("/"), QStringLiteral("hostile.zip"));
        for (const char* name : {"ab", "o'k", "%", "a_b", "Café", "q"})
            addEntry(zip, QString::fromUtf8(name));
        batch.commit();
    }
    TypedSearchOptions o = smallSteps();
    o.archives = true;
    // On the server also walks of the key index sized by what they found,
    // then the name index for the rest (a first walk of two keys).
    TypedSearchOptions walks = o;
    walks.serverKeysPerStep = 0;
    walks.serverFirstWalk = 2;
    // The texts include single characters, prefixes, texts that match nothing, the special
    // characters above and texts with spaces.
    const char* const texts[] = {"a",  "A",  "ab",  "b",    "x",       "q",     "zq",
                                 "o'", "'",  "\"",  "%",    "_",       "%_",    "\\",
                                 "é",  "É",  "日",  "日本", "p",       "ph",    "1",
                                 "12", ".j", "a b", "ab c", "photo 1", "in ph", "k"};
    for (bool refreshed : {false, true}) {
        if (refreshed) {
            ASSERT_TRUE(main().refresh_SearchIndex());
        }
        for (const char* text : texts) {
            const QString t = QString::fromUtf8(text);
            const QList<qint32> expected = fullSearch(main(), t);
            // Both step settings must find the same rows, in the same order, as the full search.
            EXPECT_EQ(run(t, o).all(), expected)
                << '"' << text << (refreshed ? "\" (index refreshed)" : "\"");
            EXPECT_EQ(run(t, walks).all(), expected)
                << "walks, \"" << text << (refreshed ? "\" (index refreshed)" : "\"");
        }
    }
}

QUORVANE_ENGINE_TEST_SUITE(TypedSearchTest);

} // namespace
