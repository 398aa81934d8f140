#pragma once
// The ZIP archives behind the archive reader interface.

#include "archives/ArchiveReader.h"
#include "archives/ZipArchive.h"

namespace QuorvaneSDK {

class ZipReader : public ArchiveReader {
public:
    explicit ZipReader(const QString& path);

    CompressorType compressionType() const override { return CompressorType::Zip; }
    QString catalogueComment() override { return QString(); }
    // Every entry, folders included (IsFolder set).
    bool list(const EntryCallback& onEntry) override;
    QString extract(const ArchiveEntry& entry, const QString& folder,
                    qint64 maxBytes = kDefaultLimit) override;

    // The listing report of a ZIP entry as an archive entry: its one date
    // stands for all three.
    static ArchiveEntry toEntry(const ZipListingEntry& listed);

private:
    // Keeps the archive open between extractions, so that extracting every
    // entry reads the central directory once.
    ZipArchive m_zip;
};

} // namespace QuorvaneSDK
