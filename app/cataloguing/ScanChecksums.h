#pragma once
// Content checksums read during a run that opens its files anyway (content
// analysis on): each file is read right after its analysis, while its pages
// are still in memory, so the disk is gone over once instead of a second
// time after the walk. A file that changed while it was read, or could not
// be read to its end, is left without one; the checksum pass after the run
// tells why.

#include "analysis/ContentChecksum.h"
#include "catalogue/ChecksumStore.h"

#include <QByteArray>
#include <atomic>

namespace QuorvaneSDK {
class Main;
}

namespace QuorvaneCataloguing {

class ScanChecksums {
public:
    explicit ScanChecksums(QuorvaneSDK::Main& main);

    // Reads the file at rawPath, catalogued with `size` bytes, and stores the
    // checksum of row fileId (0: none, nothing is read). True when written.
    bool read(const QByteArray& rawPath, qint64 size, qint32 fileId, const std::atomic<bool>* stop);

    qint64 files() const { return m_files; }
    qint64 bytes() const { return m_bytes; }

private:
    QuorvaneSDK::ChecksumStore m_store;
    QuorvaneSDK::ContentChecksum m_reader;
    qint64 m_files = 0, m_bytes = 0;
};

} // namespace QuorvaneCataloguing
