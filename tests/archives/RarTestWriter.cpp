/*
 * Builds RAR 4.x and 5.x archives in memory from RarTestEntry lists, and lists archives through
 * libarchive as an independent reader. Every entry is stored uncompressed, with its data placed
 * right after its header. makeRar4 and makeRar5 each write, in this order, the marker, a main
 * header, an optional comment, one header per entry and an end header. Each header is assembled in
 * full before its checksum is computed from those bytes and placed in front, so no field may be
 * added after the checksum. The put helpers write little-endian integers, putVint writes the 5.x
 * variable-length form, and writeFile saves bytes for tests that read from disk.
 */
#include "RarTestWriter.h"

#include <QFile>
#include <archive.h>
#include <archive_entry.h>
#include <memory>
#include <zlib.h>

namespace QuorvaneTest {

namespace {

// CRC-32 from zlib with seed 0; the 4.x headers keep only its low 16 bits, while the 5.x headers
// and all data checksums use all 32.
quint32 crc(const QByteArray& bytes) {
    return quint32(
        ::crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

// Low byte first; any bits above 16 are dropped.
void put16(QByteArray& out, quint32 v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}
// Two 16-bit halves, low half first, so 0x12345678 is written as 78 56 34 12.
void put32(QByteArray& out, quint32 v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
// Seven bits per byte, lowest group first, with the top bit set while more groups follow: 300
// gives 0xAC 0x02. The do-while writes 0 as the single byte 0x00.
void putVint(QByteArray& out, quint64 v) {
    do {
        quint8 b = v & 0x7F;
        v >>= 7;
        if (v)
            b |= 0x80;
        out.append(char(b));
    } while (v);
}

// The 4.x wide-name encoding: single bytes where the narrow name already has
// the character (runs), one byte with the shared high byte, or two bytes.
QByteArray encodeWideName(const QByteArray& narrow, const QString& wide) {
    const quint8 high = 0x04; // Cyrillic block, used by the tests' names
    // The first output byte names the shared high byte that op 1 characters combine with.
    QByteArray out(1, char(high));
    QList<quint8> ops;
    QByteArray payload;
    QList<QByteArray> chunks;
    for (qsizetype i = 0; i < wide.size();) {
        qsizetype run = 0;
        // Counts the characters whose code equals the narrow byte at the same position. The cap of
        // 129 keeps the stored count, run - 2, at 127 or below.
        while (i + run < wide.size() && i + run < narrow.size() && run < 129 &&
               wide[i + run].unicode() == quint8(narrow[i + run]))
            ++run;
        // Runs shorter than three fall through to the per-character ops.
        if (run >= 3) {
            ops.append(3);
            chunks.append(QByteArray(1, char(run - 2)));
            i += run;
            continue;
        }
        const char16_t c = wide[i].unicode();
        // Op 0 stores a code below 0x100 in one byte. Op 1 stores the low byte of a code whose
        // high byte is the shared one. Op 2 stores both bytes, low byte first.
        if (c < 0x100) {
            ops.append(0);
            chunks.append(QByteArray(1, char(c)));
        } else if ((c >> 8) == high) {
            ops.append(1);
            chunks.append(QByteArray(1, char(c & 0xFF)));
        } else {
            ops.append(2);
            chunks.append(QByteArray({char(c & 0xFF), char(c >> 8)}));
        }
        ++i;
    }
    // Ops are packed four to a flag byte, the first op in the top two bits, followed by the chunks
    // of those ops. For example, ops 3 and 1 give flags 0xD0, then the run byte, then the low
    // byte. A short last group pads its flag byte with zero bits but adds no chunks.
    for (qsizetype i = 0; i < ops.size(); i += 4) {
        quint8 flags = 0;
        for (int k = 0; k < 4; ++k)
            flags |= quint8((i + k < ops.size() ? ops[i + k] : 0) << (6 - 2 * k));
        out.append(char(flags));
        for (int k = 0; k < 4 && i + k < ops.size(); ++k)
            out.append(chunks[i + k]);
    }
    return out;
}

// The size field counts the 7 bytes of checksum, type, flags and size on top of the fields; the
// checksum covers everything after itself.
QByteArray rar4Block(quint8 type, quint16 flags, const QByteArray& fields) {
    QByteArray body;
    body.append(char(type));
    put16(body, flags);
    put16(body, quint32(fields.size() + 7));
    body.append(fields);
    QByteArray block;
    put16(block, crc(body) & 0xFFFF);
    block.append(body);
    return block;
}

QByteArray rar4FileBlock(quint8 type, const RarTestEntry& e, const QByteArray& storedName) {
    // A claimed size replaces only the unpacked size; the packed size written below is always the
    // real data length.
    const quint64 unpacked = e.claimedSize.value_or(quint64(e.data.size()));
    quint16 flags = 0x8000;
    if (e.directory)
        flags |= 0x00E0;
    if (e.encrypted)
        flags |= 0x0004;
    // Sizes above 32 bits get flag 0x0100 and two extra words after the attributes. For 10^11, the
    // size field holds the low word 0x4876E800, the second extra word holds the high word 0x17,
    // and the first extra word is a zero high packed size.
    const bool large = unpacked > 0xFFFFFFFFull;
    if (large)
        flags |= 0x0100;
    QByteArray name = storedName;
    // With a wide name, the name field holds the narrow bytes, a NUL and then the encoding, and
    // the name length counts all of them.
    if (e.unicodeName) {
        flags |= 0x0200;
        name.append('\0');
        name.append(encodeWideName(storedName, QString(e.name).replace('/', '\\')));
    }
    QByteArray f;
    put32(f, quint32(e.data.size()));
    put32(f, quint32(unpacked & 0xFFFFFFFF));
    // Host byte 3 when attributes hold a Unix mode, 2 otherwise.
    f.append(char(e.unixHost ? 3 : 2));
    put32(f, crc(e.data));
    put32(f, e.dosTime);
    f.append(char(29));   // version 2.9
    f.append(char(0x30)); // stored
    put16(f, quint32(name.size()));
    put32(f, e.attributes);
    if (large) {
        put32(f, 0);
        put32(f, quint32(unpacked >> 32));
    }
    f.append(name);
    // Data follows the header directly, so a reader steps over it by the packed size.
    return rar4Block(type, flags, f) + e.data;
}

// File and service headers always carry a data size, even of 0, as RAR does.
QByteArray rar5Header(quint64 type, quint64 flags, const QByteArray& fields, quint64 dataSize = 0) {
    // Only types 2 and 3 get the 0x0002 flag and a data-size vint, which is placed right after the
    // flags.
    const bool hasData = type == 2 || type == 3;
    QByteArray body;
    putVint(body, type);
    putVint(body, flags | (hasData ? 0x0002 : 0));
    if (hasData)
        putVint(body, dataSize);
    body.append(fields);
    QByteArray sized;
    // The header size vint counts only the body, while the CRC-32 covers both that size vint and
    // the body.
    putVint(sized, quint64(body.size()));
    sized.append(body);
    QByteArray out;
    put32(out, crc(sized));
    return out + sized;
}

QByteArray rar5FileHeader(quint64 type, const RarTestEntry& e, quint32 unixTime) {
    QByteArray f;
    // Bit 0x1 marks a folder; bits 0x2 and 0x4 are set for every entry.
    putVint(f, (e.directory ? 0x1 : 0) | 0x2 | 0x4);
    putVint(f, e.claimedSize.value_or(quint64(e.data.size())));
    putVint(f, e.attributes);
    put32(f, unixTime);
    put32(f, crc(e.data));
    putVint(f, 0); // version 0, stored
    putVint(f, e.unixHost ? 1 : 0);
    // The 5.x name is the UTF-8 form of name as given, with slashes, unlike the backslashed 4.x
    // name.
    const QByteArray name = e.name.toUtf8();
    putVint(f, quint64(name.size()));
    f.append(name);
    quint64 flags = 0;
    if (e.encrypted) { // an encryption record: type 1, then a token body
        // The record is type 1 followed by 20 bytes of 0x5A, and the extra area puts the record's
        // size vint in front of it.
        QByteArray record;
        putVint(record, 1);
        record.append(QByteArray(20, '\x5A'));
        QByteArray extra;
        putVint(extra, quint64(record.size()));
        extra.append(record);
        f.append(extra);
        flags |= 0x0001;
        // The extra-area size goes before the data size: rebuild by hand.
        QByteArray body;
        putVint(body, type);
        putVint(body, flags | 0x0002);
        putVint(body, quint64(extra.size()));
        putVint(body, quint64(e.data.size()));
        body.append(f);
        // As in rar5Header, the CRC covers the size vint and the body, and the data keeps its real
        // length.
        QByteArray sized;
        putVint(sized, quint64(body.size()));
        sized.append(body);
        QByteArray out;
        put32(out, crc(sized));
        return out + sized + e.data;
    }
    return rar5Header(type, flags, f, quint64(e.data.size())) + e.data;
}

// The default dosTime 0x5A8B6C21 has low half 0x6C21 = 27681, so it becomes 1700027681; only the
// low 16 bits change the result.
quint32 unixTimeOfDos(quint32 dos) {
    // Only for writing: the tests compare RAR 5 times in UTC seconds.
    return 1700000000u + (dos & 0xFFFF);
}

} // namespace

QByteArray makeRar4(const QList<RarTestEntry>& entries, const QByteArray& comment,
                    Rar4Comment style, bool encryptedHeaders) {
    // The 7-byte 4.x marker; makeRar5 writes an 8-byte one.
    QByteArray out("Rar!\x1a\x07\x00", 7);
    // Six zero bytes of main-header fields; together with the 7 header bytes they give the 13 used
    // below.
    QByteArray mainFields(6, '\0');
    // Only the main header carries this flag; every later block is still written in plain form.
    quint16 mainFlags = encryptedHeaders ? 0x0080 : 0;
    if (!comment.isEmpty() && style == Rar4Comment::InMainHeader) {
        // Comment fields: the text length, two fixed bytes, then the low 16 bits of the text's
        // CRC-32.
        QByteArray cmt;
        put16(cmt, quint32(comment.size()));
        cmt.append(char(15));
        cmt.append(char(0x30));
        put16(cmt, crc(comment) & 0xFFFF);
        QByteArray body;
        body.append(char(0x75));
        put16(body, 0);
        // The comment block's size counts its own 7 header bytes, its fields and the comment text.
        put16(body, quint32(cmt.size() + comment.size() + 7));
        body.append(cmt);
        QByteArray commentBlock;
        put16(commentBlock, crc(body) & 0xFFFF);
        commentBlock.append(body);
        commentBlock.append(comment);
        mainFlags |= 0x0002;
        // The main header's checksum covers its fixed fields only.
        QByteArray fixed;
        fixed.append(char(0x73));
        put16(fixed, mainFlags);
        // A main-header size of 13 plus the comment block lets a reader that steps by header size
        // skip the whole comment.
        put16(fixed, quint32(13 + commentBlock.size()));
        fixed.append(mainFields);
        put16(out, crc(fixed) & 0xFFFF);
        out.append(fixed);
        out.append(commentBlock);
    } else {
        // Flag 0x0002 is set for any non-empty comment, including when the comment goes in a
        // separate block.
        out.append(rar4Block(0x73, mainFlags | (comment.isEmpty() ? 0 : 0x0002), mainFields));
    }
    // The sub-block comment reuses the file-block layout, with block type 0x7a and the name CMT.
    if (!comment.isEmpty() && style == Rar4Comment::SubBlock) {
        RarTestEntry cmt;
        cmt.name = "CMT";
        cmt.data = comment;
        cmt.attributes = 0;
        out.append(rar4FileBlock(0x7a, cmt, "CMT"));
    }
    for (const RarTestEntry& e : entries) {
        const QByteArray stored =
            e.rawName.isEmpty() ? QString(e.name).replace('/', '\\').toLatin1() : e.rawName;
        out.append(rar4FileBlock(0x74, e, stored));
    }
    QByteArray endFields;
    // The end block has flags 0x4000 and no fields.
    out.append(rar4Block(0x7b, 0x4000, endFields));
    return out;
}

QByteArray makeRar5(const QList<RarTestEntry>& entries, const QByteArray& comment,
                    bool encryptedHeaders) {
    QByteArray out("Rar!\x1a\x07\x01\x00", 8);
    // The type 4 header, with version, flags, count and a 16-byte salt, comes before the main
    // header; the headers after it stay unencrypted.
    if (encryptedHeaders) {
        QByteArray f;
        putVint(f, 0);                    // version
        putVint(f, 0);                    // flags
        f.append(char(15));               // KDF count
        f.append(QByteArray(16, '\x11')); // salt
        out.append(rar5Header(4, 0, f));
    }
    QByteArray mainFields;
    putVint(mainFields, 0);
    // Main header of type 1 holding a single zero vint.
    out.append(rar5Header(1, 0, mainFields));
    if (!comment.isEmpty()) {
        RarTestEntry cmt;
        cmt.name = "CMT";
        cmt.data = comment;
        cmt.attributes = 0;
        // The comment goes in a type 3 service header named CMT, with time 0.
        out.append(rar5FileHeader(3, cmt, 0));
    }
    for (const RarTestEntry& e : entries)
        out.append(rar5FileHeader(2, e, unixTimeOfDos(e.dosTime)));
    QByteArray endFields;
    putVint(endFields, 0);
    // End header of type 5 holding a single zero vint.
    out.append(rar5Header(5, 0, endFields));
    return out;
}

WitnessListing libarchiveListing(const QByteArray& bytes) {
    WitnessListing result;
    // The unique_ptr frees the reader on every return path.
    std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(), archive_read_free);
    // Only the two RAR formats are enabled, so other data is refused either at open or at the
    // first header.
    archive_read_support_format_rar(a.get());
    archive_read_support_format_rar5(a.get());
    // If opening fails, the listing comes back incomplete with an empty error.
    if (archive_read_open_memory(a.get(), bytes.constData(), size_t(bytes.size())) != ARCHIVE_OK)
        return result;
    archive_entry* entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF) {
            result.complete = true;
            break;
        }
        // Results of ARCHIVE_WARN and better still list the entry; only failure codes stop the
        // loop, keeping libarchive's error text.
        if (r < ARCHIVE_WARN) {
            result.error = QString::fromUtf8(archive_error_string(a.get()));
            break;
        }
        const char* utf8 = archive_entry_pathname_utf8(entry);
        // The UTF-8 pathname is preferred; the locale-encoded one is used when no UTF-8 form is
        // available.
        QString name =
            utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(entry));
        const bool dir = archive_entry_filetype(entry) == AE_IFDIR;
        // The trailing slash on folder names is removed so they compare with RarHeaderReader's
        // names, such as "docs".
        if (dir && name.endsWith('/'))
            name.chop(1);
        result.entries.append({name, qint64(archive_entry_size(entry)), dir});
        // Skips the entry's data to reach the next header.
        archive_read_data_skip(a.get());
    }
    return result;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // True only when the file opened, was truncated and received every byte.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace QuorvaneTest
