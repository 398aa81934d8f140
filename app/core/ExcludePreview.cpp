/*
 * Counts what exclude rules would skip below a root folder by a recursive POSIX walk: each folder
 * is opened through its parent's descriptor without following links, and each entry is checked
 * against the rules with its path from the root. Everything beneath an excluded folder counts
 * without asking the rules again. An entry limit and the stop callback end the walk early with
 * complete false.
 */
#include "ExcludePreview.h"

#include <QFile>
#include <QLocale>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace QuorvaneApp {

using QuorvaneCataloguing::ExcludeRules;

namespace {

// Closes the folder on every way out.
struct FolderHandle {
    DIR* dir = nullptr;
    // fdopendir takes over the descriptor when it succeeds; when it fails the descriptor is closed
    // here, so no way out leaves it open.
    explicit FolderHandle(int fd) : dir(fd >= 0 ? fdopendir(fd) : nullptr) {
        if (!dir && fd >= 0)
            ::close(fd);
    }
    ~FolderHandle() {
        if (dir)
            closedir(dir);
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
};

class Walk {
public:
    Walk(const ExcludeRules& rules, const std::function<bool()>& stop, qint64 limit)
        : m_rules(rules), m_stop(stop), m_limit(limit) {}

    ExcludePreview result;

    // Counts what the rules pass over in the folder open at `fd`
    // (`relative`: its path from the root, "" or ending in "/"). With
    // `inside` everything counts: the folder itself was excluded.
    void folder(int fd, const std::string& relative, bool inside) {
        FolderHandle handle(fd);
        if (!handle.dir)
            return;
        while (const dirent* entry = readdir(handle.dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            // Counted before the stat, so the limit covers every name read, even one that later
            // cannot be described.
            if (!proceed())
                return;
            struct stat s {};
            if (fstatat(dirfd(handle.dir), name.c_str(), &s, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            const bool isFolder = S_ISDIR(s.st_mode);
            const bool counted = inside || m_rules.excluded(relative, name, isFolder);
            if (isFolder) {
                if (counted)
                    ++result.folders;
                // The nested call's FolderHandle takes over and closes the child descriptor; a
                // folder that cannot be opened is still counted but not entered.
                const int child = openat(dirfd(handle.dir), name.c_str(),
                                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (child >= 0)
                    folder(child, relative + name + '/', counted);
            } else if (counted) {
                ++result.files;
                result.bytes += double(s.st_size);
            }
        }
    }

private:
    bool proceed() {
        // entries grows before the test, so with a limit of 2,000,000 the 2,000,001st entry ends
        // the walk; each enclosing folder() then returns at its own next entry, as entries stays
        // above the limit.
        if (++result.entries > m_limit || (m_stop && m_stop())) {
            result.complete = false;
            return false;
        }
        return true;
    }

    const ExcludeRules& m_rules;
    // A reference to the caller's std::function: the Walk must not outlive the previewExcludes
    // call that holds it.
    const std::function<bool()>& m_stop;
    qint64 m_limit;
};

} // namespace

ExcludePreview previewExcludes(const QString& root, const ExcludeRules& rules,
                               const std::function<bool()>& stop, qint64 entryLimit) {
    Walk walk(rules, stop, entryLimit);
    const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        walk.result.readable = false;
        return walk.result;
    }
    // Without rules nothing can be passed over: the walk is not needed.
    if (rules.isEmpty()) {
        ::close(fd);
        return walk.result;
    }
    walk.folder(fd, std::string(), false);
    return walk.result;
}

QString previewText(const ExcludePreview& preview) {
    if (!preview.readable)
        return QStringLiteral("The folder cannot be read.");
    const auto many = [](qint64 n, const char* one, const char* more) {
        // An n of 1 takes the singular: "1 folder", but "3 folders".
        return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : more));
    };
    const QString counts =
        QStringLiteral("%1, %2 (%3)")
            .arg(many(preview.folders, "folder", "folders"), many(preview.files, "file", "files"),
                 QLocale().formattedDataSize(qint64(preview.bytes), 1,
                                             QLocale::DataSizeTraditionalFormat));
    return preview.complete ? QStringLiteral("would skip ") + counts
                            : QStringLiteral("would skip at least ") + counts;
}

} // namespace QuorvaneApp
