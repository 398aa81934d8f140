// Content analysis with words and thumbnails made ahead on several workers:
// the rows, and the order they were written in (so their keys), are those
// of a run on one thread, on both engines; a damaged picture or archive
// among good files costs only its own content; a stop ends the run at once
// and leaves no thumbnail behind.

#include "ScanFixture.h"

#include "ArchiveAhead.h"
#include "ArchiveFixtures.h"
#include "Mp3Fixture.h"
#include "StoredRows.h"
#include "ZipTestWriter.h"

#include "catalogue/KeptTotals.h"
#include "foundation/Helpers.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>

using namespace QuorvaneSDK;

namespace QuorvaneTest {
namespace {

class ParallelAnalysisTest : public ScanTest {
protected:
    void SetUp() override {
        ScanTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        settings.CreateWordIndex = true;
        settings.CreateWordMaxWords = 200;
        settings.ImportPreviewText = true;
        settings.ImportPreviewMaxSize = 2;
        settings.ImportPreviewImage = true;
        settings.ScanCompressedFiles = true;
        settings.ScanCompressedFilesMaxSize = 1000;
        catalogueStores = true;
    }
    void TearDown() override {
        qunsetenv("QUORVANE_CONTENT_WORKERS");
        QuorvaneCataloguing::ArchiveAhead::kMaxEntries = m_maxEntries;
        QuorvaneCataloguing::ArchiveAhead::kMaxKeptBytes = m_maxKept;
        ScanTest::TearDown();
    }

    // Texts, pictures, songs and archives in two folders, with a damaged
    // picture and a damaged archive among them.
    void makeMixedTree() {
        QRandomGenerator words(7);
        for (int i = 0; i < 24; ++i) {
            QByteArray text;
            for (int w = 0; w < 300; ++w) {
                const int n = int(words.bounded(500));
                text += QByteArray("wor") + char('a' + n % 26) + char('a' + n / 26) + ' ';
            }
            writeFile(root + QStringLiteral("/docs/note%1.txt").arg(i, 2, 10, QLatin1Char('0')),
                      text);
        }
        for (int i = 0; i < 8; ++i) {
            QImage picture(300 + 20 * i, 200, QImage::Format_RGB32);
            picture.fill(QColor(30 * i, 100, 200 - 20 * i));
            QDir().mkpath(root + "/photos");
            ASSERT_TRUE(picture.save(root + QStringLiteral("/photos/p%1.jpg").arg(i), "JPEG"));
        }
        writeFile(root + "/photos/p3b broken.jpg",
                  QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(500, '\x13'));
        writeFile(root + "/docs/song.mp3",
                  Mp3Fixture::frames(10, 417) + Mp3Fixture::id3v1("Blue Moon", "The Band"));
        writeFile(root + "/docs/pack.zip",
                  makeRawZip({rawEntry("inside/a.txt", "alpha beta gamma delta"),
                              rawEntry("inside/b.txt", "epsilon zeta theta")}));
        writeFile(root + "/docs/pack2 broken.zip",
                  makeRawZip({rawEntry("c.txt", "iota kappa")}).left(40));
    }

