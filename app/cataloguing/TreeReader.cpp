#include "TreeReader.h"

#include "ExcludeRules.h"

#include "catalogue/Mp3TagStore.h"

#include <NX_TextExtractor/Extractor.h>

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace QuorvaneCataloguing {
namespace {

// Items handed over at a time, and chunks waiting at most: bounds what the
// reading thread runs ahead (a few megabytes).
constexpr size_t kChunkItems = 256;
constexpr size_t kMaxChunks = 64;

// Sub-folders are opened through the parent's descriptor, never through a
// link: a folder swapped for a link after the walk looked at it is not
// entered, so the walk stays inside the tree. The start folder (no parent)
// is opened by its path.
DIR* openFolder(int parentFd, const QByteArray& path, const QByteArray& name) {
    const int fd = parentFd < 0 ? open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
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

// The names of one folder, sorted for the walk. They share one buffer, so
// that a folder of a million files costs tens of megabytes, not hundreds.
class FolderListing {
public:
    struct Entry {
        quint32 offset;
        quint32 length;
        unsigned char type; // the listing's d_type (DT_UNKNOWN: found out by statx)
    };

    void read(DIR* dir) {
        while (struct dirent* entry = readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            add(std::string_view(name), entry->d_type);
        }
    }
    void add(std::string_view name, unsigned char type) {
        m_entries.push_back({quint32(m_names.size()), quint32(name.size()), type});
        m_names.append(name);
    }
    // Files (and entries of unknown kind) in name order, then folders.
    void sort() {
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

EntryFacts factsOf(const struct statx& s) {
    EntryFacts f;
    f.mode = s.stx_mode;
    f.size = s.stx_size;
    f.hasBirth = s.stx_mask & STATX_BTIME;
    f.birth = s.stx_btime.tv_sec;
    f.changed = s.stx_ctime.tv_sec;
    f.accessed = s.stx_atime.tv_sec;
    f.modified = s.stx_mtime.tv_sec;
    return f;
}

// Closes a descriptor on every way out.
struct DescriptorGuard {
    int fd;
    ~DescriptorGuard() {
        if (fd >= 0)
            close(fd);
    }
};

// A regular file of the folder opened without following a link and without
// waiting on a pipe (the entry was looked at as a regular file; one swapped
// for something else since is left to the writer, which reads it as it
// always did); -1 when it cannot be.
int openRegular(int folderFd, const char* name) {
    const int fd =
        openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

// The first `size` bytes of the file (all, when shorter).
bool readHead(int fd, int size, QByteArray& head) {
    head.resize(size);
    qsizetype got = 0;
    while (got < size) {
        const ssize_t n = pread(fd, head.data() + got, size_t(size - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0)
                return false;
            break;
        }
        got += n;
    }
    head.truncate(got);
    return true;
}

// The head of a regular file and, when its name is valid text, its kind (and
// its MP3 tags when asked and the kind is MP3). The rules look at no more of
// the name than its last three characters, against three-letter extensions:
// the name alone tells them what the whole path would (a shorter name
// reaches a '/' in the path, which no extension holds).
void lookAtHead(int folderFd, TreeItem& file, bool mp3Tags) {
    // The file-type rules never open hidden files: they are left to them.
    if (file.name.startsWith('.'))
        return;
    const DescriptorGuard guard{openRegular(folderFd, file.name.constData())};
    if (guard.fd < 0)
        return;
    file.headRead = readHead(guard.fd, NX_TextExtractor::Extractor::HeadSize, file.head);
    if (!file.headRead)
        return;
    const QString name = QFile::decodeName(file.name);
    if (QFile::encodeName(name) != file.name)
        return;
    file.type = NX_TextExtractor::Extractor::classifyHead(file.head, name);
    file.typed = true;
    if (mp3Tags && file.type.Type == NX_TextExtractor::TypesFile::MP3AudioFile)
        file.mp3 = QuorvaneSDK::Mp3TagStore::readTags(guard.fd);
}

} // namespace

TreeReader::TreeReader(const QByteArray& start, Options options) : m_options(options) {
    m_thread = std::thread([this, start] { run(start); });
}

TreeReader::~TreeReader() {
    stop();
    if (m_thread.joinable())
        m_thread.join();
}

void TreeReader::stop() {
    m_stop = true;
    std::lock_guard lock(m_mutex);
    m_ready.clear();
    m_changed.notify_all();
}

std::optional<std::vector<TreeItem>> TreeReader::next() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_ready.empty() || m_done || m_stop; });
    if (m_ready.empty())
        return std::nullopt;
    std::vector<TreeItem> chunk = std::move(m_ready.front());
    m_ready.pop_front();
    // A reader that found the queue full waits until half of it is free
    // (waking it for every chunk would cost a system call per chunk).
    if (m_ready.size() == kMaxChunks / 2)
        m_changed.notify_all();
    return chunk;
}

QString TreeReader::cutShortBy() const {
    std::lock_guard lock(m_mutex);
    return m_cutShortBy;
}

void TreeReader::run(QByteArray start) {
    try {
        readFolder(-1, start, QByteArray(), 0, QByteArray());
        flush();
    } catch (const std::exception& e) {
        // Out of memory: the walk ends where it got to, and says so.
        std::lock_guard lock(m_mutex);
        m_cutShortBy = QString::fromLocal8Bit(e.what());
    } catch (...) {
        std::lock_guard lock(m_mutex);
        m_cutShortBy = QStringLiteral("an unexpected fault");
    }
    std::lock_guard lock(m_mutex);
    m_done = true;
    m_changed.notify_all();
}

void TreeReader::deliver(TreeItem item) {
    m_pending.push_back(std::move(item));
    if (m_pending.size() >= kChunkItems)
        flush();
}

// Hands the pending items over, waiting while the writer is far behind.
void TreeReader::flush() {
    if (m_pending.empty())
        return;
    std::unique_lock lock(m_mutex);
    if (m_ready.size() >= kMaxChunks)
        m_changed.wait(lock, [this] { return m_ready.size() <= kMaxChunks / 2 || m_stop; });
    if (!m_stop)
        m_ready.push_back(std::move(m_pending));
    m_pending = {};
    // Only a writer that found the queue empty waits for items.
    if (m_ready.size() == 1)
        m_changed.notify_all();
}

void TreeReader::readFolder(int parentFd, const QByteArray& path, const QByteArray& name, int depth,
                            const QByteArray& relative) {
    DirCloser folder{openFolder(parentFd, path, name)};
    TreeItem opened;
    opened.kind = TreeItem::Kind::Folder;
    opened.depth = depth;
    opened.openError = folder.dir ? 0 : errno;
    opened.name = name;
    if (!folder.dir) {
        deliver(std::move(opened));
        return;
    }
    const int folderFd = dirfd(folder.dir);
    FolderListing listing;
    listing.read(folder.dir);
    listing.sort();
    struct stat own {};
    opened.filesSkipped =
        m_options.filesUnchanged && fstat(folderFd, &own) == 0 &&
        m_options.filesUnchanged(relative, qint64(own.st_mtime), qint64(listing.entries().size()));
    const bool skipFiles = opened.filesSkipped;
    deliver(std::move(opened));
    FolderListing folders; // with those the listing could not tell apart
    // Files first; folders after them.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            if (!m_options.subFolders)
                return;
            folders.sort();
            flush(); // the folder's files go to the writer before the walk goes deeper
        }
        const FolderListing& list = pass == 0 ? listing : folders;
        for (const FolderListing::Entry& entry : list.entries()) {
            if (m_stop)
                return;
            const QByteArray entryName(list.name(entry).data(), qsizetype(entry.length));
            if (pass == 0 && entry.type == DT_DIR) {
                folders.add(list.name(entry), DT_DIR);
                continue;
            }
            // Files of a folder left alone: only an entry of unknown kind is
            // looked at, to find the folders among them.
            if (pass == 0 && skipFiles && entry.type != DT_UNKNOWN)
                continue;
            if (m_options.onlyFolders && entry.type != DT_UNKNOWN && entry.type != DT_DIR)
                continue;
            struct statx s {};
            const bool known =
                statx(folderFd, entryName.constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                      STATX_BASIC_STATS | STATX_BTIME, &s) == 0;
            if (!known && errno == ENOENT) {
                TreeItem gone;
                gone.kind = TreeItem::Kind::Gone;
                gone.depth = depth;
                gone.name = entryName;
                deliver(std::move(gone));
                continue;
            }
            const bool isFolder = known ? S_ISDIR(s.stx_mode) : entry.type == DT_DIR;
            if (skipFiles && !isFolder)
                continue;
            if (isFolder && pass == 0) {
                folders.add(list.name(entry), DT_DIR);
            } else if (m_options.excludes && (isFolder || !m_options.onlyFolders) &&
                       m_options.excludes->excluded(std::string_view(relative), list.name(entry),
                                                    isFolder)) {
                TreeItem excluded;
                excluded.kind = TreeItem::Kind::Excluded;
                excluded.depth = depth;
                excluded.known = known;
                excluded.name = entryName;
                if (known)
                    excluded.facts = factsOf(s);
                else if (isFolder)
                    excluded.facts.mode = S_IFDIR;
                deliver(std::move(excluded));
            } else if (isFolder) {
                readFolder(folderFd, QByteArray(), entryName, depth + 1,
                           relative + entryName + '/');
            } else if (!m_options.onlyFolders) {
                TreeItem file;
                file.kind = TreeItem::Kind::File;
                file.depth = depth;
                file.known = known;
                file.name = entryName;
                if (known)
                    file.facts = factsOf(s);
                if (known && m_options.fileTypes && S_ISREG(s.stx_mode))
                    lookAtHead(folderFd, file, m_options.mp3Tags);
                deliver(std::move(file));
            }
        }
    }
}

} // namespace QuorvaneCataloguing
