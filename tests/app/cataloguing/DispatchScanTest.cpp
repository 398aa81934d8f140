// Content dispatch of plain files met by the walk: text to words and text
// previews, pictures to image previews, MP3 files to tags, keyed by the
// row just written.

#include "ScanFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "Mp3Fixture.h"
#include "ZipTestWriter.h"

using namespace QuorvaneSDK;

namespace QuorvaneTest {
namespace {

// Passes a RecordingStores to each scan, so content calls are collected in stores.calls rather
// than written to tables; the tests then match those calls against the IDFile of the row the scan
// stored for each file.
class DispatchScanTest : public ScanTest {
protected:
    // The name goes straight into the SQL text, so the test file names used with it hold no single
    // quote.
    qint32 fileId(const QString& name) {
        return static_cast<qint32>(
            scalar(QStringLiteral("select IDFile from Files where FileName = '%1'").arg(name)));
    }
    // Flattens each call to what:id:detail and sorts the list, so comparisons do not depend on the
    // order the walk met the files; for example, a tags call for row 3 becomes "tags:3:song.mp3".
    QStringList callsById() const {
        QStringList out;
        for (const auto& c : stores.calls)
            out.append(c.what + ":" + QString::number(c.id) + ":" + c.detail);
        out.sort();
        return out;
    }
    RecordingStores stores;
};

TEST_P(DispatchScanTest, EachKindOfFileGetsItsAnalysisUnderItsOwnRow) {
    // An ID3 header followed by filler bytes is enough for the file to be dispatched as an MP3 and
    // get a tags call.
    writeFile(root + "/song.mp3", QByteArray("ID3\x03\x00") + QByteArray(200, '\x01'));
    writeFile(root + "/pic.gif", QByteArray("GIF89a") + QByteArray(40, '\x02'));
    writeFile(root + "/doc.txt", "hello there");
    // Three blanks hold no word, so this file checks that a preview can come without a word call.
    writeFile(root + "/blank.txt", "   ");
    settings.CreateWordIndex = true;
    settings.CreateWordMaxWords = 100;
    settings.ImportPreviewText = true;
    settings.ImportPreviewImage = true;
    // The stores passed last receive every content call of this scan.
    scan(QString(), false, 0, &stores);
    const auto id = [this](const char* name) { return QString::number(fileId(name)); };
    QStringList expected = {
        "tags:" + id("song.mp3") + ":song.mp3",
        "preview-image:" + id("pic.gif") + ":" + root + "/pic.gif",
        "words:" + id("doc.txt") + ":hello,there",
        "preview-text:" + id("doc.txt") + ":doc.txt",
        // A text without words gets a preview but no word call.
        "preview-text:" + id("blank.txt") + ":blank.txt",
    };
    // Sorted like callsById, so only the set of calls is compared and not their order.
    expected.sort();
    EXPECT_EQ(callsById(), expected);
    // Every call here is for a plain file's row; none is for a contained entry.
    for (const auto& c : stores.calls)
        EXPECT_EQ(c.target, Targets::File);
    EXPECT_TRUE(QFile::exists(root + "/pic.gif")); // the picture itself is never removed
}

TEST_P(DispatchScanTest, ThumbnailMadeAsideIsRemovedAfterItsPreview) {
    writeFile(root + "/pic.gif", QByteArray("GIF89a") + QByteArray(40, '\x02'));
    const QString thumbnail = makeTempFolder() + "/thumb.jpg";
    // The recording store reports a thumbnail in a separate temporary folder, and the preview
    // call's detail must be that path rather than the picture's.
    stores.thumbnailToMake = thumbnail;
    settings.ImportPreviewImage = true;
    scan(QString(), false, 0, &stores);
    ASSERT_EQ(stores.calls.size(), 1);
    EXPECT_EQ(stores.calls[0].detail, thumbnail);
    // Once its preview is stored, the thumbnail made aside is deleted, while the picture it came
    // from stays.
    EXPECT_FALSE(QFile::exists(thumbnail));
    EXPECT_TRUE(QFile::exists(root + "/pic.gif"));
}

TEST_P(DispatchScanTest, MP3TagsAreStoredWhateverTheSettingsSay) {
    writeFile(root + "/song.mp3", QByteArray("ID3\x03\x00") + QByteArray(200, '\x01'));
    writeFile(root + "/doc.txt", "hello there");
    writeFile(root + "/pic.gif", QByteArray("GIF89a") + QByteArray(40, '\x02'));
    // No settings are turned on, so words and previews stay off, yet the song still gets its tags
    // call.
    scan(QString(), false, 0, &stores);
    EXPECT_EQ(callsById(),
              QStringList{"tags:" + QString::number(fileId("song.mp3")) + ":song.mp3"});
}

TEST_P(DispatchScanTest, CatalogueStoresReceiveWordsPreviewsAndTags) {
    writeFile(root + "/doc.txt", "hello there general");
    writeFile(root + "/song.mp3", QByteArray("ID3\x03\x00") + QByteArray(200, '\x01'));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(root + "/pic.bmp"));
    ASSERT_TRUE(picture.save(root + "/photo.jpg", "JPEG"));
    const QString wordDocument = QStringLiteral(QUORVANE_DOC_FIXTURES "/simple.doc");
    ASSERT_TRUE(QFile::copy(wordDocument, root + "/letter.doc"));
    writeFile(root + "/music.zip",
              makeRawZip({rawEntry("inner.mp3", QByteArray("ID3\x03\x00") + QByteArray(90, 1))}));
    settings.CreateWordIndex = true;
    settings.CreateWordMaxWords = 100;
    settings.ImportPreviewText = true;
    settings.ImportPreviewMaxSize = 4;
    settings.ImportPreviewImage = true;
    settings.ScanCompressedFiles = true;
    settings.ScanCompressedFilesMaxSize = 100;
    // Real catalogue tables take the content instead of a recorder, so the tests count the rows
    // per key.
    catalogueStores = true;
    scan();
    const auto count = [this](const QString& table, const QString& key, qint32 id) {
        return scalar(
            QStringLiteral("select count(*) from %1 where %2 = %3").arg(table, key).arg(id));
    };
    // "hello there general" gives three words, so three index rows for the file.
    EXPECT_EQ(count("WordsFileIndex", "IDFile", fileId("doc.txt")), 3);
    EXPECT_EQ(count("PreviewFile", "IDFile", fileId("doc.txt")), 1);
    EXPECT_EQ(count("PreviewFile", "IDFile", fileId("pic.bmp")), 1);
    EXPECT_EQ(count("PreviewFile", "IDFile", fileId("photo.jpg")), 1);
    EXPECT_GT(count("WordsFileIndex", "IDFile", fileId("letter.doc")), 0);
    EXPECT_EQ(count("Mp3TagsFile", "IDFile", fileId("song.mp3")), 1);
    // The MP3 inside the ZIP has a row of its own in FilesContained, and its tags are keyed by
    // that row.
    const qint32 inner = static_cast<qint32>(
        scalar("select IDFileContained from FilesContained where FileName = 'inner.mp3'"));
    ASSERT_GT(inner, 0);
    EXPECT_EQ(count("Mp3TagsFileContained", "IDFileContained", inner), 1);
    // Only the plain song has a row in Mp3TagsFile; the inner song's tags went to the contained
    // table.
    EXPECT_EQ(scalar("select count(*) from Mp3TagsFile"), 1);
    EXPECT_TRUE(QFile::exists(root + "/pic.bmp"));
}

// Tags of an MP3 inside an archive are kept under the entry; the tag search
// finds the archive (as a file result) and, among contained files, the entry.
TEST_P(DispatchScanTest, Mp3InsideAnArchiveIsFoundByItsTags) {
    // Builds MP3 frames followed by an ID3v1 tag with the given title and artist.
    const auto mp3 = [](const QByteArray& title, const QByteArray& artist) {
        return Mp3Fixture::frames(10, 417) + Mp3Fixture::id3v1(title, artist, "Nights");
    };
    writeFile(root + "/music.zip", makeRawZip({rawEntry("inner.mp3", mp3("Blue Moon", "The Band")),
                                               rawEntry("other.mp3", mp3("Red Sun", "Others")),
                                               rawEntry("notes.txt", "no tags here")}));
    writeFile(root + "/song.mp3", mp3("Blue Sky", "Solo"));
    settings.ScanCompressedFiles = true;
    settings.ScanCompressedFilesMaxSize = 100;
    catalogueStores = true;
    scan();
    ASSERT_EQ(scalar("select count(*) from Mp3TagsFileContained"), 2);

    // Runs the same criteria through the general search or through search_MP3, and returns folder
    // plus name for each result.
    const auto byTags = [this](const QString& title, const QString& artist, bool viaSearch) {
        SearchCriteria c;
        c.MP3.Title = title;
        c.MP3.Artist = artist;
        QStringList names;
        for (const FileQuorvane& f :
             viaSearch ? main().search(c, false, true) : main().search_MP3(c))
            names << f.FolderName + f.Name;
        return names;
    };
    for (const bool viaSearch : {false, true}) {
        // The lowercase "blue" matches both "Blue Moon" and "Blue Sky".
        EXPECT_EQ(byTags("blue", "", viaSearch), (QStringList{"/music.zip", "/song.mp3"}));
        EXPECT_EQ(byTags("moon", "", viaSearch), QStringList{"/music.zip"});
        EXPECT_EQ(byTags("", "", viaSearch),
                  (QStringList{"/music.zip", "/music.zip", "/song.mp3"})); // once per entry
        // Title and artist must both match; "Red Sun" by "Others" fails the title, so nothing is
        // returned.
        EXPECT_EQ(byTags("blue", "others", viaSearch), QStringList{});
    }
    SearchCriteria limited;
    limited.MaxRows = 2;
    // Three tagged results exist, and MaxRows caps them at two.
    EXPECT_EQ(main().search_MP3(limited).size(), 2);

    // Contained files asked for with tags: the matching entries themselves.
    SearchCriteriaCompressed cc;
    // Date and size are set aside so that only the artist narrows the entries.
    cc.SearchCriteria.Date.IgnoreThis = true;
    cc.SearchCriteria.Size.IgnoreThis = true;
    cc.SearchCriteria.MP3.Artist = "band";
    // "band" matches "The Band" only, so inner.mp3 is the single entry returned.
    const QList<FileQuorvaneCompressed> entries = main().search_Compressed(cc);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].Name, "inner.mp3");
    EXPECT_EQ(entries[0].ParentFile.Name, "music.zip");
    // A first argument of 0 with the entry's id reads the tags kept under the contained row.
    EXPECT_EQ(main().get_FileMP3Info(0, entries[0].id).Title, "Blue Moon");
    cc.SearchCriteria.MP3.Artist = "nobody";
    EXPECT_TRUE(main().search_Compressed(cc).isEmpty());
    // Listing an archive ignores the tags, as every other criterion.
    cc.IDParent = entries[0].ParentFile.id;
    // With a parent archive given, all three entries come back, including notes.txt, which has no
    // tags.
    EXPECT_EQ(main().search_Compressed(cc).size(), 3);

    // A name search with archives is not narrowed by tags it was not asked
    // to search.
    SearchCriteria byName;
    byName.FileName = "mp3";
    byName.Date.IgnoreThis = true;
    byName.Size.IgnoreThis = true;
    byName.MP3.Title = "absent";
    QStringList names;
    for (const FileQuorvane& f : main().search(byName, true, false))
        names << f.Name;
    // The search by name matches song.mp3 and the two MP3 entries, each of which is reported as
    // music.zip; the title "absent" removes none of them.
    EXPECT_EQ(names, (QStringList{"song.mp3", "music.zip", "music.zip"}));
}

} // namespace

QUORVANE_ENGINE_TEST_SUITE(DispatchScanTest);

} // namespace QuorvaneTest
