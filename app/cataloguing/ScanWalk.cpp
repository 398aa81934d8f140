// The folder walk of a run: folders depth first in listing order, a virtual
// row per folder, a row per entry, content dispatch for regular files.

#include "ScanBatch.h"
#include "ScanEngine.h"
#include "ScanText.h"
#include "WorkFolder.h"

#include "analysis/ExtensionInfoCache.h"
#include "catalogue/ArchiveText.h"
#include "catalogue/CdIdentifier.h"
#include "catalogue/Main.h"
#include "foundation/Database.h"
#include "foundation/Helpers.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace QuorvaneCataloguing {

using namespace QuorvaneSDK;

namespace {

const QString kVirtualName = QStringLiteral("##nullfile##");

// Local time, whole seconds.
Date localDate(qint64 seconds) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm parts {};
    if (!localtime_r(&t, &parts))
        return Date();
    return Date::fromExactParts(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                                parts.tm_hour, parts.tm_min, parts.tm_sec);
}

// The attribute word of an entry as the catalogue knows it.
quint32 attributeWord(const struct statx& facts, QByteArrayView name) {
    quint32 word = 0;
    if (S_ISDIR(facts.stx_mode))
        word |= 16;
    else if (S_ISREG(facts.stx_mode))
        word |= 32;
    if (!(facts.stx_mode & S_IWUSR))
        word |= 1;
    if (name.startsWith('.'))
        word |= 2;
    return word;
}

// A folder opened through its parent's descriptor and never through a link:
// a folder swapped for a link after the walk looked at it is not entered, so
// the walk stays inside the tree. The start folder (no parent) is opened by
// its path.
DIR* openFolder(int parentFd, const QByteArray& rawPath, const QByteArray& name) {
    const int fd = parentFd < 0 ? open(rawPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                : openat(parentFd, name.constData(),
                                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    DIR* dir = fdopendir(fd);
    if (!dir)
        close(fd);
    return dir;
}

struct DirCloser {
    DIR* dir;
    ~DirCloser() {
        if (dir)
            closedir(dir);
    }
};

// The names of one folder in the order the walk takes them: the files in
// byte order of their names, then the sub-folders in byte order of name and
// "/". Rows then reach the catalogue in the order of its folder-and-name
// index (a walk in listing order made every insert land at a random place
// in it, which cost more than the rest of the row), and the walk order is
// the same on every file system. The names share one buffer, so that a
// folder of a million files costs tens of megabytes, not hundreds.
class FolderListing {
public:
    struct Entry {
        quint32 offset;
        quint32 length;
        unsigned char type; // the listing's d_type (DT_UNKNOWN: found out by statx)
    };

    explicit FolderListing(DIR* dir) {
        while (struct dirent* entry = dir ? readdir(dir) : nullptr) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            add(name, std::strlen(name), entry->d_type);
        }
    }

    void add(const char* name, size_t length, unsigned char type) {
        m_entries.push_back({quint32(m_names.size()), quint32(length), type});
        m_names.append(name, length);
    }
    // Files (and entries of unknown kind) first, in name order.
    void sortFilesFirst() {
        std::sort(m_entries.begin(), m_entries.end(), [this](const Entry& a, const Entry& b) {
            const bool aFolder = a.type == DT_DIR, bFolder = b.type == DT_DIR;
            if (aFolder != bFolder)
                return !aFolder;
            return aFolder ? folderLess(a, b) : name(a) < name(b);
        });
    }

    const std::vector<Entry>& entries() const { return m_entries; }
    std::string_view name(const Entry& e) const { return {m_names.data() + e.offset, e.length}; }

private:
    // By "name/": a folder's own rows and those below it sort together.
    bool folderLess(const Entry& a, const Entry& b) const {
        const std::string_view x = name(a), y = name(b);
        const size_t common = std::min(x.size(), y.size());
        const int c = x.substr(0, common).compare(y.substr(0, common));
        if (c != 0)
            return c < 0;
        const unsigned char xNext = x.size() > common ? x[common] : '/';
        const unsigned char yNext = y.size() > common ? y[common] : '/';
        return xNext < yNext;
    }

    std::string m_names;
    std::vector<Entry> m_entries;
};

} // namespace

