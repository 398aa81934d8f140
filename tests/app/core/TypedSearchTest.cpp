// The search as the user types, on both engines: every matching file once,
// in pages (a first screenful, then larger pages), archives of matching
// entries after the files, the maximum, a stale search stopping between
// two statements, and the last page when nothing matches.

#include "CatalogueFixture.h"

#include "TypedSearch.h"

#include "foundation/BatchScope.h"

#include <algorithm>

using namespace QuorvaneSDK;
using QuorvaneApp::TypedSearchOptions;

namespace {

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
        media = addMedia(QStringLiteral("Disk"));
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
    static TypedSearchOptions smallSteps() {
        TypedSearchOptions o;
        o.firstRows = 3;
        o.pageRows = 5;
        o.keysPerStep = 4;
        o.pageWaitMs = 1000000; // pages by size only
        return o;
    }

    qint32 media = 0;
    qint32 archive = 0;
    qint32 other = 0;
    QList<qint32> photos;
};

TEST_P(TypedSearchTest, EveryMatchingFileComesOnceInPagesEndingWithTheLast) {
    for (bool refreshed : {false, true}) {
        if (refreshed) {
            ASSERT_TRUE(main().refresh_SearchIndex());
        }
        const Pages pages = run(QStringLiteral("photo"), smallSteps());
        EXPECT_EQ(pages.all(), photos);
        ASSERT_GE(pages.ids.size(), 2);
        EXPECT_EQ(pages.ids.first().size(), 3); // the first screenful as soon as it is there
        for (qsizetype i = 1; i + 1 < pages.ids.size(); ++i)
            EXPECT_GE(pages.ids[i].size(), 5); // once a page is full
        EXPECT_TRUE(pages.last.last());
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
    EXPECT_EQ(photosAndArchives.all(), photos + QList<qint32>({archive, other}));
    o.archives = false;
    EXPECT_TRUE(run(QStringLiteral("inner photo"), o).all().isEmpty());
}

TEST_P(TypedSearchTest, StopsAtTheMaximum) {
    TypedSearchOptions o = smallSteps();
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
    ASSERT_EQ(pages.ids.size(), 1);
    EXPECT_TRUE(pages.ids.first().isEmpty());
    EXPECT_TRUE(pages.last.first());
}

TEST_P(TypedSearchTest, RowsFoundAreHandedOverAfterTheWaitEvenBeforeAScreenful) {
    TypedSearchOptions o = smallSteps();
    o.firstRows = 1000;
    o.pageWaitMs = 0;
    const Pages pages = run(QStringLiteral("photo"), o);
    EXPECT_EQ(pages.all(), photos);
    EXPECT_GT(pages.ids.size(), 2);
}

QUORVANE_ENGINE_TEST_SUITE(TypedSearchTest);

} // namespace
