/*
 * Lists and extracts 7z, tar, compressed tar, cabinet and ISO 9660 archives through libarchive. A
 * Session owns one read handle with only the detected format's reader and filter enabled. It steps
 * through headers with next(), enforcing the entry-count and expansion limits, and can stream the
 * current entry's data to ConfinedWriter. list() publishes its running Session in m_listing, so
 * extract called from the listing callback writes the current entry in place. Otherwise extract
 * opens a fresh Session and scans to the entry. open() probes compressed streams for a tar inside,
 * and listBuffer lists an in-memory archive the same way after formatOf.
 */
#include "archives/LibArchiveReader.h"
#include "archives/ArchiveText.h"
#include "archives/ConfinedWriter.h"
#include "foundation/CompressorTypes.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>
#include <ctime>
#include <memory>

namespace QuorvaneSDK {

namespace {

using ArchivePtr = std::unique_ptr<archive, decltype(&archive_read_free)>;

// Block size handed to archive_read_open_filename for each read from the file.
constexpr size_t kReadBlock = 64 * 1024;

// The formats where a decompression filter wraps a tar stream; open() and skipRest() both branch
// on this.
bool isCompressedTar(ArchiveFormat format) {
    return format == ArchiveFormat::TarGz || format == ArchiveFormat::TarBz2 ||
           format == ArchiveFormat::TarXz || format == ArchiveFormat::TarZst;
}

// Only the one format (and compression) the content showed: libarchive's
// other readers, and the filters that start outside programs, stay off.
void enableFormat(archive* a, ArchiveFormat format) {
    // Plain Tar has no case here: it falls to default and gets only the tar and raw formats below,
    // with no filter.
    switch (format) {
    case ArchiveFormat::SevenZip:
        archive_read_support_format_7zip(a);
        break;
    case ArchiveFormat::Cab:
        archive_read_support_format_cab(a);
        break;
    case ArchiveFormat::Iso9660:
        archive_read_support_format_iso9660(a);
        break;
    case ArchiveFormat::TarGz:
        archive_read_support_filter_gzip(a);
        break;
    case ArchiveFormat::TarBz2:
        archive_read_support_filter_bzip2(a);
        break;
    case ArchiveFormat::TarXz:
        archive_read_support_filter_xz(a);
        break;
    case ArchiveFormat::TarZst:
        archive_read_support_filter_zstd(a);
        break;
    default:
        break;
    }
    if (format == ArchiveFormat::Tar || isCompressedTar(format)) {
        archive_read_support_format_tar(a);
        // Takes what no tar header claims: a compressed file of another
        // kind, which is then no archive at all.
        archive_read_support_format_raw(a);
    }
}

// The fallback is used when libarchive gives no message or an empty one.
QString errorText(archive* a, const char* fallback) {
    const char* text = archive_error_string(a);
    return QString::fromUtf8(text && *text ? text : fallback);
}

// The local date of a time stamp; 1980-01-01 when the archive has none.
Date localDate(bool isSet, time_t seconds) {
    // A failing localtime_r also yields the fallback. Seconds are capped at 59 because tm_sec can
    // reach 60.
    struct tm local;
    if (!isSet || !localtime_r(&seconds, &local))
        return Date::fromParts(1980, 1, 1);
    return Date::fromExactParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                local.tm_hour, local.tm_min, qMin(local.tm_sec, 59));
}

// The UTF-8 form is preferred; otherwise the raw bytes go through fromUtf8OrCp437. With neither
// form, the path is empty.
QString entryPath(archive_entry* e) {
    if (const char* utf8 = archive_entry_pathname_utf8(e))
        return ArchiveText::normalisedEntryPath(QString::fromUtf8(utf8));
    if (const char* raw = archive_entry_pathname(e))
        return ArchiveText::normalisedEntryPath(ArchiveText::fromUtf8OrCp437(QByteArray(raw)));
    return QString();
}

} // namespace

// One pass over an archive through one libarchive handle.
class LibArchiveReader::Session {
public:
    enum class Step { Entry, End, Fault };

    // archive_read_new can return null. Then no format is enabled, and openFile or openMemory
    // report "out of memory".
    Session(ArchiveFormat format, const ArchiveLimits& limits)
        : m_a(archive_read_new(), archive_read_free), m_format(format), m_limits(limits) {
        if (m_a)
            enableFormat(m_a.get(), format);
    }