    void scanWith(int workers, const QString& label, const QString& serialNumber) {
        qputenv("QUORVANE_CONTENT_WORKERS", QByteArray::number(workers));
        serial = serialNumber;
        scan(label);
    }
    qint32 mediumOf(const QString& label) {
        return qint32(
            scalar(QStringLiteral("SELECT IDMedia FROM Media WHERE MediaName = '%1'").arg(label)));
    }
    // Archives whose entries are texts, pictures and songs, two entries of
    // one name in different folders, an entry too large to extract, a tar
    // (read again from its start for an entry extracted after its listing)
    // and a ZIP with a damaged entry among good ones.
    void makeArchiveTree() {
        QList<RawZipEntry> entries;
        for (int i = 0; i < 12; ++i)
            entries << rawEntry(QStringLiteral("texts/t%1.txt").arg(i).toUtf8(),
                                QStringLiteral("entry%1 words of archived text number%1")
                                    .arg(QChar('a' + i))
                                    .toUtf8());
        entries << rawEntry("one/same.txt", "first sameword text")
                << rawEntry("two/same.txt", "second otherword text");
        const auto jpegOf = [](int width, int height, QColor colour) {
            QImage picture(width, height, QImage::Format_RGB32);
            picture.fill(colour);
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "JPEG");
            return jpeg;
        };
        entries << rawEntry("pics/big.jpg", jpegOf(320, 240, QColor(10, 120, 200)))
                << rawEntry("pics/small.jpg", jpegOf(40, 30, QColor(200, 20, 20)))
                << rawEntry("pics/bad.jpg", QByteArray("\xff\xd8\xff\xe0", 4) + "junk")
                << rawEntry("music/song.mp3",
                            Mp3Fixture::frames(6, 417) + Mp3Fixture::id3v1("Inner", "Zipped"))
                << rawEntry("huge.txt", QByteArray(1200 * 1000, 'x'));
        RawZipEntry liar = rawEntry("liar.txt", "short");
        liar.claimedSize = 400;
        entries << liar;
        writeFile(root + "/arch/mixed.zip", makeRawZip(entries));
        writeFile(root + "/arch/second.zip",
                  makeRawZip({rawEntry("x/readme.txt", "zeta second archive readme"),
                              rawEntry("y/readme.txt", "theta another readme")}));
        writeFile(
            root + "/arch/plain.tar",
            makeTar({{"a/one.txt", "tarred first words", '0', -1},
                     {"b/one.txt", "tarred second words", '0', -1},
                     {"b/tune.mp3",
                      Mp3Fixture::frames(4, 417) + Mp3Fixture::id3v1("Tarred", "Band"), '0', -1}}));
        writeFile(root + "/arch/after.txt", "a plain text after the archives");
        // Longer than the previews keep: cut, with the marker.
        QByteArray longText;
        for (int i = 0; longText.size() < 5000; ++i)
            longText += "line " + QByteArray::number(i) + " of a long text\n";
        writeFile(root + "/arch/long.txt", longText);
        writeFile(root + "/arch/longer.zip", makeRawZip({rawEntry("long.txt", longText)}));
    }
    // The rows of archive entries and their content, in key order.
    QStringList containedOrder(qint32 media) {
        const QString of = QStringLiteral(" JOIN FilesContained c ON c.IDFileContained = "
                                          "x.IDFileContained JOIN Files f ON f.IDFile = c.IDFile "
                                          "WHERE f.IDMedia = ") +
                           QString::number(media);
        QStringList out;
        for (const QString& query :
             {"SELECT f.FileName, x.FilePath, x.FileName, x.FileSize FROM FilesContained x JOIN "
              "Files f ON f.IDFile = x.IDFile WHERE f.IDMedia = " +
                  QString::number(media) + " ORDER BY x.IDFileContained",
              "SELECT c.FilePath, c.FileName, w.Word FROM WordsFileContainedIndex x JOIN Words w "
              "ON w.IDWord = x.IDWord" +
                  of + " ORDER BY x.IDIndex",
              "SELECT c.FilePath, c.FileName, x.Title, x.Artist FROM Mp3TagsFileContained x" + of +
                  " ORDER BY x.IDMP3Tag",
              "SELECT c.FilePath, c.FileName, x.Type, x.PreviewText, length(x.PreviewBinary) FROM "
              "PreviewFileContained x" +
                  of + " ORDER BY c.IDFileContained, x.Type"})
            out << queryRows(db(), query);
        return out;
    }
    const size_t m_maxEntries = QuorvaneCataloguing::ArchiveAhead::kMaxEntries;
    const qint64 m_maxKept = QuorvaneCataloguing::ArchiveAhead::kMaxKeptBytes;

