/*
 * Writes one archive entry's byte stream into a destination folder using descriptor-relative
 * calls. The destination is opened once. Each intermediate component is created if needed and
 * opened relative to the folder before it, with O_NOFOLLOW. The data goes into a randomly named
 * temporary file created with O_EXCL. The Reader is pulled in 64 KiB chunks, and the running total
 * is checked against the limit before each chunk is written. Only a fully written temp is renamed
 * to the final name; every failure after its creation unlinks it. safeComponents is the separate
 * step that turns a raw entry path into the component list write expects.
 */
#include "archives/ConfinedWriter.h"

#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QuorvaneSDK {

namespace {

// Closes a descriptor on every path out of a scope.
class Fd {
public:
    // -1 stands for "no descriptor"; valid() and reset() both test for a non-negative value.
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    // A move leaves the source at -1, so exactly one owner closes the descriptor.
    Fd(Fd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// Stores the text only when the caller passed an error slot, and always returns false so callers
// can write "return fail(...)".
bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// Reads errno, so it must run straight after the failing call, before anything else can change
// errno.
QString lastError(const QString& what) {
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// Opens (creating when missing) one folder below `parent`, refusing links.
Fd openSubfolder(int parent, const QByteArray& name) {
    // EEXIST is accepted so existing folders are reused. If the existing name is a link,
    // O_NOFOLLOW makes openat fail and an invalid Fd comes back.
    if (::mkdirat(parent, name.constData(), 0777) != 0 && errno != EEXIST)
        return Fd();
    return Fd(::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Loops over short writes and retries EINTR. A write that returns 0 counts as failure so the loop
// cannot spin forever.
bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

// Example: "C:\a\..\b.txt" becomes "C:/a/../b.txt", splits into ["C:","a","..","b.txt"], and
// returns ["a","b.txt"]. ".." is dropped, not resolved, and anything after a NUL character is cut
// off first.
QStringList ConfinedWriter::safeComponents(const QString& entryPath) {
    QString path = entryPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype nul = path.indexOf(QChar(0));
    if (nul >= 0)
        path.truncate(nul);
    QStringList parts;
    const QStringList raw = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QString& part = raw[i];
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            continue;
        // i indexes the raw split, so a drive is dropped only when it is the very first part, not
        // after a skipped ".".
        if (i == 0 && part.size() == 2 && part[1] == QLatin1Char(':') && part[0].isLetter())
            continue; // "C:" of a Windows absolute path
        parts.append(part);
    }
    return parts;
}

bool ConfinedWriter::write(const QString& destFolder, const QStringList& relativePath,
                           const Reader& read, qint64 limit, QString* error) {
    // Components are checked again here because write accepts any list, not only one from
    // safeComponents.
    if (relativePath.isEmpty())
        return fail(error, QStringLiteral("the entry has no usable name"));
    for (const QString& part : relativePath)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") ||
            part.contains(QLatin1Char('/')) || part.contains(QChar(0)))
            return fail(error, QStringLiteral("unsafe entry name: ") + relativePath.join('/'));
    // Only the destination itself is opened by path, following links as usual. Everything below it
    // is reached through descriptors.
    Fd folder(::open(destFolder.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return fail(error, lastError(destFolder));
    // All components but the last are folders. Moving sub into folder closes the previous folder's
    // descriptor.
    for (qsizetype i = 0; i + 1 < relativePath.size(); ++i) {
        Fd sub = openSubfolder(folder.get(), relativePath[i].toLocal8Bit());
        if (!sub.valid())
            return fail(error, lastError(relativePath[i]));
        folder = std::move(sub);
    }
    const QByteArray finalName = relativePath.last().toLocal8Bit();
    // A hidden name with a random 64-bit hex suffix. With O_EXCL, an existing file or link of that
    // name makes the open fail rather than be reused.
    const QByteArray tempName =
        ".qv-part-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    Fd out(::openat(folder.get(), tempName.constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!out.valid())
        return fail(error, lastError(QString::fromLocal8Bit(finalName)));
    // Closes the temp first, then unlinks it relative to the same folder descriptor it was created
    // in.
    const auto discard = [&](const QString& why) {
        out.reset();
        ::unlinkat(folder.get(), tempName.constData(), 0);
        return fail(error, why);
    };
    constexpr qint64 kChunk = 64 * 1024;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 n = read(buffer.data(), kChunk);
        if (n < 0)
            return discard(QStringLiteral("the archive data could not be read"));
        if (n == 0)
            break;
        total += n;
        // The total is tested before writing, so the chunk that crosses the limit is never
        // written. With limit 100 and a first read of 150 bytes, total is 150 > 100 and nothing is
        // kept.
        if (total > limit)
            return discard(QStringLiteral("the entry is larger than allowed"));
        if (!writeAll(out.get(), buffer.constData(), n))
            return discard(lastError(QString::fromLocal8Bit(finalName)));
    }
    // The temp is closed before the rename, so the final name only ever names a closed, complete
    // file.
    out.reset();
    // renameat replaces a link planted under the final name, never its target.
    if (::renameat(folder.get(), tempName.constData(), folder.get(), finalName.constData()) != 0)
        return discard(lastError(QString::fromLocal8Bit(finalName)));
    return true;
}

} // namespace QuorvaneSDK
