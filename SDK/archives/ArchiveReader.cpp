#include "archives/ArchiveReader.h"
#include "archives/ConfinedWriter.h"
#include "archives/RarReader.h"
#include "archives/ZipReader.h"

#include <QFile>

namespace QuorvaneSDK {

namespace {

// Enough for the longest signature below.
constexpr qint64 kHeadBytes = 8;

} // namespace

ArchiveFormat ArchiveReader::formatOf(QByteArrayView head) {
    // A ZIP archive starts with a local entry header, or with the end record
    // when it is empty, or with the marker of a split archive.
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06") ||
        head.startsWith("PK\x07\x08"))
        return ArchiveFormat::Zip;
    if (head.startsWith(QByteArrayView("Rar!\x1a\x07\x00", 7)))
        return ArchiveFormat::Rar4;
    if (head.startsWith(QByteArrayView("Rar!\x1a\x07\x01\x00", 8)))
        return ArchiveFormat::Rar5;
    return ArchiveFormat::None;
}

std::unique_ptr<ArchiveReader> ArchiveReader::open(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray head = file.read(kHeadBytes);
    file.close();
    switch (formatOf(head)) {
    case ArchiveFormat::Zip:
        return std::make_unique<ZipReader>(path);
    case ArchiveFormat::Rar4:
    case ArchiveFormat::Rar5:
        return std::make_unique<RarReader>(path);
    case ArchiveFormat::None:
        break;
    }
    return nullptr;
}

QString ArchiveReader::extractedPath(const ArchiveEntry& entry, const QString& folder) {
    const QStringList parts = ConfinedWriter::safeComponents(entry.Path);
    return parts.isEmpty() ? QString() : folder + QLatin1Char('/') + parts.last();
}

} // namespace QuorvaneSDK
