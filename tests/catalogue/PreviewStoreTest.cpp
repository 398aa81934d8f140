/*
 * Tests the preview store through the catalogue's handle_Preview: posting text or pictures for a
 * file or an archive entry, reading them back, and the rows left in PreviewFile and
 * PreviewFileContained. The fixture creates one medium and one file in SetUp. Its helpers build an
 * ItemPreview with either Post or Get filled and pick the IDFile or IDFileContained key from
 * Targets. The tests cover byte-exact picture storage, which preview replaces which, text limits
 * and the truncation marker, swallowed failures, work inside a BatchScope, thumbnails from
 * get_JPGDetails, and held replacements sent together. The suite is instantiated per engine by
 * QUORVANE_ENGINE_TEST_SUITE at the end.
 */
#include "CatalogueFixture.h"
#include "StoredRows.h"

#include "analysis/cDIBSection.h"
#include "catalogue/PreviewStore.h"
#include "engine/BatchScope.h"
#include "foundation/Helpers.h"

#include <NX_TextExtractor/Extractor.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

using namespace QuorvaneSDK;
using namespace QuorvaneTest;

namespace {

// A JPEG picture followed by filler bytes of every value up to `size`
// bytes; decoders stop at the end-of-picture marker.
QByteArray pictureBytes(QSize picture, qsizetype size, QColor colour = Qt::red) {
    // A single-colour picture, so the decoded size is the only thing the tests compare.
    QImage image(picture, QImage::Format_RGB888);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    // Appends 0, 1, …, 255, 0, … until the length reaches size. When the encoded JPEG is already
    // that long (every call with size 0), nothing is appended and the result may be longer than
    // size.
    for (qsizetype i = 0; bytes.size() < size; ++i)
        bytes.append(static_cast<char>(i % 256));
    return bytes;
}

class PreviewStoreTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // Stops before adding rows when the base setup skipped or failed, so no test runs against
        // an unusable catalogue.
        if (IsSkipped() || HasFatalFailure())
            return;
        // write() puts every posted picture and text file in this folder, so it must exist.
        ASSERT_TRUE(folder.isValid());
        media = addMedia(QStringLiteral("Pictures"));
        // The key most tests post to and read from; each test starts with it having no previews.
        file = addFile(media, QStringLiteral("/p/"), QStringLiteral("a.jpg"));
    }

    // Truncates, so writing the same name again (big.jpg in the thumbnail loop) replaces the
    // content. The QFile closes when it goes out of scope at return, which flushes the bytes
    // before the caller uses the returned absolute path.
    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(folder.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return f.fileName();
    }

    // A post reads nothing, so handle_Preview must return an empty record.
    // RecordReturnedOnlyWhenSomethingWasRead relies on this rule.
    void postText(qint32 id, const QString& text, qint16 maxKB = 0,
                  Targets target = Targets::File) {
        ItemPreview item;
        item.Post.Preview = Preview::Text;
        (target == Targets::File ? item.Post.IDFile : item.Post.IDFileContained) = id;
        item.Post.TextToParse = text;
        item.Post.TextMaxSizeKB = maxKB;
        EXPECT_EQ(main().handle_Preview(item), ItemPreview{});
    }
    void postImage(qint32 id, const QString& path, Targets target = Targets::File) {
        ItemPreview item;
        item.Post.Preview = Preview::Image;
        (target == Targets::File ? item.Post.IDFile : item.Post.IDFileContained) = id;
        item.Post.ImageFileName = path;
        // The returned record is ignored here. Tests check pictures only by reading them back or
        // counting rows.
        main().handle_Preview(item);
    }
    QString readText(qint32 id, Targets target = Targets::File) {
        ItemPreview item;
        item.Get.Preview = Preview::Text;
        (target == Targets::File ? item.Get.IDFile : item.Get.IDFileContained) = id;
        // handle_Preview fills item.Get.Text in the argument itself. The returned copy must carry
        // the same text.
        const ItemPreview copy = main().handle_Preview(item);
        EXPECT_EQ(copy.Get.Text, item.Get.Text);
        return item.Get.Text;
    }
    QImage readImage(qint32 id, Targets target = Targets::File) {
        ItemPreview item;
        item.Get.Preview = Preview::Image;
        (target == Targets::File ? item.Get.IDFile : item.Get.IDFileContained) = id;
        main().handle_Preview(item);
        return item.Get.Image;
    }
    // Reads the raw column of the Type 0 row. The first test shows that a posted picture lands in
    // that row. Exactly one such row is expected.
    QByteArray storedBytes(qint32 id, Targets target = Targets::File) {
        const QString sql = target == Targets::File
                                ? QStringLiteral("select PreviewBinary from PreviewFile where "
                                                 "IDFile = %1 and Type = 0")
                                : QStringLiteral("select PreviewBinary from PreviewFileContained "
                                                 "where IDFileContained = %1 and Type = 0");
        const std::optional<Recordset> rs = db().get_Recordset(sql.arg(id), QStringLiteral("t"));
        EXPECT_TRUE(rs && rs->RecordCount() == 1);
        // Falls back to empty bytes when there is no row, so the comparison fails instead of
        // dereferencing an empty recordset.
        return rs && rs->RecordCount() > 0 ? rs->toBytes(QStringLiteral("PreviewBinary"))
                                           : QByteArray();
    }
    // Counts previews of every type, but only in PreviewFile. Archive entries are not counted
    // here.
    qint64 rowsOf(qint32 id) {
        return scalar(QStringLiteral("select count(*) from PreviewFile where IDFile = %1").arg(id));
    }

    QTemporaryDir folder;
    qint32 media = 0;
    qint32 file = 0;
};

