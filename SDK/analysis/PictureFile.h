#pragma once
// A picture file opened for a decoder. Decoders read until the data ends,
// and some (JPEG looking for its next marker, GIF) go on through any amount
// of garbage: a huge or sparse file, or one that grows as it is read, would
// keep them reading for hours. Reads here end at the size the file had when
// it was opened, and a file larger than any picture the analysis accepts is
// not opened at all.

#include <QFile>

namespace QuorvaneSDK::Analysis {

// The largest picture file opened: 64 megapixels (the decoding cap)
// uncompressed at 32 bits, with room for headers.
constexpr qint64 kMaxPictureFileBytes = (64LL << 20) * 4 + (1LL << 20);

class PictureFile : public QFile {
public:
    // Opens `fileName` for reading; isOpen() tells whether it could be
    // opened and is a regular file within kMaxPictureFileBytes. The file's
    // name (and so its suffix) stays visible to QImageReader.
    explicit PictureFile(const QString& fileName);

    qint64 size() const override { return m_bound; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    qint64 m_bound = 0;
};

} // namespace QuorvaneSDK::Analysis