    bool openFile(const QString& path) {
        if (!m_a)
            return fail(QStringLiteral("out of memory"));
        if (archive_read_open_filename(m_a.get(), QFile::encodeName(path).constData(),
                                       kReadBlock) != ARCHIVE_OK)
            return fail(errorText(m_a.get(), "the archive cannot be opened"));
        return true;
    }

    bool openMemory(const QByteArray& bytes) {
        if (!m_a)
            return fail(QStringLiteral("out of memory"));
        if (archive_read_open_memory(m_a.get(), bytes.constData(), size_t(bytes.size())) !=
            ARCHIVE_OK)
            return fail(errorText(m_a.get(), "the archive cannot be opened"));
        return true;
    }

    // The next entry into `out`. A stream that holds no tar archive ends at
    // once, with notArchive() set.
    Step next(ArchiveEntry& out) {
        // Once m_error is set, including by a failed data read in writeCurrent, every later call
        // faults and the listing ends.
        if (!m_error.isEmpty())
            return Step::Fault;
        // Unread data of the previous entry must be consumed before the next header is read.
        if (!skipRest())
            return Step::Fault;
        archive_entry* e = nullptr;
        int r = archive_read_next_header(m_a.get(), &e);
        if (r == ARCHIVE_RETRY)
            r = archive_read_next_header(m_a.get(), &e);
        if (r == ARCHIVE_EOF)
            return Step::End;
        // Results at ARCHIVE_WARN or above are taken as an entry; lower codes such as
        // ARCHIVE_FAILED and ARCHIVE_FATAL fault.
        if (r < ARCHIVE_WARN || !e)
            return fault(errorText(m_a.get(), "the archive is damaged"));
        // The raw reader wins only when no tar header matched. This is reported as End with
        // notArchive set, which open() uses to reject the file.
        if (archive_format(m_a.get()) == ARCHIVE_FORMAT_RAW) {
            m_notArchive = true;
            return Step::End;
        }
        // The check comes before counting, so exactly maxEntries entries are reported and the next
        // header faults.
        if (m_entries >= m_limits.maxEntries)
            return fault(QStringLiteral("more than %1 entries; the rest were not listed")
                             .arg(m_limits.maxEntries));
        ++m_entries;
        // m_entry belongs to libarchive and stays meaningful only until the next header is read.
        m_entry = e;
        m_dataTouched = false;
        describe(e, out);
        m_currentPath = out.Path;
        return Step::Entry;
    }

    // Writes the data of the entry next() gave last.
    bool writeCurrent(const QString& folder, const QString& name, qint64 limit, QString* error) {
        // The limit is tightened to the declared size, so data running past what the header claims
        // makes the write fail.
        if (archive_entry_size_is_set(m_entry))
            limit = qMin(limit, qint64(archive_entry_size(m_entry)));
        // Set before reading, so isCurrent turns false even when the write fails.
        m_dataTouched = true;
        archive* a = m_a.get();
        const auto read = [this, a](char* buffer, qint64 capacity) -> qint64 {
            const la_ssize_t n = archive_read_data(a, buffer, size_t(capacity));
            if (n < 0) {
                m_error = errorText(a, "the archive data could not be read");
                return -1;
            }
            return qint64(n);
        };
        // A single component: the file lands directly in folder under the entry's last path
        // component.
        return ConfinedWriter::write(folder, {name}, read, limit, error);
    }

    // True when `entry` is the one next() gave last and its data is unread.
    bool isCurrent(const ArchiveEntry& entry) const {
        // Entries are compared by path because the caller holds a copy, not the libarchive entry.
        return m_entry && !m_dataTouched && entry.Path == m_currentPath;
    }
    // Why a regular file entry's data cannot be written; "" when it can.
    QString refusal() const {
        // Expects m_entry set by next(). Hard-link entries are refused even when their type is
        // regular.
        if (archive_entry_is_encrypted(m_entry))
            return QStringLiteral("the entry is encrypted");
        if (archive_entry_filetype(m_entry) != AE_IFREG || archive_entry_hardlink(m_entry))
            return QStringLiteral("the entry is not a file");
        return QString();
    }

    bool notArchive() const { return m_notArchive; }
    QString error() const { return m_error; }

private:
    bool fail(const QString& why) {
        m_error = why;
        return false;
    }
    Step fault(const QString& why) {
        m_error = why;
        return Step::Fault;
    }