void ScanEngine::walkStart() {
    ArchiveText::StableLocalTimeZone stableZone;
    m_descriptions = std::make_unique<ExtensionInfoCache>();
    m_cleanDescriptions.clear();
    m_work = std::make_unique<WorkFolder>();
    DispatchOwner& owner = *this;
    m_dispatch = std::make_unique<ContentDispatch>(m_main, m_settings, m_stores, *m_work, owner);
    m_dispatch->setReadMp3Tags(m_readMp3Tags);
    m_readFiles = m_settings.ScanCompressedFiles ||
                  (m_stores && (m_readMp3Tags || m_settings.CreateWordIndex ||
                                m_settings.ImportPreviewText || m_settings.ImportPreviewImage));
    m_batch = std::make_unique<ScanBatch>(Database::current());

    if (m_audioCd) {
        catalogueAudioTracks();
    } else {
        QString start = QDir::cleanPath(QDir(m_pathToStart).absolutePath());
        const QString real = QDir(start).canonicalPath();
        if (!real.isEmpty())
            start = real;
        const QString catalogueName =
            m_mountPoint.isEmpty()
                ? (start.endsWith(QLatin1Char('/')) ? start : start + QLatin1Char('/'))
                : catalogueFolderName(m_mountPoint, start);
        walkFolder(QFile::encodeName(start), start, catalogueName);
    }

    m_batch->finish();
    m_batchCommits = m_batch->commits();
    m_batch.reset();
    m_dispatch.reset();
    m_work.reset();
}

void ScanEngine::writeVirtualRow(const QString& shownPath, const QString& catalogueName) {
    if (!m_freshMedium)
        m_main.delete_File(m_media.id, catalogueName, kVirtualName);
    FileQuorvane row;
    row.Name = kVirtualName;
    row.FullName = shownPath +
                   (shownPath.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) +
                   kVirtualName;
    row.FolderName = catalogueName;
    const Date now = Date::now();
    row.DateCreated = row.DateLastAccessed = row.DateModified = now;
    row.Description = QStringLiteral("Virtual file created by Quorvane");
    row.Media.id = m_media.id;
    m_main.set_Files(row);
    wroteRows(1);
    ++m_folderCounter;
}

void ScanEngine::walkFolder(const QByteArray& rawPath, const QString& shownPath,
                            const QString& catalogueName, int parentFd, const QByteArray& name) {
    // Opened before anything is cleared: a folder unreadable now keeps what
    // an earlier run catalogued of it.
    DirCloser listing{openFolder(parentFd, rawPath, name)};
    const int openError = listing.dir ? 0 : errno;
    if (listing.dir && !m_freshMedium)
        m_main.delete_FolderFiles(m_media.id, catalogueName);
    writeVirtualRow(shownPath, catalogueName);
    if (!listing.dir) {
        m_host.reportProblem(QStringLiteral("The folder ") + shownPath +
                             QStringLiteral(" cannot be read: ") +
                             QString::fromLocal8Bit(std::strerror(openError)));
        return;
    }
    const int folderFd = dirfd(listing.dir);
    const QByteArray rawFolder = rawPath.endsWith('/') ? rawPath : rawPath + '/';
    const QString shownFolder =
        shownPath.endsWith(QLatin1Char('/')) ? shownPath : shownPath + QLatin1Char('/');
    FolderListing sorted(listing.dir);
    sorted.sortFilesFirst();
    // The sub-folders, with those the listing could not tell apart.
    FolderListing folders(nullptr);
    // Files first; folders (also those the listing could not tell apart)
    // after them.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            if (!m_settings.ScanSubFolders)
                return;
            folders.sortFilesFirst();
        }
        for (const FolderListing::Entry& entry : (pass == 0 ? sorted : folders).entries()) {
            // Tested at every entry, folders included, so that nothing after
            // a stop is cleared without being written again.
            if (!m_adding) {
                set_ScanningInProcess(false);
                return;
            }
            const std::string name((pass == 0 ? sorted : folders).name(entry));
            if (pass == 0 && entry.type == DT_DIR) {
                folders.add(name.data(), name.size(), DT_DIR);
                continue;
            }
            if (m_settings.ScanOnlyFolders && entry.type != DT_UNKNOWN && entry.type != DT_DIR)
                continue;
            struct statx facts {};
            const bool known = statx(folderFd, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                                     STATX_BASIC_STATS | STATX_BTIME, &facts) == 0;
            if (!known && errno == ENOENT) {
                // Gone since it was listed: there is nothing left to describe.
                m_host.reportProblem(shownFolder + QString::fromUtf8(name) +
                                     QStringLiteral(" disappeared before it could be read"));
                continue;
            }
            const bool folder = known ? S_ISDIR(facts.stx_mode) : entry.type == DT_DIR;
            if (folder && pass == 0) {
                folders.add(name.data(), name.size(), DT_DIR);
            } else if (folder) {
                const QString shownName = QString::fromUtf8(name);
                const QByteArray rawName(name.data(), qsizetype(name.size()));
                walkFolder(rawFolder + rawName, shownFolder + shownName,
                           catalogueName + CleanSqlText(shownName) + QLatin1Char('/'), folderFd,
                           rawName);
            } else if (!m_settings.ScanOnlyFolders) {
                processFile(rawFolder, shownFolder, catalogueName, QByteArrayView(name),
                            known ? &facts : nullptr);
            }
        }
    }
}

