#include "ScanChecksums.h"

#include "catalogue/Main.h"

#include <QFile>

using namespace QuorvaneSDK;

namespace QuorvaneCataloguing {

ScanChecksums::ScanChecksums(Main& main) : m_store(main.database()) {
}

bool ScanChecksums::read(const QByteArray& rawPath, qint64 size, qint32 fileId,
                         const std::atomic<bool>* stop) {
    // A name that is not valid text is left to the pass after the run.
    const QString path = QFile::decodeName(rawPath);
    if (QFile::encodeName(path) != rawPath)
        return false;
    if (fileId <= 0)
        return false;
    const ChecksumResult r = m_reader.ofFile(path, stop);
    if (!r.done() || r.bytes != size || !m_store.setChecksum(fileId, r.checksum))
        return false;
    ++m_files;
    m_bytes += r.bytes;
    return true;
}

} // namespace QuorvaneCataloguing
