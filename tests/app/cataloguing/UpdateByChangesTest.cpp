// Updates by changes on both engines: each kind of change reported and
// applied so that the medium holds what a clean scan of the tree writes;
// unchanged rows and what hangs on them untouched; a dry run writes
// nothing; a stop keeps what was applied and the next update finishes.

#include "ScanFixture.h"

#include "ZipTestWriter.h"

#include "catalogue/MediumScanStore.h"
#include "engine/Recordset.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <sys/time.h>

using namespace QuorvaneSDK;
using QuorvaneCataloguing::ChangedEntry;
using QuorvaneCataloguing::ChangeReport;

namespace QuorvaneTest {
namespace {

class UpdateByChangesTest : public ScanTest {
protected:
    void SetUp() override {
        ScanTest::SetUp();
        settings.CreateWordIndex = true;
        settings.CreateWordMaxWords = 100;
        settings.ScanCompressedFiles = true;
        settings.ScanCompressedFilesMaxSize = 100;
        catalogueStores = true;
        host().answerYes = false;
    }
    // root/ a.txt, b.txt, gone.txt, arch.zip (two entries), sub/ c.txt,
    //       sub/moveme.dat, old/ x.txt
    void makeTree() {
        writeFile(root + "/a.txt", "alpha beta");
        writeFile(root + "/b.txt", "bravo");
        writeFile(root + "/gone.txt", "gamma");
        writeFile(root + "/arch.zip",
                  makeRawZip({rawEntry("in1.txt", "delta echo"), rawEntry("in2.txt", "foxtrot")}));
        writeFile(root + "/sub/c.txt", "charlie");
        writeFile(root + "/sub/moveme.dat", QByteArray(321, 'm'));
        writeFile(root + "/old/x.txt", "xray");
    }
    static void setModified(const QString& path, qint64 shift) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        const struct timeval times[2] = {{st.st_atime, 0}, {st.st_mtime + shift, 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
    }
    qint32 id(qint32 media, const QString& folder, const QString& name) {
        return qint32(scalar(QStringLiteral("select IDFile from Files where IDMedia = %1 and "
                                            "FolderName = '%2' and FileName = '%3'")
                                 .arg(media)
                                 .arg(folder, name)));
    }
    // Each file of the medium with what hangs on it, keys aside.
    QStringList digest(qint32 media) {
        QStringList out = rows(media);
        std::optional<Recordset> rs = db().get_Recordset(
            QStringLiteral(
                "select f.FolderName, f.FileName, (select count(*) from WordsFileIndex w where "
                "w.IDFile = f.IDFile) as Words, (select count(*) from FilesContained c where "
                "c.IDFile = f.IDFile) as Entries from Files f where f.IDMedia = %1 order by "
                "f.FolderName, f.FileName")
                .arg(media),
            "test.digest");
        for (; rs && !rs->Eof(); rs->MoveNext())
            out << rs->text("FolderName") + rs->text("FileName") + " words " + rs->text("Words") +
                       " entries " + rs->text("Entries");
        return out;
    }
    static QStringList paths(const QList<ChangedEntry>& entries) {
        QStringList out;
        for (const ChangedEntry& e : entries)
            out << e.folder + e.name;
        out.sort();
        return out;
    }
    // The same tree catalogued afresh as another medium.
    QStringList cleanScanDigest() {
        const bool before = byChanges;
        byChanges = false;
        serial = QStringLiteral("CLEAN-") + serial;
        scan(QStringLiteral("Clean"));
        byChanges = before;
        return digest(engine().media().id);
    }
};

TEST_P(UpdateByChangesTest, EachKindOfChangeIsReportedAndAppliedAsACleanScanWouldWriteIt) {
    makeTree();
    scan();
    const qint32 media = engine().media().id;
    ASSERT_NE(media, 0);
    const qint32 a = id(media, "/", "a.txt"), b = id(media, "/", "b.txt"),
                 c = id(media, "/sub/", "c.txt"), zip = id(media, "/", "arch.zip"),
                 moved = id(media, "/sub/", "moveme.dat");
    const QString entriesBefore = QString::number(
        scalar(QStringLiteral("select sum(IDFileContained) from FilesContained where IDFile = %1")
                   .arg(zip)));
    // Marks on rows that must not be written again.
    ASSERT_EQ(db().execute_Sql(QStringLiteral("update Files set OptionalDescription = 'kept' "
                                              "where IDFile in (%1, %2, %3)")
                                   .arg(c)
                                   .arg(zip)
                                   .arg(moved),
                               "test.mark")
                  .Number,
              0);

    writeFile(root + "/a.txt", "kilo lima!"); // the same size, a new time
    setModified(root + "/a.txt", 100);
    writeFile(root + "/b.txt", "bravo mike");
    QFile::remove(root + "/gone.txt");
    QDir(root + "/old").removeRecursively();
    QDir().mkpath(root + "/other");
    ASSERT_TRUE(QFile::rename(root + "/sub/moveme.dat", root + "/other/moveme.dat"));
    writeFile(root + "/new.txt", "november");
    writeFile(root + "/newdir/n.txt", "oscar");

    byChanges = true;
    scan(QString(), true, media);
    ASSERT_EQ(host().reports.size(), 1);
    EXPECT_TRUE(host().questions.isEmpty()); // no clean-or-append question
    const ChangeReport& r = host().reports.first();
    EXPECT_EQ(paths(r.added), (QStringList{"/new.txt", "/newdir/n.txt"}));
    EXPECT_EQ(paths(r.changed), (QStringList{"/a.txt", "/b.txt"}));
    EXPECT_EQ(paths(r.removed), (QStringList{"/gone.txt", "/old/x.txt"}));
    ASSERT_EQ(r.moved.size(), 1);
    EXPECT_EQ(r.moved.first().fromFolder, "/sub/");
    EXPECT_EQ(r.moved.first().folder + r.moved.first().name, "/other/moveme.dat");
    EXPECT_EQ(r.addedFolders, (QStringList{"/newdir/", "/other/"}));
    EXPECT_EQ(r.removedFolders, QStringList{"/old/"});
    EXPECT_EQ(r.unchanged, 2); // c.txt and arch.zip
    EXPECT_EQ(ChangeReport::bytes(r.added), 13);
    EXPECT_TRUE(engine().changesApplied());

    // Rows kept by key; changed ones analysed again in place.
    EXPECT_EQ(id(media, "/", "a.txt"), a);
    EXPECT_EQ(id(media, "/", "b.txt"), b);
    EXPECT_EQ(id(media, "/sub/", "c.txt"), c);
    EXPECT_EQ(id(media, "/other/", "moveme.dat"), moved);
    EXPECT_EQ(scalar("select count(*) from Files where OptionalDescription = 'kept'"), 3);
    EXPECT_EQ(
        QString::number(scalar(
            QStringLiteral("select sum(IDFileContained) from FilesContained where IDFile = %1")
                .arg(zip))),
        entriesBefore);
    // Its words are those of the new text alone.
    const auto wordOfA = [&](const char* word) {
        return scalar(QStringLiteral("select count(*) from WordsFileIndex w join Words d on "
                                     "d.IDWord = w.IDWord where w.IDFile = %1 and d.Word = '%2'")
                          .arg(a)
                          .arg(QLatin1String(word)));
    };
    EXPECT_EQ(wordOfA("kilo"), 1);
    EXPECT_EQ(wordOfA("alpha"), 0);
    EXPECT_FALSE(MediumScanStore(db()).isIncomplete(media));

    EXPECT_EQ(digest(media), cleanScanDigest());
}

TEST_P(UpdateByChangesTest, ADryRunOrARefusedReportWritesNothing) {
    makeTree();
    scan();
    const qint32 media = engine().media().id;
    const QStringList before = digest(media);
    writeFile(root + "/new.txt", "november");
    QFile::remove(root + "/b.txt");
    byChanges = true;
    host().applyChanges = false;
    scan(QString(), true, media);
    ASSERT_EQ(host().reports.size(), 1);
    EXPECT_EQ(host().reports.first().count(), 2);
    EXPECT_FALSE(engine().changesApplied());
    EXPECT_EQ(digest(media), before);
    EXPECT_FALSE(MediumScanStore(db()).isIncomplete(media));
}

TEST_P(UpdateByChangesTest, NothingChangedWritesNothing) {
    makeTree();
    scan();
    const qint32 media = engine().media().id;
    const qint64 maxKey = scalar("select max(IDFile) from Files");
    ASSERT_EQ(db().execute_Sql("update Files set OptionalDescription = 'kept'", "test.mark").Number,
              0);
    byChanges = true;
    scan(QString(), true, media);
    ASSERT_EQ(host().reports.size(), 1);
    EXPECT_TRUE(host().reports.first().isEmpty());
    EXPECT_EQ(host().reports.first().unchanged, 7);
    EXPECT_EQ(scalar("select count(*) from Files where OptionalDescription = 'kept'"),
              scalar("select count(*) from Files"));
    EXPECT_EQ(scalar("select max(IDFile) from Files"), maxKey);
    EXPECT_EQ(engine().filesScanned(), 7);
}

TEST_P(UpdateByChangesTest, AStopKeepsWhatWasAppliedAndTheNextUpdateFinishes) {
    makeTree();
    scan();
    const qint32 media = engine().media().id;
    for (int i = 0; i < 40; ++i)
        writeFile(root + QStringLiteral("/batch/f%1.txt").arg(i, 2, 10, QLatin1Char('0')),
                  "word" + QByteArray::number(i));
    QFile::remove(root + "/gone.txt");

    byChanges = true;
    int applied = 0;
    host().onProgress = [&](const QuorvaneCataloguing::ScanProgress&) {
        // Progress after the report comes from the changes being applied.
        if (!host().reports.isEmpty() && ++applied == 15)
            engine().set_AddingProcess(false);
    };
    scan(QString(), true, media);
    host().onProgress = nullptr;
    const qint64 written = scalar(QStringLiteral("select count(*) from Files where IDMedia = %1 "
                                                 "and FolderName = '/batch/'")
                                      .arg(media));
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 41);
    // Removals go first.
    EXPECT_EQ(scalar("select count(*) from Files where FileName = 'gone.txt'"), 0);
    EXPECT_TRUE(MediumScanStore(db()).isIncomplete(media));

