#include "archives/ArchiveReader.h"
#include "archives/ConfinedWriter.h"
#include "archives/LibArchiveReader.h"
#include "archives/RarReader.h"
#include "archives/ZipReader.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QuorvaneSDK {

namespace {

constexpr qsizetype kTarBlock = 512;
constexpr qsizetype kIsoDescriptor = 0x8001; // "CD001" of the first volume descriptor

bool at(QByteArrayView head, qsizetype offset, QByteArrayView signature) {
    return head.size() >= offset + signature.size() &&
           head.sliced(offset, signature.size()) == signature;
}

// The octal number of a tar header field (blanks and NULs around it).
qint64 octalField(QByteArrayView field) {
    qint64 value = 0;
    bool digits = false;
    for (const char c : field) {
        if (c >= '0' && c <= '7') {
            value = value * 8 + (c - '0');
            digits = true;
        } else if (digits || (c != ' ' && c != '\0')) {
            break;
        }
    }
    return digits ? value : -1;
}

// The header of an old tar archive, which has no magic: a name and a
// checksum that matches the block.
bool isTarHeader(QByteArrayView head) {
    if (head.size() < kTarBlock)
        return false;
    if (head.at(0) == '\0')
        return false;
    const qint64 stored = octalField(head.sliced(148, 8));
    qint64 sum = 0;
    for (qsizetype i = 0; i < kTarBlock; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : quint8(head.at(i));
    return stored == sum;
}

// The first bytes of a regular file; "" for anything else. Opened without
// blocking: a name with an archive's extension may be a FIFO by now, whose
// open would wait for a writer for ever.
QByteArray regularFileHead(const QString& path, qint64 size) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    QByteArray head(size, Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, head.data() + got, size_t(size - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    head.truncate(got);
    return head;
}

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
    if (head.startsWith(QByteArrayView("7z\xbc\xaf\x27\x1c", 6)))
        return ArchiveFormat::SevenZip;
    if (head.startsWith(QByteArrayView("MSCF\0\0\0\0", 8)))
        return ArchiveFormat::Cab;
    if (head.startsWith("\x1f\x8b"))
        return ArchiveFormat::TarGz;
    if (head.startsWith("BZh") && head.size() > 3 && head.at(3) >= '1' && head.at(3) <= '9')
        return ArchiveFormat::TarBz2;
    if (head.startsWith(QByteArrayView("\xfd"
                                       "7zXZ\0",
                                       6)))
        return ArchiveFormat::TarXz;
    if (head.startsWith("\x28\xb5\x2f\xfd"))
        return ArchiveFormat::TarZst;
    // The volume descriptor before the old tar header without a magic: an
    // image's first 32 KiB are free for boot code.
    if (at(head, 257, "ustar"))
        return ArchiveFormat::Tar;
    if (at(head, kIsoDescriptor, "CD001"))
        return ArchiveFormat::Iso9660;
    if (isTarHeader(head))
        return ArchiveFormat::Tar;
    return ArchiveFormat::None;
}

bool ArchiveReader::mayBeArchiveName(const QString& fileName) {
    static const QSet<QString> extensions{
        QStringLiteral("zip"), QStringLiteral("rar"), QStringLiteral("7z"),  QStringLiteral("tar"),
        QStringLiteral("tgz"), QStringLiteral("gz"),  QStringLiteral("tbz"), QStringLiteral("tbz2"),
        QStringLiteral("bz2"), QStringLiteral("txz"), QStringLiteral("xz"),  QStringLiteral("tzst"),
        QStringLiteral("zst"), QStringLiteral("cab"), QStringLiteral("iso")};
    return extensions.contains(QFileInfo(fileName).suffix().toLower());
}

std::unique_ptr<ArchiveReader> ArchiveReader::open(const QString& path) {
    const QByteArray head = regularFileHead(path, kHeadBytes);
    const ArchiveFormat format = formatOf(head);
    switch (format) {
    case ArchiveFormat::Zip:
        return std::make_unique<ZipReader>(path);
    case ArchiveFormat::Rar4:
    case ArchiveFormat::Rar5:
        return std::make_unique<RarReader>(path);
    case ArchiveFormat::None:
        return nullptr;
    default:
        return LibArchiveReader::open(path, format);
    }
}

QString ArchiveReader::extractedPath(const ArchiveEntry& entry, const QString& folder) {
    const QStringList parts = ConfinedWriter::safeComponents(entry.Path);
    return parts.isEmpty() ? QString() : folder + QLatin1Char('/') + parts.last();
}

} // namespace QuorvaneSDK