TEST_P(PreviewStoreTest, PictureIsStoredByteForByteAndReadBackAsAnImage) {
    const qint32 entry = addEntry(file, QStringLiteral("inner.jpg"));
    // Two lengths of the same 40x30 picture. The ASSERT below needs the encoded JPEG to be shorter
    // than both, so filler is always added.
    for (const qsizetype size : {qsizetype(4096), qsizetype(5000)}) {
        const QByteArray bytes = pictureBytes(QSize(40, 30), size);
        ASSERT_EQ(bytes.size(), size);
        const QString path = write(QStringLiteral("p%1.jpg").arg(size), bytes);
        for (const Targets target : {Targets::File, Targets::FileContained}) {
            const qint32 id = target == Targets::File ? file : entry;
            // The same source file is posted to the file and then to the entry, each into its own
            // table.
            postImage(id, path, target);
            EXPECT_EQ(storedBytes(id, target), bytes) << size;
            const QImage image = readImage(id, target);
            // The filler after the end-of-picture marker must not disturb decoding, so the size
            // still reads 40x30.
            EXPECT_EQ(image.size(), QSize(40, 30)) << size;
        }
    }
    // The newer picture replaced the older one of each key.
    EXPECT_EQ(rowsOf(file), 1);
    // Posting a picture reads the source file but leaves it in place.
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("p4096.jpg"))));
}

TEST_P(PreviewStoreTest, NewerPictureReplacesTheOlderAndKeepsTheText) {
    postText(file, QStringLiteral("caption"));
    postImage(file, write(QStringLiteral("red.jpg"), pictureBytes(QSize(8, 8), 0, Qt::red)));
    postImage(file, write(QStringLiteral("blue.jpg"), pictureBytes(QSize(16, 4), 0, Qt::blue)));
    EXPECT_EQ(readImage(file).size(), QSize(16, 4));
    EXPECT_EQ(readText(file), QStringLiteral("caption"));
    // Two rows: the caption and the blue picture. The red picture was replaced, and the text
    // survived both picture posts.
    EXPECT_EQ(rowsOf(file), 2);
}

