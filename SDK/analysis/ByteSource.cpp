/*
 * Gives the ByteSource interface three backings: a byte array, a QFile opened by path, and a
 * borrowed descriptor read with pread. Each read clamps to the data and returns an empty array for
 * a negative offset, a non-positive length or an offset at or past the end.
 */
#include "analysis/ByteSource.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace QuorvaneSDK::Analysis {

QByteArray MemoryByteSource::read(qint64 pos, qint64 len) {
    if (pos < 0 || len <= 0 || pos >= m_data.size())
        return {};
    // Clamped to the end: with 10 bytes, read(8, 5) gives the last 2.
    return m_data.mid(pos, qMin(len, m_data.size() - pos));
}

FileByteSource::FileByteSource(const QString& path) : m_file(path) {
    m_file.open(QIODevice::ReadOnly);
}

qint64 FileByteSource::size() const {
    return m_file.isOpen() ? m_file.size() : -1;
}

QByteArray FileByteSource::read(qint64 pos, qint64 len) {
    if (!m_file.isOpen() || pos < 0 || len <= 0)
        return {};
    const qint64 available = m_file.size() - pos;
    if (available <= 0 || !m_file.seek(pos))
        return {};
    return m_file.read(qMin(len, available));
}

qint64 DescriptorByteSource::size() const {
    struct stat st {};
    return fstat(m_fd, &st) == 0 ? qint64(st.st_size) : -1;
}

QByteArray DescriptorByteSource::read(qint64 pos, qint64 len) {
    // fstat runs on every read, so the clamp follows the file's size at this call.
    const qint64 available = size() - pos;
    if (pos < 0 || len <= 0 || available <= 0)
        return {};
    QByteArray bytes(qMin(len, available), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        // pread may return fewer bytes than asked; the loop goes on from where it stopped, retries
        // on EINTR, and ends at end of file or on an error, keeping the bytes already read.
        const ssize_t n =
            pread(m_fd, bytes.data() + got, size_t(bytes.size() - got), off_t(pos + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

} // namespace QuorvaneSDK::Analysis
