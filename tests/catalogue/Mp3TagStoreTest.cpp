/*
 * Tests Mp3TagStore through the catalogue's Main on each engine, plus two checks that need no
 * engine. A helper builds a small MP3 in bytes, and the fixture writes it to a temporary folder.
 * get_MP3Details reads that file and fills in the key of the file last added. set_Mp3Tags stores
 * tags in Mp3TagsFile, or in Mp3TagsFileContained with Targets::FileContained, and
 * get_FileHasMP3Info and get_FileMP3Info read them back by file key or entry key. Further tests
 * cover tag cleaning, batch writes with one failing row, files that are no MP3, and reads through
 * an open descriptor.
 */
#include "CatalogueFixture.h"
#include "StoredRows.h"
#include "engine/BatchScope.h"

#include "catalogue/Mp3TagStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace QuorvaneSDK;
using namespace QuorvaneTest;

namespace {

// Ten 417-byte MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz, stereo) and
// an ID3v1 tag whose fields are padded with NUL bytes.
QByteArray mp3Bytes(const QByteArray& title, const QByteArray& artist) {
    // Each frame is 417 bytes with only its 4-byte header set, so the ten frames give 4170 bytes;
    // the descriptor test keeps exactly these with left(4170).
    QByteArray data;
    for (int i = 0; i < 10; ++i) {
        QByteArray frame(417, '\0');
        frame[0] = char(0xFF);
        frame[1] = char(0xFB);
        frame[2] = char(0x90);
        frame[3] = char(0x00);
        data += frame;
    }
    // Gives exactly size bytes: "Album" for 30 becomes 5 letters and 25 NULs; a longer text is
    // cut, because qMin caps the part taken at size and the padding at zero.
    auto field = [](const QByteArray& text, int size) {
        return text.left(size) + QByteArray(size - qMin<int>(size, text.size()), '\0');
    };
    // The tag is 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes placed after the frames, so it ends the
    // file; its last byte is the genre.
    data += "TAG" + field(title, 30) + field(artist, 30) + field("Album", 30) + field("1999", 4) +
            field("Note", 30) + char(17);
    return data;
}

class Mp3TagStoreTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // Stops before adding a medium when the base set-up skipped this engine's run or failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(folder.isValid());
        media = addMedia(QStringLiteral("Music"));
    }

    // Always writes the same song.mp3 and truncates it, so each call replaces the file of the call
    // before.
    QString writeMp3(const QByteArray& title, const QByteArray& artist = "Artist") {
        const QString path = folder.filePath(QStringLiteral("song.mp3"));
        QFile file(path);
        // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
        // that return void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(mp3Bytes(title, artist));
        return path;
    }

    // Sets every stored field to a value other than its default, so equality after a round trip
    // covers them all; FullName stays empty.
    static MP3Tags sample(qint32 id, const QString& title) {
        MP3Tags t;
        t.IDFile = id;
        t.Title = title;
        t.Artist = QStringLiteral("Guns N' Roses");
        t.Album = QStringLiteral("Album");
        t.Year = QStringLiteral("1999");
        t.Comment = QStringLiteral("c");
        t.Genre = QStringLiteral("Rock");
        t.MPEGVersion = QStringLiteral("1.0");
        t.Layer = QStringLiteral("3");
        t.BitRate = QStringLiteral("128");
        t.SampleRate = QStringLiteral("44100");
        t.Padding = 1;
        t.ChannelMode = QStringLiteral("Stereo");
        t.ModeExtension = QStringLiteral("00");
        t.Copyright = true;
        t.Original = false;
        t.Emphasis = QStringLiteral("None");
        t.FrameLength = 418;
        t.TotalFrames = 9570;
        t.PlayTime = 250.05f;
        return t;
    }

    QTemporaryDir folder;
    qint32 media = 0;
};

