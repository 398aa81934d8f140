#pragma once
// The RAR archives (4.x and 5.x formats) behind the archive reader
// interface: headers read by RarHeaderReader, entries unpacked through
// RarExtraction.

#include "archives/ArchiveReader.h"
#include "archives/RarHeaderReader.h"

namespace QuorvaneSDK {

class RarReader : public ArchiveReader {
public:
    // Reads the archive's headers; format() is None when there are none.
    explicit RarReader(const QString& path);

    CompressorType compressionType() const override { return CompressorType::RAR; }
    QString catalogueComment() override { return m_listing.Comment.trimmed(); }
    // The file entries whose attribute value is exactly 32 (a Unix-made
    // regular file counts as 32), a header repeating the name of the entry
    // listed just before it listed once; never folders.
    bool list(const EntryCallback& onEntry) override;
    // Finds the entry by its whole stored path, letter case aside.
    QString extract(const ArchiveEntry& entry, const QString& folder,
                    qint64 maxBytes = kDefaultLimit) override;

private:
    RarReader(const QString& path, RarListing listing);

    RarListing m_listing;
};

} // namespace QuorvaneSDK