TEST_P(PreviewStoreTest, MissingOrUnreadablePicturesStoreNothing) {
    // A missing path and a folder both fail to read, so nothing reaches the table.
    postImage(file, folder.filePath(QStringLiteral("missing.jpg")));
    postImage(file, folder.path()); // a folder
    EXPECT_EQ(rowsOf(file), 0);
    EXPECT_TRUE(readImage(file).isNull());
    // Bytes that are no picture are stored but read back as no picture.
    postImage(file, write(QStringLiteral("junk.jpg"), QByteArray(300, 'x')));
    EXPECT_EQ(rowsOf(file), 1);
    EXPECT_TRUE(readImage(file).isNull());
}

TEST_P(PreviewStoreTest, TextLimitsAndTheTruncationMarker) {
    // 10 letters repeated 3000 times gives 30,000 characters, more than 10 KB and less than 30 KB.
    const QString letters = QStringLiteral("abcdefghij").repeated(3000); // 30,000 characters
    const struct {
        qint16 maxKB;
        qint16 after;
        QString stored;
    } cases[] = {
        {2, 2, letters.left(2048) + QStringLiteral("\r\n##########TRUNCATED##########")},
        {0, 0, letters},
        {20000, 10, letters.left(10240) + PreviewStore::truncationMarker()},
        {-5, 10, letters.left(10240) + PreviewStore::truncationMarker()},
        {30, 30, letters},
    };
    for (const auto& c : cases) {
        ItemPreview item;
        item.Post.Preview = Preview::Text;
        item.Post.IDFile = file;
        item.Post.TextToParse = letters;
        item.Post.TextMaxSizeKB = c.maxKB;
        main().handle_Preview(item);
        // handle_Preview writes the limit it applied back into the posted record.
        EXPECT_EQ(item.Post.TextMaxSizeKB, c.after) << c.maxKB;
        EXPECT_EQ(readText(file), c.stored) << c.maxKB;
        // Each post replaces the previous text, so the file keeps one row in every case.
        EXPECT_EQ(rowsOf(file), 1) << c.maxKB;
    }
}

TEST_P(PreviewStoreTest, TextFromAFileIsMarkedWhenCut) {
    // 21 bytes repeated 150 times is 3150 bytes, between 2 KB (2048) and 4 KB (4096).
    const QByteArray body = QByteArray("It's a line of text.\n").repeated(150); // 3150 bytes
    const QString path = write(QStringLiteral("notes.txt"), body);
    ItemPreview item;
    item.Post.Preview = Preview::Text;
    item.Post.IDFile = file;
    item.Post.TextFileName = path;
    // TextFileName takes precedence. This string must not appear in the stored text.
    item.Post.TextToParse = QStringLiteral("ignored when a file is named");
    item.Post.TextMaxSizeKB = 2;
    main().handle_Preview(item);
    EXPECT_EQ(readText(file),
              QString::fromLatin1(body.left(2048)) + PreviewStore::truncationMarker());
    item.Post.TextMaxSizeKB = 4;
    main().handle_Preview(item);
    // 4 KB is 4096 bytes, which exceeds 3150, so the same post stores the whole file without a
    // marker.
    EXPECT_EQ(readText(file), QString::fromLatin1(body));
}

TEST_P(PreviewStoreTest, TextWithoutLettersIsNotStoredAndNulsAreRemoved) {
    postText(file, QStringLiteral("12 345, 6.7 -- ; 89"));
    EXPECT_EQ(rowsOf(file), 0);
    // é and è are letters, yet the text is still dropped. Only A to Z counts as text worth
    // storing.
    postText(file, QStringLiteral("\u00e9\u00e8 123")); // letters, but none of A to Z
    EXPECT_EQ(rowsOf(file), 0);
    postText(file, QStringLiteral("a\u0000b 'quoted'"));
    // The NUL is removed, while apostrophes and spaces are kept as they were.
    EXPECT_EQ(readText(file), QStringLiteral("ab 'quoted'"));
}

