/*
 * Builds test pictures in code and turns them into file bytes. Two generators paint RGB32 images,
 * encode runs Qt's image writer into a memory buffer, and gif assembles a four-colour GIF by hand
 * through a small bit packer. The with* helpers take a copy of encoded bytes and overwrite header
 * fields in place, so a file claims a size or bit depth its data does not hold. write puts the
 * bytes on disk, and meanDifference scores a decoded result against its source on a 0–255
 * per-channel scale.
 */
#include "ImageFixture.h"

#include "TestEnvironment.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QtEndian>
#include <cstdlib>

namespace ImageFixture {

// Red runs from 0 at the left column to 255 at the right, green likewise from top to bottom, and
// blue stays at 96. qMax(1, …) keeps a one-pixel-wide or one-pixel-high image from dividing by
// zero. For example, width 37 gives red 255 at x = 36 and red 7 (255 / 36, truncated) at x = 1.
QImage gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgb(x * 255 / qMax(1, width - 1), y * 255 / qMax(1, height - 1), 96));
    return image;
}

// A pixel is white where x + y is odd, so (0,0) is black and neighbours always differ.
QImage checkerboard(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

// The buffer writes straight into bytes, so a successful write returns them. A failed write, such
// as one for a format Qt cannot write, returns an empty array instead of partial output.
QByteArray encode(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    return writer.write(image) ? bytes : QByteArray();
}

namespace {
// Packs LZW codes of a fixed width, least significant bit first.
class BitWriter {
public:
    // Whenever the bit position has wrapped to 0, a zero byte is appended first. Then each set bit
    // of code sets bit m_bit of the last byte, lowest code bit first. m_bit carries over between
    // calls, so a code can straddle two bytes.
    void put(int code, int width) {
        for (int i = 0; i < width; ++i) {
            if (m_bit == 0)
                m_bytes.append('\0');
            if (code & (1 << i))
                m_bytes[m_bytes.size() - 1] = char(m_bytes.back() | (1 << m_bit));
            m_bit = (m_bit + 1) % 8;
        }
    }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    // The next free bit in the last byte; 0 means the next bit needs a new byte.
    int m_bit = 0;
};

// Writes the low byte and then the high byte. Values above 65535 lose their upper bits.
void le16(QByteArray& out, int value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}
} // namespace

// Every two pixels a clear code keeps the code width at 3 bits, so no real
// compression is needed to make a valid file.
QByteArray gif(const QImage& image) {
    const int w = image.width(), h = image.height();
    QByteArray out = "GIF89a";
    le16(out, w);
    le16(out, h);
    out.append(char(0x81)); // global colour table of 4 entries
    out.append('\0');
    out.append('\0');
    out.append(QByteArray::fromHex("000000ff000000ff00ffffff"));
    // ',' starts the image descriptor: origin 0,0, the full width and height, then a flag byte of
    // 0, meaning no local colour table and no interlacing.
    out.append(',');
    le16(out, 0);
    le16(out, 0);
    le16(out, w);
    le16(out, h);
    out.append('\0');
    out.append(char(2)); // minimum code size
    BitWriter bits;
    // With a minimum code size of 2, codes 0–3 are the palette indices, 4 is clear and 5 is end,
    // and codes start 3 bits wide.
    const int clear = 4, end = 5;
    // Pixels go in row-major order. After a clear, the first code adds no table entry and the
    // second adds entry 6, so the table never reaches 8 entries and never needs 4-bit codes. For a
    // 3-pixel image the stream is clear, p0, p1, clear, p2, end: 18 bits, which fills three bytes.
    for (int i = 0; i < w * h; ++i) {
        if (i % 2 == 0)
            bits.put(clear, 3);
        const QRgb c = image.pixel(i % w, i / w);
        // Red above 127 sets bit 0 and green above 127 sets bit 1. Blue is ignored, so the
        // gradient's fixed blue of 96 is dropped.
        const int index = (qRed(c) > 127 ? 1 : 0) | (qGreen(c) > 127 ? 2 : 0);
        bits.put(index == 3 ? 3 : index, 3);
    }
    bits.put(end, 3);
    const QByteArray data = bits.bytes();
    // The code stream is cut into sub-blocks of at most 255 bytes, each preceded by its length.
    // The zero byte after them ends the image data, and ';' ends the file.
    for (qsizetype pos = 0; pos < data.size(); pos += 255) {
        const QByteArray block = data.mid(pos, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append('\0');
    out.append(';');
    return out;
}

// Takes the JPEG by value and scans from offset 2, past the start-of-image marker, for the first
// FF C0 or FF C2 pair (a baseline or progressive frame header). Height and width sit big-endian 5
// and 7 bytes after the FF. The i + 9 bound keeps both 16-bit writes inside the array. If no
// marker is found, the bytes come back unchanged.
QByteArray withJpegSize(QByteArray jpeg, int width, int height) {
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const auto marker = static_cast<quint8>(jpeg[i + 1]);
        if (static_cast<quint8>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            qToBigEndian<quint16>(height, jpeg.data() + i + 5);
            qToBigEndian<quint16>(width, jpeg.data() + i + 7);
            break;
        }
    }
    return jpeg;
}

// Offsets 18 and 22 hold the info header's signed little-endian width and height, so a negative
// height can be written. The input must be at least 26 bytes long; nothing here checks that.
QByteArray withBmpSize(QByteArray bmp, int width, int height) {
    qToLittleEndian<qint32>(width, bmp.data() + 18);
    qToLittleEndian<qint32>(height, bmp.data() + 22);
    return bmp;
}

// Offset 28 is the info header's bits-per-pixel field.
QByteArray withBmpBits(QByteArray bmp, quint16 bits) {
    qToLittleEndian<quint16>(bits, bmp.data() + 28);
    return bmp;
}

// An empty string signals failure: the open failed or fewer bytes were written than given.
QString write(const QByteArray& data, const QString& name) {
    const QString path = QuorvaneTest::makeTempFolder(QStringLiteral("qv-img")) + "/" + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return {};
    return path;
}

// Both images are converted to RGB32, so RGB888 or grey-scale results compare channel by channel.
// Different sizes, or a null image, give 1e9, far above any threshold the tests use. Otherwise the
// summed absolute channel differences are divided by three times the pixel count. For example, one
// pixel with red off by 30 in a 10-pixel image gives 30 / 30 = 1.0.
double meanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size() || x.isNull())
        return 1e9;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

} // namespace ImageFixture