    // The dependent rows of a medium in the order they were written (by
    // key), each named by its file; and the sizes of the picture previews.
    QStringList writeOrder(qint32 media) {
        const QString of =
            QStringLiteral(" JOIN Files f ON f.IDFile = x.IDFile WHERE f.IDMedia = ") +
            QString::number(media);
        QStringList out;
        for (const QString& query :
             {"SELECT f.FileName, x.FileName FROM FilesContained x" + of +
                  " ORDER BY x.IDFileContained",
              "SELECT f.FileName, w.Word FROM WordsFileIndex x JOIN Words w ON w.IDWord = "
              "x.IDWord" +
                  of + " ORDER BY x.IDIndex",
              "SELECT f.FileName, x.Title FROM Mp3TagsFile x" + of + " ORDER BY x.IDMP3Tag",
              "SELECT f.FileName, x.Type, length(x.PreviewBinary) FROM PreviewFile x" + of +
                  " ORDER BY f.IDFile, x.Type"})
            out << queryRows(db(), query);
        return out;
    }
};

TEST_P(ParallelAnalysisTest, SeveralWorkersStoreTheRowsOfOneInTheSameOrder) {
    makeMixedTree();
    scanWith(1, "One", "SERIAL-1");
    scanWith(3, "Many", "SERIAL-3");
    const qint32 one = mediumOf("One"), many = mediumOf("Many");
    ASSERT_GT(one, 0);
    ASSERT_GT(many, 0);
    const QStringList stored = storedMediumRows(db(), one);
    EXPECT_EQ(storedMediumRows(db(), many), stored);
    EXPECT_EQ(writeOrder(many), writeOrder(one));
    // The damaged files are catalogued; their neighbours have their content.
    EXPECT_TRUE(stored.contains("preview:/photos/|p4.jpg|0|")) << stored.join('\n').toStdString();
    EXPECT_TRUE(stored.filter("file:/photos/|p3b broken.jpg|").size() == 1);
    EXPECT_TRUE(stored.filter("entry:/docs/|pack.zip|").size() == 2);
    EXPECT_GT(stored.filter("word:/docs/|note23.txt|").size(), 100);
    EXPECT_TRUE(stored.filter("mp3:/docs/|song.mp3|Blue Moon").size() == 1);
    // No thumbnail is left in the work folder.
    EXPECT_EQ(QDir(get_AppFolder(AppFolder::Uncompress)).entryList({"*.jpg"}, QDir::Files),
              QStringList());
}

// Archives listed and their entries analysed on the workers: the same
// rows in the same order as on one thread, also when an archive is too
// large to be made ahead (the writer lists it) or passes the bytes kept
// ahead (the writer extracts the later entries itself); nothing is left in
// the work folders.
TEST_P(ParallelAnalysisTest, ArchivesMadeAheadStoreTheRowsOfOneThread) {
    makeArchiveTree();
    scanWith(1, "One", "SERIAL-1");
    const qint32 one = mediumOf("One");
    ASSERT_GT(one, 0);
    const QStringList contained = containedOrder(one);
    // The content of the entries is there to compare.
    const QString all = contained.join('\n');
    EXPECT_TRUE(all.contains("|one.txt|second")) << all.toStdString();
    EXPECT_TRUE(all.contains("|same.txt|otherword")) << all.toStdString();
    EXPECT_TRUE(all.contains("|song.mp3|Inner|Zipped")) << all.toStdString();
    EXPECT_TRUE(all.contains("|tune.mp3|Tarred|Band")) << all.toStdString();
    EXPECT_TRUE(all.contains("|small.jpg|0||")) << all.toStdString();
    EXPECT_TRUE(all.contains("|big.jpg|0||")) << all.toStdString();
    EXPECT_TRUE(all.contains("|t11.txt|entryl")) << all.toStdString();
    EXPECT_FALSE(all.contains("|huge.txt|x")) << all.toStdString();
    EXPECT_TRUE(all.contains("|long.txt|1|line 0 of a long text")) << all.toStdString();
    EXPECT_TRUE(all.contains("TRUNCATED")) << all.toStdString();

    struct Limits {
        const char* name;
        size_t entries;
        qint64 kept;
    } const limits[] = {{"ahead", m_maxEntries, m_maxKept},
                        {"too many entries", 5, m_maxKept},
                        {"kept bytes passed", m_maxEntries, 1}};
    int run = 0;
    for (const Limits& limit : limits) {
        SCOPED_TRACE(limit.name);
        QuorvaneCataloguing::ArchiveAhead::kMaxEntries = limit.entries;
        QuorvaneCataloguing::ArchiveAhead::kMaxKeptBytes = limit.kept;
        const QString label = QStringLiteral("Many%1").arg(++run);
        scanWith(3, label, QStringLiteral("SERIAL-M%1").arg(run));
        const qint32 many = mediumOf(label);
        ASSERT_GT(many, 0);
        EXPECT_EQ(storedMediumRows(db(), many), storedMediumRows(db(), one));
        EXPECT_EQ(containedOrder(many), contained);
        EXPECT_EQ(writeOrder(many), writeOrder(one));
        EXPECT_EQ(QDir(get_AppFolder(AppFolder::Uncompress)).entryList({"*.jpg"}, QDir::Files),
                  QStringList());
    }
}

// A folder's rows are written before its files are analysed (in groups,
// the next group's rows before the group before it is analysed, and all
// before a sub-folder's row): each file's words and preview still go to
// its own row, in a fresh scan and in an update of the medium.
TEST_P(ParallelAnalysisTest, ContentGoesToTheRowOfItsOwnFile) {
    // More files in one folder than wait at once (two groups), and a
    // sub-folder between.
    const auto code = [](int i) { return QString(QChar('a' + i / 26)) + QChar('a' + i % 26); };
    for (int i = 0; i < 150; ++i) {
        const QString folder = i < 140 ? QStringLiteral("/many/") : QStringLiteral("/many/sub/");
        writeFile(root + folder + "t" + code(i) + ".txt",
                  ("mark" + code(i) + " shared words here").toUtf8());
    }
    const QString misplaced =
        "SELECT count(*) FROM WordsFileIndex x JOIN Words w ON w.IDWord = x.IDWord JOIN Files f "
        "ON f.IDFile = x.IDFile WHERE w.Word LIKE 'mark%' AND 't' || substr(w.Word, 5) || '.txt' "
        "<> f.FileName";
    const QString marked = "SELECT count(*) FROM WordsFileIndex x JOIN Words w ON w.IDWord = "
                           "x.IDWord WHERE w.Word LIKE 'mark%'";
    const QString previews =
        "SELECT count(*) FROM PreviewFile p JOIN Files f ON f.IDFile = p.IDFile WHERE "
        "p.PreviewText LIKE 'mark' || substr(f.FileName, 2, 2) || ' %'";
    for (int workers : {1, 3}) {
        SCOPED_TRACE(workers);
        scanWith(workers, QStringLiteral("Many%1").arg(workers),
                 QStringLiteral("S%1").arg(workers));
        const qint32 media = mediumOf(QStringLiteral("Many%1").arg(workers));
        ASSERT_GT(media, 0);
        EXPECT_EQ(scalar(misplaced), 0);
        EXPECT_EQ(scalar(marked), 150);
        EXPECT_EQ(scalar(previews), 150);
        // Scanned again over its rows (appended: each folder's old rows go
        // as it is entered), the content follows the new rows.
        host().answerYes = false;
        scan(QStringLiteral("Many%1").arg(workers), true, media);
        EXPECT_EQ(scalar(misplaced), 0);
        EXPECT_EQ(scalar(marked), 150);
        EXPECT_EQ(scalar(previews), 150);
        db().execute_Sql(QStringLiteral("DELETE FROM Media WHERE IDMedia = %1").arg(media),
                         QStringLiteral("test"));
    }
}

// The run's connection reads its pages without the memory map (it writes
// many rows and reads little else) and has the map back afterwards.
TEST_P(ParallelAnalysisTest, TheRunWritesWithoutTheMemoryMapAndGivesItBack) {
    if (isPostgres())
        GTEST_SKIP() << "no memory map on a server connection";
    makeMixedTree();
    const qint64 before = scalar("PRAGMA mmap_size");
    ASSERT_GT(before, 0);
    // The map's size when the run reports its first files written.
    std::optional<qint64> during;
    host().onProgress = [&](const QuorvaneCataloguing::ScanProgress& p) {
        if (p.files > 0 && !during)
            during = scalar("PRAGMA mmap_size");
    };
    scanWith(3, "Mapped", "SERIAL-M");
    EXPECT_EQ(during, 0);
    EXPECT_EQ(scalar("PRAGMA mmap_size"), before);
    EXPECT_GT(scalar("SELECT count(*) FROM WordsFileIndex"), 0);
}

TEST_P(ParallelAnalysisTest, AStopEndsTheRunAtOnceAndLeavesNoThumbnail) {
    makeMixedTree();
    host().onProgress = [this](const QuorvaneCataloguing::ScanProgress& p) {
        if (p.files == 12) {
            engine().set_ScanningInProcess(false);
            engine().set_AddingProcess(false);
        }
    };
    scanWith(3, "Stopped", "SERIAL-S");
    EXPECT_EQ(engine().filesScanned(), 12);
    EXPECT_EQ(host().finishedCalls, 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM Files WHERE FileName <> '##nullfile##'"), 12);
    // The rows written have their content: none was left for later.
    EXPECT_GT(scalar("SELECT count(*) FROM Files WHERE FileExtension = 'txt'"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM Files f WHERE f.FileExtension = 'txt' AND NOT EXISTS "
                     "(SELECT 1 FROM WordsFileIndex w WHERE w.IDFile = f.IDFile)"),
              0);
    EXPECT_EQ(QDir(get_AppFolder(AppFolder::Uncompress)).entryList({"*.jpg"}, QDir::Files),
              QStringList());
    const std::optional<QList<KeptTotals::Difference>> wrong = KeptTotals(db()).differences();
    ASSERT_TRUE(wrong);
    EXPECT_TRUE(wrong->isEmpty());
}

} // namespace

QUORVANE_ENGINE_TEST_SUITE(ParallelAnalysisTest);

} // namespace QuorvaneTest
