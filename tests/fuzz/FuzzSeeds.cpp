/*
 * Builds the byte inputs for each fuzz target by calling the shared test writers, with one private
 * function per file format. seedsFor hands these lists out, picking one by the target's name. Each
 * list mixes small well-formed files with damaged shapes: member names that climb out with ../ or
 * are absolute, sizes claimed far beyond the data, unusual encodings and odd line endings. Every
 * seed carries the file name it gets in the corpus folder, so the replay test and the seed writer
 * use the same names.
 */
#include "FuzzSeeds.h"

#include "ArchiveFixtures.h"
#include "CompoundFileWriter.h"
#include "ImageFixture.h"
#include "Mp3Fixture.h"
#include "RarTestWriter.h"
#include "ZipTestWriter.h"

#include <QFile>
#include <zlib.h>

namespace QuorvaneFuzzTest {

namespace {

using namespace QuorvaneTest;

QList<Seed> zipSeeds() {
    RawZipEntry commented = rawEntry("notes.txt", "some words to index\n");
    commented.comment = "entry comment";
    RawZipEntry unixFile = rawEntry("bin/tool", "#!/bin/sh\n");
    // In the ZIP format a creator value of 3 marks a Unix host, whose file mode sits in the upper
    // 16 bits of the external attributes, hence the shift.
    unixFile.madeBy = 3;
    unixFile.external = 0100755u << 16;
    RawZipEntry big = rawEntry("big.bin", "tiny");
    big.zip64 = true;
    // 100 << 30 claims 100 GiB, about 107 billion bytes, behind a zip64 record, for an entry whose
    // data is the four bytes of tiny.
    big.claimedSize = quint64(100) << 30;
    // The name is a UTF-8 byte sequence with a non-ASCII character, marked by the UTF-8 flag.
    RawZipEntry utf8 = rawEntry("caf\xc3\xa9.txt", "x");
    utf8.utf8Flag = true;
    return {
        {QStringLiteral("two-files.zip"),
         makeRawZip({commented, rawEntry("folder/", {}), rawEntry("folder/a.txt", "alpha")})},
        {QStringLiteral("unix-zip64-utf8.zip"), makeRawZip({unixFile, big, utf8})},
        {QStringLiteral("escaping-names.zip"),
         makeRawZip({rawEntry("../../etc/passwd", "root:x:0:0\n"), rawEntry("/abs/file", "a"),
                     rawEntry("c:\\win\\file", "w"), rawEntry("a\\..\\..\\b", "b")})},
        {QStringLiteral("empty.zip"), makeRawZip({})},
    };
}

QList<Seed> rarSeeds() {
    const QList<RarTestEntry> entries = {rarFile(QStringLiteral("readme.txt"), "hello rar\n"),
                                         rarFolder(QStringLiteral("docs")),
                                         rarFile(QStringLiteral("docs/a.txt"), "alpha")};
    // Names that leave the extraction folder, a 100 GiB size claimed for four bytes of data, a
    // member given its own Unix mode, and one marked by secret().
    const QList<RarTestEntry> hostile = {
        rarFile(QStringLiteral("../../etc/passwd"), "root:x:0:0\n"),
        rarFile(QStringLiteral("/abs/file"), "a"),
        rarFile(QStringLiteral("huge.bin"), "tiny").claim(quint64(100) << 30),
        rarFile(QStringLiteral("link"), "target").unixMode(0120777),
        rarFile(QStringLiteral("secret.txt"), "hidden").secret()};
    return {
        {QStringLiteral("rar4-comment.rar"), makeRar4(entries, "archive comment")},
        {QStringLiteral("rar4-main-comment.rar"),
         makeRar4(entries, "main comment", Rar4Comment::InMainHeader)},
        {QStringLiteral("rar4-wide-name.rar"),
         makeRar4({rarFile(QString::fromUtf8("caf\xc3\xa9.txt"), "x").wide("cafe.txt")})},
        {QStringLiteral("rar4-hostile.rar"), makeRar4(hostile)},
        {QStringLiteral("rar5-comment.rar"), makeRar5(entries, "archive comment")},
        {QStringLiteral("rar5-hostile.rar"), makeRar5(hostile)},
        {QStringLiteral("rar5-encrypted-headers.rar"), makeRar5(entries, {}, true)},
    };
}

// A gzip stream of the bytes (zlib with the gzip wrapper).
QByteArray gzipped(const QByteArray& bytes) {
    z_stream z{};
    // A window bits value of 16 + 15 asks zlib for a gzip header and trailer around a 32 KiB
    // window, at compression level 9.
    if (deflateInit2(&z, 9, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // Output room is deflateBound's limit for the whole input plus 32 bytes, so a single deflate
    // call with Z_FINISH has space to end the stream.
    QByteArray out(int(deflateBound(&z, uLong(bytes.size()))) + 32, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int r = deflate(&z, Z_FINISH);
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    // If the stream did not end in that one call, the seed comes out empty, which the replay
    // test's non-empty check reports.
    return r == Z_STREAM_END ? out : QByteArray();
}

QList<Seed> archiveSeeds() {
    // The third field of a tar member is its type flag, as in the ustar format: '5' for a
    // directory and '2' for a symbolic link, whose data here is the path it points to.
    const QByteArray plain = makeTar({{"docs/", "", '5'},
                                      {"docs/readme.txt", "read me please"},
                                      {"link", "docs/readme.txt", '2'},
                                      {"root.txt", QByteArray(300, 'x')}});
    // lying.bin gives 5000 as a fourth field against four bytes of data.
    const QByteArray hostile = makeTar({{"../../etc/passwd", "root:x:0:0\n"},
                                        {"/abs/file", "a"},
                                        {"C:\\win\\file", "w"},
                                        {"lying.bin", "tiny", '0', 5000}});
    // One MiB of zero bytes shrinks to a short gzip stream, with another member after it.
    return {{QStringLiteral("plain.tar"), plain},
            {QStringLiteral("hostile.tar"), hostile},
            {QStringLiteral("plain.tar.gz"), gzipped(plain)},
            {QStringLiteral("zeros.tar.gz"),
             gzipped(makeTar({{"zeros.bin", QByteArray(1 << 20, '\0')}, {"after.txt", "a"}}))}};
}

QList<Seed> mp3Seeds() {
    using namespace Mp3Fixture;
    // The COMM body is built with an explicit length of 8. A QByteArray made from a plain char
    // string stops at the first NUL and would drop note.
    const QByteArray v3 = v3Frame("TIT2", "Title") + v3Frame("TPE1", "Artist") +
                          v3Frame("TALB", "Album") + v3Frame("TYER", "2001") +
                          v3Frame("TCON", "(17)") + v3Frame("COMM", QByteArray("eng\0note", 8));
    // In lying-sizes the sizes given to the frame and the tag are far larger than the data that
    // follows.
    return {
        {QStringLiteral("id3v23-frames-id3v1.mp3"),
         id3v2(3, v3, 16) + frames(4, 417) + id3v1("Title", "Artist", "Album", "1999", "c", 17)},
        {QStringLiteral("id3v22.mp3"),
         id3v2(2, v2Frame("TT2", "Old") + v2Frame("TP1", "Band")) + frames(3, 417)},
        {QStringLiteral("lying-sizes.mp3"),
         id3v2(3, v3Frame("TIT2", "T", 0x7FFFFFFF), 0, 0x0FFFFFFF) + frames(2, 417)},
        {QStringLiteral("frames-only.mp3"), frames(6, 417, b3(9, 0x04, true))},
    };
}

QList<Seed> pictureSeeds() {
    using namespace ImageFixture;
    const QImage small = gradient(24, 16);
    const QByteArray jpeg = encode(small, "jpeg", 50);
    // The huge-claim seeds rewrite the declared dimensions of the small JPEG and a 4 by 4 BMP to
    // sizes far beyond their pixel data. The BMP height is negative, which in BMP marks rows
    // stored top down.
    return {
        {QStringLiteral("gradient.jpg"), jpeg},
        {QStringLiteral("gradient.png"), encode(small, "png")},
        {QStringLiteral("checker.bmp"), encode(checkerboard(8, 8), "bmp")},
        {QStringLiteral("checker.gif"), gif(checkerboard(8, 8))},
        {QStringLiteral("huge-claim.jpg"), withJpegSize(jpeg, 60000, 60000)},
        {QStringLiteral("huge-claim.bmp"),
         withBmpSize(encode(checkerboard(4, 4), "bmp"), 40000, -40000)},
    };
}

QList<Seed> docSeeds() {
    using namespace TextExtractorTest;
    WordDocumentLayout plain;
    plain.pieces = {{"Hello from a small document.\r", {}, true}};
    WordDocumentLayout mixed;
    mixed.pieces = {{"ansi piece ", {}, true}, {{}, QStringLiteral("wide piece \u00e9"), false}};
    mixed.tableOne = false;
    mixed.extraCcp = 40;
    WordDocumentLayout locked = plain;
    locked.encrypted = true;
    // other-compound holds only a 600-byte Book stream.
    return {
        {QStringLiteral("plain.doc"), buildWordDocument(plain)},
        {QStringLiteral("mixed-pieces.doc"), buildWordDocument(mixed)},
        {QStringLiteral("encrypted.doc"), buildWordDocument(locked)},
        {QStringLiteral("other-compound.cfb"),
         buildCompoundFile({{QStringLiteral("Book"), QByteArray(600, 'b')}})},
    };
}

// First byte: word length bounds (here 1 < length <= 20); second: length of
// the file name ending that follows; then the content.
Seed words(const char* name, const QByteArray& ending, const QByteArray& content) {
    // The ending's length goes in as a single char, so the second byte is 3 for txt and 0 for the
    // blanks seed.
    return {QString::fromLatin1(name), QByteArray("\xa3") + char(ending.size()) + ending + content};
}

QList<Seed> wordSeeds() {
    return {
        words("text.txt", "txt", "The quick brown fox, the lazy dog; caf\xe9 na\xefve.\r\n"),
        words("html", "htm", "<html><body>Some <b>bold</b> words</body></html>"),
        words("pdf", "pdf", "%PDF-1.4\n1 0 obj\n"),
        words("exe", "exe", QByteArray("MZ\x90\x00\x03\x00\x00\x00", 8)),
        words("zip", "zip", "PK\x03\x04"),
        words("ini", "ini", "[Section]\r\nKey=Value\r\n"),
        words("mp3", "mp3", "ID3\x03\x00"),
        words("ole", "doc", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"),
        words("blanks", "", "  \t many   \r\n blanks \x01\x02 and controls  "),
    };
}

QList<Seed> iniSeeds() {
    // These cover a UTF-8 byte order mark, CRLF and CR-only line ends, comment lines, and quoted
    // and empty values. They also include a key before any section, a section given twice, an
    // unclosed section header and a line with no key.
    return {
        {QStringLiteral("database.ini"),
         "[Access]\nDBAccessPath=/home/user/Dati.sqlite\n[SqlServer]\nDBSqlServerHost="
         "localhost:5432\nDBSqlServerPassword=00ff NX_EP//\n"},
        {QStringLiteral("crlf-bom-comments.ini"),
         "\xef\xbb\xbf; comment\r\n[Main]\r\nA = \" spaced \"\r\n# other\r\nB=\"\"\r\n\r\n"},
        {QStringLiteral("latin1-odd.ini"),
         "Sect=Key=caf\xe9\n[Sect]\nKey=old\n[Sect]\nKey=second\n[broken\n=novalue\n"},
        {QStringLiteral("cr-only.ini"), "[A]\rx=1\r[B]\ry=2"},
    };
}

} // namespace

QList<Seed> seedsFor(const QString& target) {
    if (target == QLatin1String("fuzz_zip_listing"))
        return zipSeeds();
    if (target == QLatin1String("fuzz_rar_listing"))
        return rarSeeds();
    if (target == QLatin1String("fuzz_archive_listing"))
        return archiveSeeds();
    if (target == QLatin1String("fuzz_mp3"))
        return mp3Seeds();
    if (target == QLatin1String("fuzz_thumbnail"))
        return pictureSeeds();
    if (target == QLatin1String("fuzz_doc_reader"))
        return docSeeds();
    if (target == QLatin1String("fuzz_filetype_words"))
        return wordSeeds();
    if (target == QLatin1String("fuzz_ini"))
        return iniSeeds();
    // Comparison is exact and case-sensitive. A target listed in FuzzEntries.inc with no branch
    // here gets an empty list, and the replay test's check for seeds then fails for it.
    return {};
}

} // namespace QuorvaneFuzzTest
