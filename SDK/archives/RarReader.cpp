/*
 * Adapts a RarListing to the ArchiveReader interface. The listing is read once in the constructor
 * and kept. list turns stored headers into ArchiveEntry values, and extract hands the work to
 * RarExtraction::extractOne with the archive path.
 */
#include "archives/RarReader.h"
#include "archives/ArchiveText.h"
#include "archives/RarExtraction.h"

#include <cmath>
#include <limits>

namespace QuorvaneSDK {

namespace {

constexpr quint32 kArchiveAttribute = 32;

RarListing readListing(const QString& path) {
    // The zone object stays alive for the whole read, during which the entries' local Modified
    // times are made.
    const ArchiveText::StableLocalTimeZone zone;
    return RarHeaderReader::readFile(path);
}

ArchiveFormat formatOfListing(const RarListing& listing) {
    switch (listing.Format) {
    case 4:
        return ArchiveFormat::Rar4;
    case 5:
        return ArchiveFormat::Rar5;
    default:
        return ArchiveFormat::None;
    }
}

qint32 ratioPercent(quint64 packed, quint64 unpacked) {
    if (unpacked == 0)
        return 0;
    // Packed size as a whole percentage of the unpacked size, rounded down and clamped. 250 of
    // 1000 gives 25, and data that grew gives more than 100.
    const double ratio = std::floor(double(packed) / double(unpacked) * 100.0);
    return ratio >= double(std::numeric_limits<qint32>::max()) ? std::numeric_limits<qint32>::max()
                                                               : qint32(ratio);
}

// The entry time as the listing reports it: the stored local time of day
// (RAR 5 keeps UTC, shown in local time); 1980-01-01 when there is none.
Date entryDate(const RarEntry& entry) {
    if (entry.Modified.isValid())
        return Date::fromDateTime(entry.Modified);
    return Date::fromParts(1980, 1, 1);
}

ArchiveEntry toEntry(const RarEntry& stored) {
    ArchiveEntry entry;
    entry.Path = stored.Name;
    entry.Size = double(stored.UnpackedSize);
    entry.CompressedSize = double(stored.PackedSize);
    entry.CompressionRatio = ratioPercent(stored.PackedSize, stored.UnpackedSize);
    entry.Attributes = qint32(stored.Attributes);
    entry.DateCreated = entryDate(stored);
    entry.IsEncrypted = stored.IsEncrypted;
    return entry;
}

} // namespace

RarReader::RarReader(const QString& path) : RarReader(path, readListing(path)) {
}

RarReader::RarReader(const QString& path, RarListing listing)
    : ArchiveReader(path, formatOfListing(listing)), m_listing(std::move(listing)) {
    m_lastError = m_listing.Error;
}

bool RarReader::list(const EntryCallback& onEntry) {
    if (format() == ArchiveFormat::None)
        return false;
    QString previous;
    bool first = true;
    for (const RarEntry& stored : std::as_const(m_listing.Entries)) {
        // Only an attribute word of exactly 32 passes, so a file with any other bit also set, such
        // as read-only, is left out.
        if (stored.IsDirectory || stored.Attributes != kArchiveAttribute)
            continue;
        // Only a name equal to the one just listed is dropped: a, a, b, a lists a, b, a.
        if (!first && stored.Name == previous)
            continue;
        previous = stored.Name;
        first = false;
        if (!onEntry(toEntry(stored)))
            break;
    }
    // Returns true even when the callback stopped early.
    return true;
}

QString RarReader::extract(const ArchiveEntry& entry, const QString& folder, qint64 maxBytes) {
    m_lastError.clear();
    const QString target = extractedPath(entry, folder);
    // The target path is returned only when extractOne succeeds. On failure the result is empty,
    // and m_lastError may hold the reason.
    if (entry.IsFolder || target.isEmpty())
        return QString();
    return RarExtraction::extractOne(path(), entry.Path, folder, maxBytes, &m_lastError)
               ? target
               : QString();
}

} // namespace QuorvaneSDK