TEST_P(PreviewStoreTest, TextReplacesEveryOlderPreviewOfTheKey) {
    const qint32 entry = addEntry(file, QStringLiteral("inner.txt"));
    postImage(file, write(QStringLiteral("p.jpg"), pictureBytes(QSize(8, 8), 0)));
    postText(file, QStringLiteral("first"));
    postText(file, QStringLiteral("second"));
    postText(entry, QStringLiteral("inner"), 0, Targets::FileContained);
    // A picture followed by two texts leaves one row. A text post removes every older preview of
    // its key, the picture included.
    EXPECT_EQ(rowsOf(file), 1);
    EXPECT_EQ(readText(file), QStringLiteral("second"));
    EXPECT_TRUE(readImage(file).isNull());
    // The entry's text sits in PreviewFileContained and is untouched by the file's replacements.
    EXPECT_EQ(readText(entry, Targets::FileContained), QStringLiteral("inner"));
}

TEST_P(PreviewStoreTest, RecordReturnedOnlyWhenSomethingWasRead) {
    ItemPreview item;
    item.Post.Preview = Preview::Text;
    item.Post.IDFile = file;
    item.Post.TextToParse = QStringLiteral("hello");
    item.Get.Preview = Preview::Text;
    item.Get.IDFile = file;
    // Post and Get in one record: the post is applied first, so the same call reads back "hello".
    // Because something was read, the returned copy equals the updated argument.
    const ItemPreview copy = main().handle_Preview(item);
    EXPECT_EQ(item.Get.Text, QStringLiteral("hello"));
    EXPECT_EQ(copy, item);

    const qint32 other = addFile(media, QStringLiteral("/p/"), QStringLiteral("b.jpg"));
    // A file with no previews reads back as an empty text and a null image.
    EXPECT_EQ(readText(other), QString());
    EXPECT_TRUE(readImage(other).isNull());
}

TEST_P(PreviewStoreTest, FailuresAreSwallowed) {
    // With the table gone, every insert and select fails. handle_Preview must not fail the test
    // and must return empty results.
    dropTable(QStringLiteral("PreviewFile"));
    postText(file, QStringLiteral("text"));
    postImage(file, write(QStringLiteral("p.jpg"), pictureBytes(QSize(8, 8), 0)));
    EXPECT_EQ(readText(file), QString());
    EXPECT_TRUE(readImage(file).isNull());
}

TEST_P(PreviewStoreTest, FailedPreviewInABatchKeepsTheKeyOfTheFileJustAppended) {
    postText(file, QStringLiteral("kept"));
    BatchScope batch(db());
    ASSERT_TRUE(batch.isActive());
    const qint32 appended = addFile(media, QStringLiteral("/p/"), QStringLiteral("c.txt"));
    // No file has key 999999, so this insert is rejected on its own. The batch stays usable.
    postText(999999, QStringLiteral("no such file")); // the insert fails alone
    postImage(999999, write(QStringLiteral("p.jpg"), pictureBytes(QSize(8, 8), 0)));
    // The failed text and picture inserts must not change the key that get_LastIDFile reports for
    // the file appended in the batch.
    EXPECT_EQ(main().get_LastIDFile(), appended);
    ASSERT_TRUE(batch.commit());
    EXPECT_EQ(rowsOf(999999), 0);
    // The text stored before the batch is unaffected by the failures inside it.
    EXPECT_EQ(readText(file), QStringLiteral("kept"));
}

TEST_P(PreviewStoreTest, ReplacementsInsideABatchGiveWhatTheyGiveOutside) {
    // Inside a batch the server gets each replacement as one statement text.
    const qint32 entry = addEntry(file, QStringLiteral("inner.txt"));
    const QByteArray bytes = pictureBytes(QSize(16, 4), 5000, Qt::blue);
    // Contains an apostrophe, a backslash, double quotes, a semicolon and SQL keywords. All of it
    // must round-trip as data when sent as one statement text.
    const QString quotedText = QStringLiteral("it's a \\ \"caption\"; DROP TABLE Files;");
    BatchScope batch(db());
    ASSERT_TRUE(batch.isActive());
    postText(file, quotedText);
    postImage(file, write(QStringLiteral("red.jpg"), pictureBytes(QSize(8, 8), 0, Qt::red)));
    postImage(file, write(QStringLiteral("blue.jpg"), bytes));
    // Inside the batch the replacements are already visible: one text and the blue picture.
    EXPECT_EQ(rowsOf(file), 2);
    // The stored picture is the 5000-byte padded blue one, so the later post replaced the red one
    // byte for byte.
    EXPECT_EQ(storedBytes(file), bytes);
    EXPECT_EQ(readText(file), quotedText);
    postText(entry, QStringLiteral("inner"), 0, Targets::FileContained);
    postText(file, QStringLiteral("second"));
    ASSERT_TRUE(batch.commit());
    // After the commit, the "second" text has removed both older rows of the file.
    EXPECT_EQ(rowsOf(file), 1);
    EXPECT_EQ(readText(file), QStringLiteral("second"));
    EXPECT_TRUE(readImage(file).isNull());
    EXPECT_EQ(readText(entry, Targets::FileContained), QStringLiteral("inner"));
}

TEST_P(PreviewStoreTest, ThumbnailIsWrittenToTheWorkFolder) {
    const struct {
        QSize picture;
        QSize thumbnail;
    } cases[] = {{{100, 50}, {100, 50}}, {{1000, 500}, {250, 125}}, {{1100, 600}, {275, 150}}};
    for (const auto& c : cases) {
        const QString original = write(QStringLiteral("big.jpg"), pictureBytes(c.picture, 0));
        // The same picture encoded again in memory. Comparing it with the file afterwards shows
        // that get_JPGDetails left the original's bytes unchanged.
        const QByteArray originalBytes = pictureBytes(c.picture, 0);
        const JPG jpg = main().get_JPGDetails(original);
        ASSERT_TRUE(jpg.Original);
        EXPECT_EQ(jpg.Original->Width(), c.picture.width());
        EXPECT_EQ(jpg.OriginalFileName, original);
        ASSERT_TRUE(jpg.ThumbinalDIB);
        EXPECT_EQ(QSize(jpg.ThumbinalDIB->Width(), jpg.ThumbinalDIB->Height()), c.thumbnail);
        EXPECT_EQ(jpg.ThumbinalJPG.size(), c.thumbnail);
        EXPECT_NE(jpg.ThumbinalFileName, original);
        // The thumbnail is a new file in the Uncompress work folder, never the original.
        EXPECT_EQ(QFileInfo(jpg.ThumbinalFileName).absolutePath(),
                  QDir(get_AppFolder(AppFolder::Uncompress)).absolutePath());
        EXPECT_EQ(QImage(jpg.ThumbinalFileName).size(), c.thumbnail);
        QFile f(original);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), originalBytes);
        // Removes the thumbnail. The test fails if the file does not exist.
        EXPECT_TRUE(QFile::remove(jpg.ThumbinalFileName));
    }
}