    host().reports.clear();
    scan(QString(), true, media);
    ASSERT_EQ(host().reports.size(), 1);
    const ChangeReport& rest = host().reports.first();
    EXPECT_TRUE(rest.removed.isEmpty());
    // 40 files and the folder's row in all.
    EXPECT_EQ(rest.added.size() + rest.addedFolders.size() + written, 41);
    EXPECT_FALSE(MediumScanStore(db()).isIncomplete(media));
    EXPECT_EQ(digest(media), cleanScanDigest());
}

// Quick: a folder not modified since its row was written, with as many
// entries as stored, keeps its files unseen (and the report names it); a
// folder with a new entry, or another count under an old time, is looked at.
TEST_P(UpdateByChangesTest, AQuickUpdateLeavesUnmodifiedFoldersUnseenAndSaysWhich) {
    makeTree();
    for (const char* folder : {"", "/sub", "/old"})
        setModified(root + QLatin1String(folder), -100);
    scan();
    const qint32 media = engine().media().id;
    ASSERT_NE(media, 0);
    // Rewritten in place: its folder's time does not change.
    writeFile(root + "/sub/c.txt", "charlie and more");
    writeFile(root + "/new.txt", "november");
    // A new entry under a time set back: the count tells.
    writeFile(root + "/old/y.txt", "yankee");
    setModified(root + "/old", -100);

    byChanges = true;
    quick = true;
    scan(QString(), true, media);
    ASSERT_EQ(host().reports.size(), 1);
    const ChangeReport quickReport = host().reports.first();
    EXPECT_EQ(quickReport.skippedFolders, QStringList{"/sub/"});
    EXPECT_EQ(paths(quickReport.added), (QStringList{"/new.txt", "/old/y.txt"}));
    EXPECT_TRUE(quickReport.changed.isEmpty());
    EXPECT_TRUE(quickReport.removed.isEmpty());
    // a, b, gone, arch.zip, old/x.txt seen; c.txt and moveme.dat unseen.
    EXPECT_EQ(quickReport.unchanged, 7);
    EXPECT_EQ(engine().filesScanned(), 7);

    // Without it the rewritten file is found.
    quick = false;
    host().reports.clear();
    scan(QString(), true, media);
    ASSERT_EQ(host().reports.size(), 1);
    EXPECT_TRUE(host().reports.first().skippedFolders.isEmpty());
    EXPECT_EQ(paths(host().reports.first().changed), QStringList{"/sub/c.txt"});
    EXPECT_TRUE(host().reports.first().added.isEmpty());
    EXPECT_EQ(digest(media), cleanScanDigest());
}

} // namespace

QUORVANE_ENGINE_TEST_SUITE(UpdateByChangesTest);
} // namespace QuorvaneTest