    // The unread data of the current entry. Inside a compressed stream it
    // is unpacked block by block, so that a bomb is stopped within one
    // block of the limit rather than after unpacking an entry whole; the
    // other formats skip by their own (seeking or lazy) means.
    bool skipRest() {
        // Before the first header m_entry is null and nothing is skipped.
        if (!m_entry || !isCompressedTar(m_format))
            return true;
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        for (;;) {
            const int r = archive_read_data_block(m_a.get(), &block, &size, &offset);
            if (r == ARCHIVE_EOF)
                return true;
            if (r < ARCHIVE_WARN)
                return fail(errorText(m_a.get(), "the archive data could not be read"));
            if (overExpanded())
                return false;
        }
    }

    // Filter 0 counts unpacked bytes, and -1 counts bytes read from the source. Unpacking stops
    // only when both bounds are exceeded. With the defaults, 10 MiB packed to 5 GiB exceeds 4 GiB
    // and also 200 × 10 MiB, so it stops; 100 MiB packed to 5 GiB is under 200 × 100 MiB and goes
    // on. qMax keeps a zero packed count from making the ratio zero.
    bool overExpanded() {
        const qint64 expanded = archive_filter_bytes(m_a.get(), 0);
        const qint64 packed = archive_filter_bytes(m_a.get(), -1);
        if (expanded <= m_limits.maxExpandedBytes ||
            expanded <= m_limits.maxExpansionRatio * qMax<qint64>(packed, 1))
            return false;
        // Returns true after recording the reason, which makes skipRest and then next() fault.
        return !fail(QStringLiteral("the archive unpacks to more than %1 times its size; the "
                                    "rest was not listed")
                         .arg(m_limits.maxExpansionRatio));
    }

    void describe(archive_entry* e, ArchiveEntry& out) const {
        out = ArchiveEntry();
        out.Path = entryPath(e);
        const mode_t type = archive_entry_filetype(e);
        // An entry is a folder by its type or by a trailing "/" in its path.
        out.IsFolder = type == AE_IFDIR || out.Path.endsWith(QLatin1Char('/'));
        out.Size = archive_entry_size_is_set(e) ? double(archive_entry_size(e)) : 0.0;
        // Tar and ISO 9660 store entries as they are. The others compress
        // runs of entries together and record no packed size per entry.
        if (m_format == ArchiveFormat::Tar || m_format == ArchiveFormat::Iso9660)
            out.CompressedSize = out.Size;
        // Attribute 16 is given to folders, 32 to regular files, and 0 to anything else, such as
        // links.
        out.Attributes = out.IsFolder ? 16 : (type == AE_IFREG ? 32 : 0);
        out.DateModified = localDate(archive_entry_mtime_is_set(e), archive_entry_mtime(e));
        // Missing creation or access times fall back to the modification date.
        out.DateCreated = archive_entry_birthtime_is_set(e)
                              ? localDate(true, archive_entry_birthtime(e))
                              : out.DateModified;
        out.DateLastAccessed = archive_entry_atime_is_set(e)
                                   ? localDate(true, archive_entry_atime(e))
                                   : out.DateModified;
        out.IsEncrypted = archive_entry_is_encrypted(e);
    }

    ArchivePtr m_a;
    ArchiveFormat m_format;
    ArchiveLimits m_limits;
    archive_entry* m_entry = nullptr;
    QString m_currentPath;
    bool m_dataTouched = false;
    bool m_notArchive = false;
    qint64 m_entries = 0;
    QString m_error;
};

namespace {

// Reports entries until the end, a fault or the callback's stop; false
// when not one entry could be read.
bool listSession(LibArchiveReader::Session& session, const ArchiveReader::EntryCallback& onEntry,
                 QString* error) {
    using Step = LibArchiveReader::Session::Step;
    bool any = false;
    ArchiveEntry entry;
    for (;;) {
        const Step step = session.next(entry);
        if (step != Step::Entry) {
            if (error)
                *error = session.error();
            // A fault still returns true once at least one entry was reported: damage after three
            // entries gives true with the reason set, and damage at the first gives false. An
            // empty archive that ends cleanly gives true.
            return step == Step::End || any;
        }
        any = true;
        // A stop requested by the callback returns true and leaves the error slot untouched.
        if (!onEntry(entry))
            return true;
    }
}

} // namespace

LibArchiveReader::LibArchiveReader(const QString& path, ArchiveFormat format)
    : ArchiveReader(path, format) {
}

LibArchiveReader::~LibArchiveReader() = default;

