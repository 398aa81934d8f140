// Exclude rules in a run, on both engines: what they pass over is neither
// written nor entered, the run counts it, the medium keeps its own rules and
// its updates follow them; a run that does not end leaves the medium marked
// incomplete until one does.

#include "ScanFixture.h"

#include "catalogue/MediumScanStore.h"

#include <QDir>

#include <sys/stat.h>

using namespace QuorvaneSDK;

namespace QuorvaneTest {
namespace {

class ScanExcludeTest : public ScanTest {
protected:
    // root/ a.txt, b.tmp, keep.tmp, cache/ x.bin, src/ main.c, src/cache/ y.bin,
    //       lost+found/ z, build/ out.o, src/build/ lib.o
    void makeTree() {
        writeFile(root + "/a.txt", "a");
        writeFile(root + "/b.tmp", "bb");
        writeFile(root + "/keep.tmp", "kkk");
        writeFile(root + "/cache/x.bin", "xxxx");
        writeFile(root + "/src/main.c", "m");
        writeFile(root + "/src/cache/y.bin", "y");
        writeFile(root + "/lost+found/z", "z");
        writeFile(root + "/build/out.o", "o");
        writeFile(root + "/src/build/lib.o", "l");
    }
    qint32 mediaId() { return engine().media().id; }
    // "folder" + "name" of every row of the medium, virtual rows as folders.
    QStringList paths(qint32 media) {
        QStringList out;
        for (const QString& row : rows(media)) {
            const QStringList f = row.split('|');
            out << (f.at(1) == "##nullfile##" ? f.at(0) : f.at(0) + f.at(1));
        }
        return out;
    }
};

TEST_P(ScanExcludeTest, ExcludedEntriesAreNotWrittenAndExcludedFoldersNotEntered) {
    makeTree();
    globalExcludes = {"lost+found/"};
    excludes = MediumExcludes{{"*.tmp", "!keep.tmp", "cache/", "/build"}, true, false};
    // A folder that cannot be read is never opened when excluded: no
    // problem is reported for it.
    ASSERT_EQ(::chmod(QFile::encodeName(root + "/cache").constData(), 0), 0);
    scan();
    ::chmod(QFile::encodeName(root + "/cache").constData(), 0755);
    ASSERT_NE(mediaId(), 0);
    EXPECT_EQ(paths(mediaId()), (QStringList{"/", "/a.txt", "/keep.tmp", "/src/", "/src/main.c",
                                             "/src/build/", "/src/build/lib.o"}));
    EXPECT_TRUE(host().problems.isEmpty()) << host().problems.join("\n").toStdString();
    // b.tmp; cache, src/cache, lost+found and build (each once, unopened).
    EXPECT_EQ(engine().excludedFiles(), 1);
    EXPECT_EQ(engine().excludedBytes(), 2);
    EXPECT_EQ(engine().excludedFolders(), 4);
    EXPECT_EQ(MediumScanStore(db()).excludes(mediaId()), excludes);
}

TEST_P(ScanExcludeTest, UpdatesFollowTheMediumsRulesUntilNewOnesAreGiven) {
    makeTree();
    host().answerYes = true; // updates catalogue the medium afresh
    globalExcludes = {"lost+found/"};
    excludes = MediumExcludes{{"*.tmp", "cache/"}, false, true};
    scan();
    const qint32 id = mediaId();
    const QStringList first = paths(id);
    EXPECT_TRUE(first.contains("/lost+found/z")); // the global rules were turned off
    EXPECT_FALSE(first.contains("/b.tmp"));

    // No rules given: the stored ones again, whatever the run's defaults.
    writeFile(root + "/NEW.TMP", "n");
    excludes.reset();
    scan(QString(), true, id);
    EXPECT_EQ(paths(id), first);
    EXPECT_EQ(engine().mediumExcludes(), (MediumExcludes{{"*.tmp", "cache/"}, false, true}));

    // New rules replace them, for this run and the next.
    excludes = MediumExcludes{{"*.o"}, true, false};
    scan(QString(), true, id);
    EXPECT_TRUE(paths(id).contains("/NEW.TMP"));
    EXPECT_FALSE(paths(id).contains("/src/build/lib.o"));
    EXPECT_FALSE(paths(id).contains("/lost+found/"));
    EXPECT_EQ(MediumScanStore(db()).excludes(id), excludes);
}

TEST_P(ScanExcludeTest, AMediumIsIncompleteUntilARunOfItEnds) {
    makeTree();
    MediumScanStore store(db());
    host().onProgress = [this](const QuorvaneCataloguing::ScanProgress& p) {
        if (p.files == 2)
            engine().set_AddingProcess(false);
    };
    scan();
    const qint32 id = mediaId();
    ASSERT_NE(id, 0);
    EXPECT_TRUE(store.isIncomplete(id));

    host().onProgress = nullptr;
    scan(QString(), true, id);
    EXPECT_FALSE(store.isIncomplete(id));
    EXPECT_EQ(store.incompleteMedia(), QSet<qint32>{});
}

} // namespace

QUORVANE_ENGINE_TEST_SUITE(ScanExcludeTest);
} // namespace QuorvaneTest
