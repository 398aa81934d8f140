/*
 * Builds ZIP archive bytes by hand for tests. Each entry's local header, name, extra field and
 * data are written to the output in order, while its central directory record is collected in a
 * second buffer; that buffer and an end-of-central-directory record are appended last.
 * Little-endian helpers emit every multi-byte field, and a zlib raw-deflate helper supplies method
 * 8 data. Sizes, flags, host byte, times and attributes come straight from each RawZipEntry, so
 * the headers can be made to disagree with the data, while the CRC is always computed over the
 * real uncompressed bytes.
 */
#include "ZipTestWriter.h"

#include <zlib.h>

namespace QuorvaneTest {

namespace {

// Little-endian, low byte first: the signature 0x04034b50 goes out as 50 4b 03 04.
void put16(QByteArray& out, quint32 v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}
void put32(QByteArray& out, quint32 v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
// Low 32 bits first, then high, keeping the whole value little-endian.
void put64(QByteArray& out, quint64 v) {
    put32(out, quint32(v));
    put32(out, quint32(v >> 32));
}

// The data as a raw deflate stream (no zlib header), as ZIP method 8 keeps it.
QByteArray rawDeflate(const QByteArray& data) {
    z_stream z{};
    // A window-bits value of -15 makes zlib emit raw deflate with no header or checksum trailer.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound sizes the buffer for the worst case, so the single Z_FINISH call below can
    // write the whole stream; the surplus is cut off with total_out.
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

} // namespace

// Only name and data are set; every other field keeps the RawZipEntry defaults.
RawZipEntry rawEntry(const QByteArray& name, const QByteArray& data) {
    RawZipEntry e;
    e.name = name;
    e.data = data;
    return e;
}

QByteArray makeRawZip(const QList<RawZipEntry>& entries) {
    QByteArray out, central;
    for (const RawZipEntry& e : entries) {
        // A nonzero claimedSize replaces the real length only in the written uncompressed size;
        // the stored bytes and the CRC still use the real data.
        const quint64 size = e.claimedSize ? e.claimedSize : quint64(e.data.size());
        const QByteArray stored = e.deflate ? rawDeflate(e.data) : e.data;
        const quint16 method = e.deflate ? 8 : 0;
        const quint32 crc = quint32(
            ::crc32(0, reinterpret_cast<const Bytef*>(e.data.constData()), uInt(e.data.size())));
        QByteArray extra;
        // Zip64 extended information field: tag 0x0001, 16 data bytes, then the uncompressed size
        // and the compressed size as 64-bit values.
        if (e.zip64) {
            put16(extra, 0x0001);
            put16(extra, 16);
            put64(extra, size);
            put64(extra, quint64(stored.size()));
        }
        // With zip64, both 32-bit size fields hold 0xFFFFFFFF, which sends a reader to the extra
        // field for the real values.
        const quint32 size32 = e.zip64 ? 0xFFFFFFFFu : quint32(size);
        const quint32 comp32 = e.zip64 ? 0xFFFFFFFFu : quint32(stored.size());
        const quint16 needed = e.zip64 ? 45 : 20;
        const quint16 flags = e.utf8Flag ? 0x0800 : 0;
        // The local header's start, needed later by the central record.
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        put16(out, needed);
        put16(out, flags);
        put16(out, method);
        put16(out, e.dosTime);
        put16(out, e.dosDate);
        put32(out, crc);
        put32(out, comp32);
        put32(out, size32);
        put16(out, quint32(e.name.size()));
        put16(out, quint32(extra.size()));
        out.append(e.name);
        out.append(extra);
        out.append(stored);

        put32(central, 0x02014b50);
        // The low byte 63 is the spec version; the host byte sits above it, so madeBy 3 gives
        // 0x033F.
        put16(central, quint32(e.madeBy) << 8 | 63);
        put16(central, needed);
        put16(central, flags);
        put16(central, method);
        put16(central, e.dosTime);
        put16(central, e.dosDate);
        put32(central, crc);
        put32(central, comp32);
        put32(central, size32);
        put16(central, quint32(e.name.size()));
        put16(central, quint32(extra.size()));
        put16(central, quint32(e.comment.size()));
        put16(central, 0); // disk
        put16(central, 0); // internal attributes
        put32(central, e.external);
        put32(central, offset);
        central.append(e.name);
        central.append(extra);
        central.append(e.comment);
    }
    // The central directory begins right after the last entry's data.
    const quint32 centralOffset = quint32(out.size());
    out.append(central);
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // Single-disk archive, so both entry counts are the same value.
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

} // namespace QuorvaneTest