// The scan's lean thumbnail: the file get_JPGDetails writes, byte for
// byte, for colour and grey JPEGs larger and smaller than the box, other
// pictures (with transparency) and what is no picture.
TEST_P(PreviewStoreTest, ThumbnailFileAloneIsTheSameFile) {
    const auto encoded = [](const QImage& image, const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format, 90);
        return bytes;
    };
    // Colours that change from pixel to pixel, so that averaging shows.
    const auto pattern = [](QSize size, QImage::Format format) {
        // Red, green, blue and alpha vary with x and y, with alpha between 128 and 255. The
        // conversion below drops alpha for RGB32 and Grayscale8.
        QImage image(size, QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(
                    x, y,
                    qRgba((x * 7 + y) % 256, (y * 5) % 256, (x ^ y) % 256, 128 + (x + y) % 128));
        return image.convertToFormat(format);
    };
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"colour.jpg", encoded(pattern({1000, 700}, QImage::Format_RGB32), "JPG")},
        {"tall.jpg", encoded(pattern({333, 1201}, QImage::Format_RGB32), "JPG")},
        {"box.jpg", encoded(pattern({250, 250}, QImage::Format_RGB32), "JPG")},
        {"small.jpg", encoded(pattern({120, 80}, QImage::Format_RGB32), "JPG")},
        {"grey.jpg", encoded(pattern({900, 600}, QImage::Format_Grayscale8), "JPG")},
        {"clear.png", encoded(pattern({800, 640}, QImage::Format_ARGB32), "PNG")},
        {"png named.jpg", encoded(pattern({640, 480}, QImage::Format_RGB32), "PNG")},
        {"junk.jpg", QByteArray(5000, 'x')},
    };
    const auto contentOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString picture = write(QString::fromLatin1(c.name), c.bytes);
        // The full thumbnail path is the reference. The lean call must write a file with the same
        // content.
        const QString made = PreviewStore::thumbnailOf(picture).ThumbinalFileName;
        const QString lean = PreviewStore::thumbnailFileOf(picture);
        // When nothing was made, or the picture is its own thumbnail, the lean call must give the
        // same empty or unchanged path, and there is nothing to remove.
        if (made.isEmpty() || made == picture) {
            EXPECT_EQ(lean, made);
            continue;
        }
        ASSERT_FALSE(lean.isEmpty());
        // Two separate files, so the content comparison means something and both can be removed.
        EXPECT_NE(lean, made);
        EXPECT_EQ(QFileInfo(lean).absolutePath(),
                  QDir(get_AppFolder(AppFolder::Uncompress)).absolutePath());
        EXPECT_FALSE(contentOf(made).isEmpty());
        EXPECT_EQ(contentOf(lean), contentOf(made));
        EXPECT_TRUE(QFile::remove(made));
        EXPECT_TRUE(QFile::remove(lean));
    }
    // A path that does not exist gives an empty name.
    EXPECT_EQ(PreviewStore::thumbnailFileOf(folder.filePath(QStringLiteral("none.jpg"))),
              QString());
}

TEST_P(PreviewStoreTest, NoThumbnailForWhatIsNoPicture) {
    const QString junk = write(QStringLiteral("junk.jpg"), QByteArray(5000, 'x'));
    // Bytes that are no picture and a missing path both give a default JPG.
    EXPECT_EQ(main().get_JPGDetails(junk), JPG{});
    EXPECT_EQ(main().get_JPGDetails(folder.filePath(QStringLiteral("none.jpg"))), JPG{});
    // A failed thumbnail leaves the source file in place.
    EXPECT_TRUE(QFileInfo::exists(junk));
}

TEST(PreviewPicture, HugeClaimedSizeGivesNoPicture) {
    // A BMP header claiming 30,000 x 30,000 pixels and no pixel data.
    QByteArray bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    // The pixel data offset of 54 equals the array's length. The header promises 30000 × 30000 × 3
    // bytes, about 2.7 GB, of which none are present.
    qToLittleEndian<quint32>(54, bmp.data() + 10);
    qToLittleEndian<quint32>(40, bmp.data() + 14);
    qToLittleEndian<qint32>(30000, bmp.data() + 18);
    qToLittleEndian<qint32>(30000, bmp.data() + 22);
    qToLittleEndian<quint16>(1, bmp.data() + 26);
    qToLittleEndian<quint16>(24, bmp.data() + 28);
    EXPECT_TRUE(decodePicture(bmp).isNull());
    EXPECT_TRUE(decodePicture(QByteArray()).isNull());
    // A padded 3x2 JPEG decodes to its real size, despite the trailing filler.
    EXPECT_EQ(decodePicture(pictureBytes(QSize(3, 2), 4096)).size(), QSize(3, 2));
}