std::unique_ptr<LibArchiveReader> LibArchiveReader::open(const QString& path,
                                                         ArchiveFormat format) {
    // The probe uses default limits. If the file cannot even be opened, the reader is still
    // returned and the failure surfaces in list().
    if (isCompressedTar(format)) {
        // A compressed stream is an archive only when a tar archive is in it.
        Session probe(format, ArchiveLimits());
        ArchiveEntry first;
        if (probe.openFile(path) && probe.next(first) == Session::Step::End && probe.notArchive())
            return nullptr;
    }
    return std::unique_ptr<LibArchiveReader>(new LibArchiveReader(path, format));
}

CompressorType LibArchiveReader::compressionType() const {
    switch (format()) {
    case ArchiveFormat::SevenZip:
        return CompressorTypes::SevenZip;
    case ArchiveFormat::TarGz:
        return CompressorTypes::TarGz;
    case ArchiveFormat::TarBz2:
        return CompressorTypes::TarBz2;
    case ArchiveFormat::TarXz:
        return CompressorTypes::TarXz;
    case ArchiveFormat::TarZst:
        return CompressorTypes::TarZst;
    case ArchiveFormat::Cab:
        return CompressorTypes::Cab;
    case ArchiveFormat::Iso9660:
        return CompressorTypes::Iso9660;
    default:
        return CompressorTypes::Tar;
    }
}

bool LibArchiveReader::list(const EntryCallback& onEntry) {
    m_lastError.clear();
    const ArchiveText::StableLocalTimeZone zone;
    Session session(format(), m_limits);
    if (!session.openFile(path())) {
        m_lastError = session.error();
        return false;
    }
    // The Done guard clears m_listing on every way out, so extract never sees a Session that has
    // gone out of scope.
    m_listing = &session;
    struct Done {
        Session*& listing;
        ~Done() { listing = nullptr; }
    } done{m_listing};
    QString error;
    const bool read = listSession(session, onEntry, &error);
    m_lastError = error;
    return read;
}

QString LibArchiveReader::extract(const ArchiveEntry& entry, const QString& folder,
                                  qint64 maxBytes) {
    m_lastError.clear();
    const QString target = extractedPath(entry, folder);
    // Folders, encrypted entries and entries with no target path give an empty result with no
    // error set.
    if (entry.IsFolder || target.isEmpty() || entry.IsEncrypted)
        return QString();
    // The returned path is target, while the file itself is written as folder plus this last
    // component.
    const QString name = ConfinedWriter::safeComponents(entry.Path).last();
    const auto writeFrom = [&](Session& session) {
        m_lastError = session.refusal();
        if (!m_lastError.isEmpty())
            return QString();
        return session.writeCurrent(folder, name, maxBytes, &m_lastError) ? target : QString();
    };
    // Only inside the listing callback, and only for the entry just reported whose data is still
    // unread.
    if (m_listing && m_listing->isCurrent(entry))
        return writeFrom(*m_listing);
    // Read again up to the entry: the first file entry of that path.
    Session session(format(), m_limits);
    if (!session.openFile(path())) {
        m_lastError = session.error();
        return QString();
    }
    ArchiveEntry found;
    // The first non-folder entry with that path is taken, so a later duplicate of the same path
    // cannot be reached this way.
    while (session.next(found) == Session::Step::Entry)
        if (!found.IsFolder && found.Path == entry.Path)
            return writeFrom(session);
    // A read fault keeps its own reason; otherwise the archive simply had no such file entry.
    m_lastError = session.error().isEmpty() ? QStringLiteral("no such entry: ") + entry.Path
                                            : session.error();
    return QString();
}

bool LibArchiveReader::listBuffer(const QByteArray& bytes, const EntryCallback& onEntry,
                                  QString* error, const ArchiveLimits& limits) {
    // These formats are refused before libarchive is set up.
    const ArchiveFormat format = formatOf(bytes);
    if (format == ArchiveFormat::None || format == ArchiveFormat::Zip ||
        format == ArchiveFormat::Rar4 || format == ArchiveFormat::Rar5) {
        if (error)
            *error = QStringLiteral("not an archive libarchive reads here");
        return false;
    }
    const ArchiveText::StableLocalTimeZone zone;
    Session session(format, limits);
    if (!session.openMemory(bytes)) {
        if (error)
            *error = session.error();
        return false;
    }
    return listSession(session, onEntry, error);
}

} // namespace QuorvaneSDK