TEST(Mp3TagCleanUp, DeletesControlCodesAndEveryPairOfBlanks) {
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("Hello  World"), QStringLiteral("HelloWorld")},
        {QStringLiteral("Hello   World"), QStringLiteral("Hello World")},
        {QStringLiteral("Hello    World"), QStringLiteral("HelloWorld")},
        {QStringLiteral("  Title\u0000\u0000"), QStringLiteral("Title")},
        {QStringLiteral("A\u0001B"), QStringLiteral("AB")},
        {QStringLiteral(" x \u0000 "), QStringLiteral("x")},
        {QString(), QString()},
    };
    // On a failure the input is printed beside the result: two or four blanks vanish, three leave
    // one.
    for (const auto& c : cases)
        EXPECT_EQ(Mp3TagStore::cleanTag(c.in), c.out) << c.in.toStdString();
}

TEST_P(Mp3TagStoreTest, DetailsOfTheFileJustAppendedRoundTrip) {
    const qint32 file = addFile(media, QStringLiteral("/m/"), QStringLiteral("song.mp3"));
    // The title's double blank is dropped, as in the cleaning cases above; the apostrophe in the
    // artist stays.
    MP3Tags tags = main().get_MP3Details(writeMp3("Hello  World", "It's me"));
    // get_MP3Details fills in the key of the file added just before, though it was given only a
    // path.
    EXPECT_EQ(tags.IDFile, file);
    EXPECT_EQ(tags.Title, QStringLiteral("HelloWorld"));
    EXPECT_EQ(tags.Artist, QStringLiteral("It's me"));
    EXPECT_EQ(tags.Album, QStringLiteral("Album"));
    EXPECT_EQ(tags.Year, QStringLiteral("1999"));
    EXPECT_EQ(tags.BitRate, QStringLiteral("128"));
    EXPECT_EQ(tags.SampleRate, QStringLiteral("44100"));
    // 417 is the frame size that mp3Bytes writes.
    EXPECT_EQ(tags.FrameLength, 417);
    EXPECT_GT(tags.PlayTime, 0.0f);
    EXPECT_FALSE(tags.Genre.isEmpty());
    EXPECT_FALSE(main().get_FileHasMP3Info(file, 0));

    main().set_Mp3Tags(tags);
    EXPECT_TRUE(main().get_FileHasMP3Info(file, 0));
    const MP3Tags back = main().get_FileMP3Info(file, 0);
    MP3Tags expected = tags;
    expected.FullName.clear(); // never stored
    EXPECT_EQ(back, expected);
}

TEST_P(Mp3TagStoreTest, EveryStoredFieldComesBack) {
    const qint32 file = addFile(media, QStringLiteral("/m/"), QStringLiteral("a.mp3"));
    MP3Tags tags = sample(file, QStringLiteral("Title"));
    main().set_Mp3Tags(tags);
    EXPECT_EQ(main().get_FileMP3Info(file, 0), tags);
}

TEST_P(Mp3TagStoreTest, ContainedFileTagsGoToTheirOwnTable) {
    const qint32 archive = addFile(media, QStringLiteral("/m/"), QStringLiteral("songs.zip"));
    const qint32 entry = addEntry(archive, QStringLiteral("inner.mp3"));
    MP3Tags tags = sample(entry, QStringLiteral("Inner"));
    // Targets::FileContained stores the tags under the entry's key; the reads below pass -1 as the
    // file key and the entry as the second key.
    main().set_Mp3Tags(tags, Targets::FileContained);

    EXPECT_TRUE(main().get_FileHasMP3Info(-1, entry));
    EXPECT_EQ(main().get_FileMP3Info(-1, entry), tags);
    // The archive itself does not claim to be an MP3.
    EXPECT_FALSE(main().get_FileHasMP3Info(archive, 0));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Mp3TagsFile")), 0);
    EXPECT_EQ(scalar(QStringLiteral("select IDFileContained from Mp3TagsFileContained")), entry);
}

