/*
 * Hashes a file's content with streaming XXH3-128 through one reusable 4 MiB aligned buffer,
 * reading with plain POSIX calls so that each error comes back as its system message. Small guards
 * close the descriptor and free the hash state on every return path.
 */
#include "analysis/ContentChecksum.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <xxhash.h>

namespace QuorvaneSDK {

namespace {

// The canonical form fixes the byte order, so a given 16-byte digest always prints as the same 32
// hex digits.
QString hexOf(const XXH128_hash_t& hash) {
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, hash);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(canonical.digest), sizeof canonical.digest)
            .toHex());
}

struct FdGuard {
    int fd = -1;
    ~FdGuard() {
        if (fd >= 0)
            ::close(fd);
    }
};

struct StateGuard {
    XXH3_state_t* state = XXH3_createState();
    ~StateGuard() { XXH3_freeState(state); }
};

} // namespace

// One aligned buffer per object, kept between files: allocating 4 MiB per
// small file would cost more than hashing it.
struct ContentChecksum::Impl {
    // aligned_alloc can return null; ofFile checks for that before any read, and free accepts
    // null.
    char* buffer = static_cast<char*>(std::aligned_alloc(4096, kBlockSize));
    ~Impl() { std::free(buffer); }
};

ContentChecksum::ContentChecksum() : d(std::make_unique<Impl>()) {
}
ContentChecksum::~ContentChecksum() = default;

QString ContentChecksum::ofBytes(const QByteArray& bytes) {
    return hexOf(XXH3_128bits(bytes.constData(), size_t(bytes.size())));
}

ChecksumResult ContentChecksum::ofFile(const QString& path, const std::atomic<bool>* stop,
                                       const std::function<void(qint64)>& progress) {
    ChecksumResult r;
    if (!d->buffer) {
        r.error = QStringLiteral("out of memory");
        return r;
    }
    // O_CLOEXEC keeps the descriptor out of child processes; O_NOCTTY stops a terminal device from
    // becoming the controlling terminal.
    FdGuard file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        r.error = QString::fromLocal8Bit(std::strerror(errno));
        return r;
    }
    // Tells the kernel to read ahead widely: the whole file is wanted, once.
    ::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    StateGuard state;
    if (!state.state || XXH3_128bits_reset(state.state) != XXH_OK) {
        r.error = QStringLiteral("the checksum state could not be made");
        return r;
    }
    for (;;) {
        // Checked before each block, so a stop costs at most one more block; a stopped result
        // keeps the bytes counted so far but has no checksum.
        if (stop && stop->load(std::memory_order_relaxed)) {
            r.status = ChecksumResult::Status::Stopped;
            return r;
        }
        const ssize_t got = ::read(file.fd, d->buffer, size_t(kBlockSize));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            r.error = QString::fromLocal8Bit(std::strerror(errno));
            return r;
        }
        // An empty file ends here at once and gets the digest of no input, with bytes 0.
        if (got == 0)
            break;
        XXH3_128bits_update(state.state, d->buffer, size_t(got));
        r.bytes += got;
        if (progress)
            progress(got);
    }
    r.checksum = hexOf(XXH3_128bits_digest(state.state));
    r.status = ChecksumResult::Status::Done;
    return r;
}

} // namespace QuorvaneSDK