// A scan's group of files: replacements kept and sent together store what
// they store one by one, also when a key comes again (the second sees the
// first's row) and when one of them fails (the others are kept).
TEST_P(PreviewStoreTest, HeldReplacementsStoreWhatOneByOneStores) {
    NX_TextExtractor::Extractor extractor;
    // A second store on the same database, with its own extractor. The lambda hands out a
    // reference, so the extractor must outlive the store.
    PreviewStore held(
        db(), [&]() -> auto& { return extractor; });
    const QString red = write(QStringLiteral("red.jpg"), pictureBytes(QSize(8, 8), 0, Qt::red));
    const QString blue =
        write(QStringLiteral("blue.jpg"), pictureBytes(QSize(16, 4), 3000, Qt::blue));
    const auto post = [](auto& store, qint32 id, Targets target, Preview type,
                         const QString& what) {
        ItemPreview item;
        item.Post.Preview = type;
        (target == Targets::File ? item.Post.IDFile : item.Post.IDFileContained) = id;
        (type == Preview::Image ? item.Post.ImageFileName : item.Post.TextToParse) = what;
        store.handle_Preview(item);
    };
    // Repeats keys (b gets two pictures, a gets a picture after its text), includes one failing
    // key, and includes quoted text.
    const auto steps = [&](auto& store, qint32 a, qint32 b, qint32 entry) {
        post(store, a, Targets::File, Preview::Image, red);
        post(store, a, Targets::File, Preview::Text, QStringLiteral("first"));
        post(store, b, Targets::File, Preview::Image, blue);
        post(store, entry, Targets::FileContained, Preview::Text, QStringLiteral("inner"));
        post(store, b, Targets::File, Preview::Image, red);
        post(store, 999999, Targets::File, Preview::Text, QStringLiteral("no such file"));
        post(store, a, Targets::File, Preview::Image, blue);
        post(store, b, Targets::File, Preview::Text, QStringLiteral("it's; a \\ caption"));
        post(store, entry, Targets::FileContained, Preview::Image, blue);
    };
    // Labels the two files a and b, so rows of different keys compare equal. Rows are ordered by
    // label and Type.
    const auto rows = [&](qint32 a, qint32 b, qint32 entry) {
        return queryRows(db(), QStringLiteral("SELECT CASE IDFile WHEN %1 THEN 'a' ELSE 'b' END, "
                                              "Type, PreviewText, PreviewBinary FROM PreviewFile "
                                              "WHERE IDFile IN (%1, %2) ORDER BY 1, 2")
                                   .arg(a)
                                   .arg(b)) +
               queryRows(db(), QStringLiteral("SELECT Type, PreviewText, PreviewBinary FROM "
                                              "PreviewFileContained WHERE IDFileContained = %1 "
                                              "ORDER BY 1")
                                   .arg(entry));
    };
    const qint32 a1 = file, b1 = addFile(media, QStringLiteral("/p/"), QStringLiteral("b1"));
    const qint32 e1 = addEntry(file, QStringLiteral("inner1"));
    const qint32 a2 = addFile(media, QStringLiteral("/p/"), QStringLiteral("a2"));
    const qint32 b2 = addFile(media, QStringLiteral("/p/"), QStringLiteral("b2"));
    const qint32 e2 = addEntry(a2, QStringLiteral("inner2"));
    {
        BatchScope batch(db());
        ASSERT_TRUE(batch.isActive());
        // main stores each step at once. held collects its steps between holdReplacements and
        // sendHeld, and both are sent inside the same batch before the commit.
        steps(main(), a1, b1, e1);
        held.holdReplacements();
        steps(held, a2, b2, e2);
        held.sendHeld();
        ASSERT_TRUE(batch.commit());
    }
    const QStringList one = rows(a1, b1, e1);
    // Five rows as traced: a keeps its text and the blue picture. b keeps only its text, which
    // removed both pictures. The entry keeps its text and the blue picture.
    EXPECT_EQ(one.size(), 5) << one.join('\n').toStdString();
    EXPECT_EQ(rows(a2, b2, e2), one);
    // The failing key leaves no row, whether stored step by step or held.
    EXPECT_EQ(rowsOf(999999), 0);
}

QUORVANE_ENGINE_TEST_SUITE(PreviewStoreTest);

} // namespace