// The hot path of a run: one call per file.
void ScanEngine::processFile(const QByteArray& rawFolder, const QString& shownFolder,
                             const QString& catalogueName, QByteArrayView rawName,
                             const struct statx* facts) {
    const QString name = QString::fromUtf8(rawName);
    FileQuorvane& row = m_row;
    row.FolderName = catalogueName;
    row.Name = CleanSqlText(name);
    row.Extension = CleanSqlText(fileExtension(name));
    if (facts) {
        row.Size = double(facts->stx_size);
        const bool hasBirth = facts->stx_mask & STATX_BTIME;
        row.DateCreated = localDate(hasBirth ? facts->stx_btime.tv_sec : facts->stx_ctime.tv_sec);
        row.DateLastAccessed = localDate(facts->stx_atime.tv_sec);
        row.DateModified = localDate(facts->stx_mtime.tv_sec);
        row.Properties = fileAttributeLetter(attributeWord(*facts, rawName));
    } else {
        row.Size = 0;
        row.DateCreated = row.DateLastAccessed = row.DateModified = Date();
        row.Properties = fileAttributeLetter(0);
    }
    row.Description = cleanDescription(row.Extension);
    row.Media.id = m_media.id;

    fileScanned(shownFolder, name);
    if (!m_freshMedium)
        m_main.delete_File(m_media.id, row.FolderName, row.Name);
    m_main.set_Files(row);
    wroteRows(1);

    // Only regular files are opened: links are never followed, and FIFOs,
    // sockets and devices could block or have side effects.
    if (m_readFiles && facts && S_ISREG(facts->stx_mode))
        analyse(rawFolder + rawName.toByteArray(), name);
}

// The type description stored for an extension, looked up once per run.
QString ScanEngine::cleanDescription(const QString& extension) {
    auto it = m_cleanDescriptions.constFind(extension);
    if (it == m_cleanDescriptions.constEnd())
        it = m_cleanDescriptions.insert(
            extension, CleanSqlText(m_descriptions->description(extension).left(80)));
    return *it;
}

void ScanEngine::analyse(const QByteArray& rawPath, const QString& name) {
    const QString path = QFile::decodeName(rawPath);
    if (QFile::encodeName(path) == rawPath) {
        m_dispatch->dispatch(path);
        return;
    }
    // A name that is not valid text: reach the file through a link with a
    // plain name (and the same extension) in the run's work folder.
    if (!m_work->isValid())
        return;
    const QString extension = fileExtension(name);
    QString alias = m_work->linkFolder() + QStringLiteral("/scanned-file");
    if (!extension.isEmpty() && !extension.contains(QChar::ReplacementCharacter))
        alias += QLatin1Char('.') + extension;
    const QByteArray aliasBytes = QFile::encodeName(alias);
    if (symlink(rawPath.constData(), aliasBytes.constData()) != 0)
        return;
    m_dispatch->dispatch(alias);
    unlink(aliasBytes.constData());
}

void ScanEngine::catalogueAudioTracks() {
    const QString folder = QStringLiteral("/");
    writeVirtualRow(m_pathToStart, folder);
    LinuxCdDriveAccess linuxDrives;
    CdDriveAccess& access = m_cdAccess ? *m_cdAccess : linuxDrives;
    int error = 0;
    std::unique_ptr<CdTableOfContents> toc = access.Open(m_pathToStart, error);
    int count = 0;
    if (!toc || toc->NumberOfTracks(count) != 0)
        return;
    const Date now = Date::now();
    for (int track = 1; track <= count; ++track) {
        if (!m_adding) {
            set_ScanningInProcess(false);
            return;
        }
        Msf length;
        if (toc->TrackLength(track, length) != 0)
            continue;
        FileQuorvane row;
        row.Name = QStringLiteral("Track%1.cda").arg(track, 2, 10, QLatin1Char('0'));
        row.FullName = m_pathToStart + QLatin1Char('/') + row.Name;
        row.FolderName = folder;
        row.Extension = QStringLiteral("cda");
        // The track's audio: 2,352 bytes a frame.
        row.Size = double(length.offset()) * 2352.0;
        row.DateCreated = row.DateLastAccessed = row.DateModified = now;
        row.Properties = QStringLiteral("R");
        row.Description = QStringLiteral("CD audio track");
        row.OptionalDescription = QStringLiteral("%1:%2")
                                      .arg(length.Minute, 2, 10, QLatin1Char('0'))
                                      .arg(length.Second, 2, 10, QLatin1Char('0'));
        row.Media.id = m_media.id;
        NewFileScanned(row.FullName);
        if (!m_freshMedium)
            m_main.delete_File(m_media.id, folder, row.Name);
        m_main.set_Files(row);
        wroteRows(1);
    }
}

} // namespace QuorvaneCataloguing
