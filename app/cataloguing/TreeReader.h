#pragma once
// Reads the folder tree of a run ahead of the catalogue writes, on a thread
// of its own: opening folders, listing and sorting them and looking at every
// entry (statx) overlap with the rows being written, which on a slow medium
// (a network share, a spinning disk) hides most of the waiting and on a fast
// one takes the system calls off the writing thread. Only file-system calls
// and the file-type rules (bytes in, a kind out) run on the reading thread;
// everything the catalogue and the host see happens on the thread that
// calls next().
//
// The walk: depth first; in each folder its files in byte order of their
// names, then its sub-folders in byte order of name and "/", so that rows
// arrive in the order of the catalogue's folder-and-name index. A folder is
// opened through its parent's descriptor without following links.
//
// When asked, the reading thread also reads the first bytes of every regular
// file and applies the file-type rules to them, so that a run which only
// needs the kind of most files (the default scan reads MP3 tags alone) does
// not wait for an open, a read, a close and the rules of each file on the
// writing thread. When asked, the tags of the files the rules call MP3 are
// read there too, through the same descriptor.

#include "foundation/Records.h"

#include <NX_TextExtractor/Types.h>

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace QuorvaneCataloguing {

// What a look at an entry found (the parts of statx the catalogue uses).
struct EntryFacts {
    quint32 mode = 0;
    quint64 size = 0;
    bool hasBirth = false;
    qint64 birth = 0, changed = 0, accessed = 0, modified = 0; // seconds
};

struct TreeItem {
    enum class Kind : quint8 {
        Folder,   // a folder met: opened (openError 0) or not
        File,     // an entry that is not a folder, with its facts when known
        Gone,     // an entry gone between the listing and the look at it
        Excluded, // an entry the exclude rules pass over (a folder is not entered)
    };
    Kind kind = Kind::File;
    bool known = false;    // File: facts hold what statx said
    bool headRead = false; // File: head holds its first bytes (all, when shorter)
    bool typed = false;    // File: type is the kind its head and name give
    int depth = 0;         // Folder: its own depth (the start is 0); else its folder's
    int openError = 0;     // Folder: errno of the failed open
    // Folder: its files were not looked at (Options::filesUnchanged said so);
    // its sub-folders come as usual.
    bool filesSkipped = false;
    QByteArray name; // the entry's name (empty for the start folder)
    EntryFacts facts;
    QByteArray head;
    NX_TextExtractor::FileType type;
    std::optional<QuorvaneSDK::MP3Tags> mp3; // File: tags read with the head (IDFile 0)
};

class ExcludeRules;

class TreeReader {
public:
    struct Options {
        bool subFolders = true;
        bool onlyFolders = false;
        // Reads the head of each regular file and gives its kind when its name
        // is valid text (a name that is not cannot be named to the rules). A
        // file that cannot be opened without following a link, or read, has
        // no head; whoever needs it reads it then.
        bool fileTypes = false;
        // With fileTypes: also reads the MP3 tags of the files typed MP3.
        bool mp3Tags = false;
        // Entries these rules exclude come as Excluded items (with their
        // facts); an excluded folder is not opened. Must outlive the reader.
        const ExcludeRules* excludes = nullptr;
        // Asked on the reading thread for each folder opened, with its path
        // below the start ("" or ending in "/"), its modification time and
        // its number of entries: true leaves its files out (their folder
        // item says so). Must be safe to call from that thread.
        std::function<bool(const QByteArray& relative, qint64 modified, qint64 entries)>
            filesUnchanged;
    };

    // Starts reading at `start` (an absolute path) at once.
    TreeReader(const QByteArray& start, Options options);
    // Stops the reading thread and waits for it.
    ~TreeReader();
    TreeReader(const TreeReader&) = delete;
    TreeReader& operator=(const TreeReader&) = delete;

    // The next items in walk order; nullopt once the walk is complete.
    std::optional<std::vector<TreeItem>> next();
    // Asks the reading thread to stop; items not taken yet are dropped.
    void stop();
    // Once next() gave nullopt: why the walk ended before the tree did
    // (a fault of the reading thread), empty when it read everything asked.
    QString cutShortBy() const;

private:
    void run(QByteArray start);
    // relative: the folder's path below the start, ending in "/" ("" for it).
    void readFolder(int parentFd, const QByteArray& path, const QByteArray& name, int depth,
                    const QByteArray& relative);
    void deliver(TreeItem item);
    void flush();

    Options m_options;
    std::atomic<bool> m_stop{false};
    std::vector<TreeItem> m_pending; // filled by the reading thread
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<TreeItem>> m_ready;
    bool m_done = false;
    QString m_cutShortBy;
    std::thread m_thread;
};

} // namespace QuorvaneCataloguing
