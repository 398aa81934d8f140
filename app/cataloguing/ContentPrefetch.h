#pragma once
// The per-file work of content analysis (the words of a text, the thumbnail
// of a picture, the listing of an archive and the analysis of its entries,
// see ArchiveAhead) done ahead of the writer on a pool of threads, one per
// core.
// The writer still handles files one by one, in walk order, and writes
// every row itself as before: it asks for a file's words or thumbnail and
// gets them from here, made while it wrote the rows of the files before.
// So the rows and their keys are those of a run on one thread.
//
// At most a few dozen files per worker are read ahead, a few archives
// among them (memory and the disk the entries take stay bounded); a
// file whose work is not asked for in order (or not at all, after a stop)
// is dropped, its thumbnail file removed. Only file reads and pure
// functions run on the workers; no statement, no host call.
//
//     ContentPrefetch ahead(settings, workers);
//     ahead.offer(path, type);         // as files are met, in walk order
//     ahead.start(path);               // when the writer comes to the file
//     stores.get_Words(path, ...);     // answered from ahead.words(...)
//     ahead.finish();                  // the file is done

#include "ArchiveAhead.h"

#include "foundation/Records.h"

#include <NX_TextExtractor/Types.h>

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace QuorvaneCataloguing {

class ContentPrefetch {
public:
    // The workers the machine's cores give, or QUORVANE_CONTENT_WORKERS when
    // set (1: no pool, the writer does everything itself).
    static int defaultWorkers();

    // Archive entries are extracted below `workFolder` (none: archives are
    // left to the writer).
    ContentPrefetch(const QuorvaneSDK::SetUp& settings, int workers, const QString& workFolder);
    // Stops the workers after the file each is on; drops what is left.
    ~ContentPrefetch();
    ContentPrefetch(const ContentPrefetch&) = delete;
    ContentPrefetch& operator=(const ContentPrefetch&) = delete;

    // Whether offer() takes more files now (a few per worker ahead).
    bool wantsMore() const;
    // A file the writer will analyse later, in this order; `type` when its
    // kind is known already.
    void offer(const QString& path, const std::optional<NX_TextExtractor::FileType>& type);

    // The writer comes to `path`: its work is waited for when it was offered.
    void start(const QString& path);
    // The current file's words for get_Words with these arguments, when
    // they were made ahead (nullopt: the caller makes them).
    std::optional<QStringList> words(const QString& TextFile, bool AllowedOnlyFileTypes,
                                     const QString& AllowedFileTypes);
    // The current file's thumbnail, when it was made ahead.
    std::optional<QuorvaneSDK::JPG> thumbnail(const QString& FileName);
    // The current file's text preview with this limit, when it was made
    // ahead (see PreviewStore::textPreviewOf).
    std::optional<QString> previewText(const QString& FileName, qint16 TextMaxSizeKB);
    // The current file's archive listing, when it was made ahead.
    MadeArchive* archive(const QString& path);
    // words() and thumbnail() answer for this entry of the current archive
    // (nullptr: for the file again).
    void enterEntry(MadeEntry* entry) { m_entry = entry; }
    // The current file is done: what it did not take is dropped.
    void finish();

private:
    struct Job {
        QString path;
        std::optional<NX_TextExtractor::FileType> type;
        bool mayBeArchive = false; // counted in m_archivesWaiting
        bool done = false;
        std::optional<QStringList> words;
        std::optional<QuorvaneSDK::JPG> thumbnail;
        std::optional<MadeArchive> archive;
        std::optional<QString> preview;
    };
    void work();
    void perform(Job& job, NX_TextExtractor::Extractor& extractor);
    static void drop(Job& job);
    // Takes the first job off the queue (the lock held).
    void popFront();

    const bool m_words;
    const bool m_onlyTypes;
    const QString m_types;
    const bool m_thumbnails;
    const bool m_previews;
    const qint16 m_previewKB;
    const bool m_archives;
    const ArchiveAheadSettings m_archiveSettings; // its folder holds each archive's own
    const size_t m_ahead;
    const size_t m_archivesAhead;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;          // a job queued, or the end
    std::condition_variable m_done;          // a job done
    std::deque<std::shared_ptr<Job>> m_jobs; // in walk order, not yet started by the writer
    size_t m_next = 0;                       // first job no worker took
    size_t m_archivesWaiting = 0;            // jobs of m_jobs that may be archives
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
    size_t m_archiveCount = 0; // names each archive's folder
    std::shared_ptr<Job> m_current;
    MadeEntry* m_entry = nullptr; // of m_current's archive
};

} // namespace QuorvaneCataloguing