TEST_P(Mp3TagStoreTest, FileKeyTakesPrecedenceAndZeroKeysAskNothing) {
    const qint32 file = addFile(media, QStringLiteral("/m/"), QStringLiteral("a.mp3"));
    const qint32 entry = addEntry(file, QStringLiteral("b.mp3"));
    MP3Tags own = sample(file, QStringLiteral("Own"));
    MP3Tags inner = sample(entry, QStringLiteral("Inner"));
    main().set_Mp3Tags(own);
    main().set_Mp3Tags(inner, Targets::FileContained);
    // With both keys the file's own row wins; with file key 0 the entry's row is read.
    EXPECT_EQ(main().get_FileMP3Info(file, entry).Title, QStringLiteral("Own"));
    EXPECT_EQ(main().get_FileMP3Info(0, entry).Title, QStringLiteral("Inner"));

    dropTable(QStringLiteral("Mp3TagsFile"));
    dropTable(QStringLiteral("Mp3TagsFileContained"));
    // With both keys zero no query runs, so the dropped tables raise nothing and the defaults come
    // back.
    EXPECT_EQ(main().get_FileMP3Info(0, 0), MP3Tags{});
    EXPECT_FALSE(main().get_FileHasMP3Info(0, 0));
    // With a key the query runs, and its failure reaches the caller.
    EXPECT_THROW(main().get_FileMP3Info(file, 0), CatalogueError);
    EXPECT_THROW(main().get_FileHasMP3Info(0, entry), CatalogueError);
}

TEST_P(Mp3TagStoreTest, TwoRowsOfOneFileReadTheFirst) {
    const qint32 file = addFile(media, QStringLiteral("/m/"), QStringLiteral("a.mp3"));
    MP3Tags first = sample(file, QStringLiteral("First"));
    MP3Tags second = sample(file, QStringLiteral("Second"));
    main().set_Mp3Tags(first);
    // The second write adds a row instead of replacing the first, and the read returns the one
    // written first.
    main().set_Mp3Tags(second);
    EXPECT_TRUE(main().get_FileHasMP3Info(file, 0));
    EXPECT_EQ(main().get_FileMP3Info(file, 0).Title, QStringLiteral("First"));
}

// A scan's group of files: inside a batch the tags go to a server in one
// stream; they keep their order (keys), a text the file did not give stays
// NULL and an empty one empty, and a row whose owner is gone fails alone.
TEST_P(Mp3TagStoreTest, TagsOfAGroupInABatchKeepOrderNullsAndNeighbours) {
    QList<qint32> files;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        files << addFile(media, QStringLiteral("/m/"), QString::fromLatin1(name));
    {
        BatchScope batch(db());
        ASSERT_TRUE(batch.isActive());
        MP3Tags a = sample(files[0], QStringLiteral("A"));
        // A null text and an empty one, told apart by the NULL and '' counts below.
        a.Emphasis = QString();
        a.Comment = QStringLiteral("");
        // 987654 has no Files row, so this write fails inside the batch while its neighbours are
        // kept.
        MP3Tags lost = sample(987654, QStringLiteral("Lost"));
        MP3Tags b = sample(files[1], QStringLiteral("B"));
        MP3Tags c = sample(files[2], QStringLiteral("C"));
        for (MP3Tags* tags : {&a, &lost, &b, &c})
            main().set_Mp3Tags(*tags);
        // The commit succeeds even though one row of the stream failed.
        ASSERT_TRUE(batch.commit());
    }
    // Ordered by IDMP3Tag the titles are A, B, C: the order of the writes, without the lost row.
    EXPECT_EQ(queryRows(db(), QStringLiteral("SELECT Title FROM Mp3TagsFile ORDER BY IDMP3Tag")),
              (QStringList{"A", "B", "C"}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Mp3TagsFile WHERE Emphasis IS NULL")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Mp3TagsFile WHERE Comment = ''")), 1);
    // C, written after the failed row, reads back whole.
    EXPECT_EQ(main().get_FileMP3Info(files[2], 0), sample(files[2], QStringLiteral("C")));
}

TEST_P(Mp3TagStoreTest, OwnerNotStoredAppendsNothing) {
    // Owner key 0 is no stored file or entry, so neither table gets a row.
    MP3Tags tags = sample(0, QStringLiteral("Orphan"));
    main().set_Mp3Tags(tags);
    main().set_Mp3Tags(tags, Targets::FileContained);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Mp3TagsFile")), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Mp3TagsFileContained")), 0);
}

