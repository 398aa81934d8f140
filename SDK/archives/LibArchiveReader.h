#pragma once
// 7z, tar (plain, or in a gzip, bzip2, xz or zstd stream), cabinet and ISO
// 9660 archives, read through libarchive behind the archive reader
// interface. The format is the one the content showed (ArchiveReader::open);
// only that format and its one compression are enabled in libarchive.

#include "archives/ArchiveReader.h"

#include <QByteArray>

namespace QuorvaneSDK {

// Where a listing gives up on an archive built to exhaust the machine.
struct ArchiveLimits {
    // Entries reported at most; each one becomes a catalogue row.
    qint64 maxEntries = 1'000'000;
    // A compressed stream is abandoned once what it unpacked to is larger
    // than both of these (a gzip bomb unpacks 1,000 times its size, and
    // listing a tar stream means unpacking all of it).
    qint64 maxExpandedBytes = qint64(4) << 30;
    qint64 maxExpansionRatio = 200;
};

class LibArchiveReader : public ArchiveReader {
public:
    // The reader for a file whose content showed `format`; null when a
    // compressed stream turns out to hold something other than a tar archive.
    static std::unique_ptr<LibArchiveReader> open(const QString& path, ArchiveFormat format);
    ~LibArchiveReader() override;

    CompressorType compressionType() const override;
    // These formats keep no archive comment.
    QString catalogueComment() override { return QString(); }
    // Every entry, folders included (IsFolder set). An archive damaged
    // part-way reports the entries before the damage and returns true with
    // the reason in lastError(); so does a listing stopped by the limits.
    bool list(const EntryCallback& onEntry) override;
    // Regular file entries only, never encrypted ones. Called from inside
    // list() for the entry being reported, the data is read where the
    // listing stands; otherwise the archive is read again up to the entry.
    QString extract(const ArchiveEntry& entry, const QString& folder,
                    qint64 maxBytes = kDefaultLimit) override;

    void setLimits(const ArchiveLimits& limits) { m_limits = limits; }

    // The same listing over an archive held in memory, its format judged by
    // its content; false (with the reason) when it is none of the formats
    // or cannot be read at all.
    static bool listBuffer(const QByteArray& bytes, const EntryCallback& onEntry,
                           QString* error = nullptr, const ArchiveLimits& limits = {});

    class Session;

private:
    LibArchiveReader(const QString& path, ArchiveFormat format);

    ArchiveLimits m_limits;
    // The listing under way, while list() runs.
    Session* m_listing = nullptr;
};

} // namespace QuorvaneSDK