TEST_P(Mp3TagStoreTest, EmptyResultForAFileThatIsNoMp3) {
    addFile(media, QStringLiteral("/m/"), QStringLiteral("x.mp3"));
    const QString path = folder.filePath(QStringLiteral("zeros.mp3"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 70000 zero bytes hold no frame header and no tag, so the text fields come back empty.
    file.write(QByteArray(70000, '\0'));
    file.close();
    const MP3Tags tags = main().get_MP3Details(path);
    EXPECT_TRUE(tags.Title.isEmpty());
    EXPECT_TRUE(tags.BitRate.isEmpty());
    // A missing path gives an empty title and throws nothing.
    EXPECT_EQ(main().get_MP3Details(folder.filePath(QStringLiteral("missing.mp3"))).Title,
              QString());
}

// The scan reads the tags of the files it lists through the descriptor the
// listing opened; every field must equal a read by name.
TEST_P(Mp3TagStoreTest, TagsReadThroughAnOpenFileEqualThoseReadByName) {
    addFile(media, QStringLiteral("/m/"), QStringLiteral("x.mp3"));
    QByteArray id3v2 = QByteArray("ID3\x03\x00\x00\x00\x00\x00\x20", 10) + "TIT2" +
                       QByteArray("\x00\x00\x00\x06\x00\x00\x00Title", 12);
    // Pads the part after the first ten bytes to 32: 10 + 4 + 12 = 26 bytes leave 16 after the
    // ten, so 16 NULs follow, 42 bytes in all.
    id3v2.append(QByteArray(32 - (id3v2.size() - 10), '\0'));
    // Five cases: a whole song with its tag; the prefix above plus the 4170 bytes of frames, with
    // no trailing tag; zeros only; a bare "TAG" of 3 bytes; and an empty file.
    const QList<QByteArray> files{
        mp3Bytes("Hello  World", "It's me"),
        id3v2 + mp3Bytes("", "").left(4170),
        QByteArray(70000, '\0'),
        QByteArray("TAG"),
        QByteArray(),
    };
    for (int i = 0; i < files.size(); ++i) {
        const QString path = folder.filePath(QStringLiteral("case%1.mp3").arg(i));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(files[i]);
        file.close();
        const MP3Tags byName = main().get_MP3Details(path);
        // Reopened read-only after close, so handle() gives a descriptor to the file just written.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const MP3Tags byDescriptor = Mp3TagStore::readTags(file.handle());
        SCOPED_TRACE(i);
        EXPECT_EQ(byDescriptor.Title, byName.Title);
        EXPECT_EQ(byDescriptor.Artist, byName.Artist);
        EXPECT_EQ(byDescriptor.Album, byName.Album);
        EXPECT_EQ(byDescriptor.Year, byName.Year);
        EXPECT_EQ(byDescriptor.Comment, byName.Comment);
        EXPECT_EQ(byDescriptor.Genre, byName.Genre);
        EXPECT_EQ(byDescriptor.MPEGVersion, byName.MPEGVersion);
        EXPECT_EQ(byDescriptor.Layer, byName.Layer);
        EXPECT_EQ(byDescriptor.BitRate, byName.BitRate);
        EXPECT_EQ(byDescriptor.SampleRate, byName.SampleRate);
        EXPECT_EQ(byDescriptor.Padding, byName.Padding);
        EXPECT_EQ(byDescriptor.ChannelMode, byName.ChannelMode);
        EXPECT_EQ(byDescriptor.ModeExtension, byName.ModeExtension);
        EXPECT_EQ(byDescriptor.Copyright, byName.Copyright);
        EXPECT_EQ(byDescriptor.Original, byName.Original);
        EXPECT_EQ(byDescriptor.Emphasis, byName.Emphasis);
        EXPECT_EQ(byDescriptor.FrameLength, byName.FrameLength);
        EXPECT_EQ(byDescriptor.TotalFrames, byName.TotalFrames);
        EXPECT_EQ(byDescriptor.PlayTime, byName.PlayTime);
        // The store's key is not the reader's business.
        EXPECT_EQ(byDescriptor.IDFile, 0);
    }
    // After the descriptor reads, a read of case0 by name still gives the cleaned title.
    EXPECT_EQ(main().get_MP3Details(folder.filePath(QStringLiteral("case0.mp3"))).Title,
              QStringLiteral("HelloWorld"));
}

QUORVANE_ENGINE_TEST_SUITE(Mp3TagStoreTest);

} // namespace
