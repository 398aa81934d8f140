/*
 * Runs the per-file content work on worker threads ahead of the writer. offer() queues a job in
 * walk order. Each worker takes the next untaken job (m_next), fills a private Job with perform()
 * and copies the results back with done set, all under m_mutex. start() pops jobs until it reaches
 * the requested path, waiting on m_done for any a worker took, and keeps the match as m_current.
 * words(), thumbnail(), previewText() and archive() hand its results out, the first three only
 * once each, and finish() drops whatever is left.
 */
#include "ContentPrefetch.h"

#include "catalogue/PreviewStore.h"
#include "catalogue/WordIndex.h"

#include <NX_TextExtractor/Extractor.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace QuorvaneCataloguing {

using namespace QuorvaneSDK;

namespace {
// Files read ahead per worker: on two cores the writer's next group of
// files, which the workers read while the writer stores the group before
// (its word links most of all). Their words stay a few megabytes.
constexpr size_t kAheadPerWorker = 32;
// Archives among them: the entries of each made ahead are kept on disk
// (up to ArchiveAhead::kMaxKeptBytes), so fewer of those wait.
constexpr size_t kArchivesPerWorker = 4;
} // namespace

// A positive QUORVANE_CONTENT_WORKERS is capped at 64, so 100 gives 64; otherwise
// hardware_concurrency is used, raised to 1 when it reports 0.
int ContentPrefetch::defaultWorkers() {
    bool given = false;
    const int asked = qEnvironmentVariableIntValue("QUORVANE_CONTENT_WORKERS", &given);
    if (given && asked > 0)
        return std::min(asked, 64);
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// Zero or negative workers count as one. Limits scale with the worker count: with 4 workers, 128
// jobs may wait, of which at most 16 may be archives.
ContentPrefetch::ContentPrefetch(const SetUp& settings, int workers, const QString& workFolder)
    : m_words(settings.CreateWordIndex), m_onlyTypes(settings.ExtractTextOnly),
      m_types(settings.ExtractTextOnlyFrom), m_thumbnails(settings.ImportPreviewImage),
      m_previews(settings.ImportPreviewText), m_previewKB(settings.ImportPreviewMaxSize),
      m_archives(settings.ScanCompressedFiles && !workFolder.isEmpty()),
      m_archiveSettings{settings.ScanCompressedFilesMaxSize,
                        settings.CreateWordIndex,
                        settings.ExtractTextOnly,
                        settings.ExtractTextOnlyFrom,
                        settings.ImportPreviewImage,
                        settings.ImportPreviewText,
                        settings.ImportPreviewMaxSize,
                        workFolder},
      m_ahead(size_t(std::max(1, workers)) * kAheadPerWorker),
      m_archivesAhead(size_t(std::max(1, workers)) * kArchivesPerWorker) {
    for (int i = 0; i < std::max(1, workers); ++i)
        m_workers.emplace_back([this] { work(); });
}

// m_stopping is set under the lock so the workers' wait predicate and the archive stop callback
// see it. A worker inside perform() finishes that file before it returns. Queued jobs and
// m_current are then dropped so their archive folders and thumbnail files are removed.
ContentPrefetch::~ContentPrefetch() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_workers)
        t.join();
    for (const std::shared_ptr<Job>& job : m_jobs)
        drop(*job);
    if (m_current)
        drop(*m_current);
}

// Both limits must hold, so a run of archives stops new offers even while the job count is under
// m_ahead.
bool ContentPrefetch::wantsMore() const {
    std::lock_guard lock(m_mutex);
    return m_jobs.size() < m_ahead && m_archivesWaiting < m_archivesAhead;
}

void ContentPrefetch::offer(const QString& path,
                            const std::optional<NX_TextExtractor::FileType>& type) {
    // With nothing to do ahead no job is queued; start() then finds no job and the writer does the
    // work itself.
    if (!m_words && !m_thumbnails && !m_previews && !m_archives)
        return;
    auto job = std::make_shared<Job>();
    job->path = path;
    job->type = type;
    // Judged from the given type or only from the name, because wantsMore() must bound archives
    // before any worker has looked at the file.
    job->mayBeArchive = m_archives && (type ? mayBeArchive(type->Type, path)
                                            : ArchiveReader::mayBeArchiveName(path));
    {
        std::lock_guard lock(m_mutex);
        m_archivesWaiting += job->mayBeArchive ? 1 : 0;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

// Results are written into a local Job outside the lock and moved into the shared job under it, so
// start() never sees a half-filled job. A stop is noticed only between jobs.
void ContentPrefetch::work() {
    // The rules and readers keep state per object: one per worker.
    NX_TextExtractor::Extractor extractor;
    for (;;) {
        std::shared_ptr<Job> job;
        Job result;
        {
            std::unique_lock lock(m_mutex);
            // m_next indexes m_jobs; start() lowers it whenever it pops a job that a worker took,
            // so it keeps pointing at the first untaken job.
            m_wake.wait(lock, [this] { return m_stopping || m_next < m_jobs.size(); });
            if (m_stopping)
                return;
            job = m_jobs[m_next++];
            result.path = job->path;
            result.type = job->type;
            // Each archive's entries go to a folder of its own.
            if (m_archives)
                result.archive.emplace().folder = m_archiveSettings.folder +
                                                  QStringLiteral("/ahead-") +
                                                  QString::number(++m_archiveCount);
        }
        perform(result, extractor);
        {
            std::lock_guard lock(m_mutex);
            job->words = std::move(result.words);
            job->thumbnail = std::move(result.thumbnail);
            job->archive = std::move(result.archive);
            job->preview = std::move(result.preview);
            job->done = true;
        }
        m_done.notify_all();
    }
}

void ContentPrefetch::perform(Job& result, NX_TextExtractor::Extractor& extractor) {
    // The folder name travels in result.archive; it is reset here so that afterwards it holds only
    // a listing that make() returned.
    const QString folder = result.archive ? result.archive->folder : QString();
    result.archive.reset();
    try {
        const NX_TextExtractor::FileType type =
            result.type ? *result.type : extractor.get_FileType(result.path);
        if (!folder.isEmpty() && mayBeArchive(type.Type, result.path)) {
            ArchiveAheadSettings settings = m_archiveSettings;
            settings.folder = folder;
            // Lets ArchiveAhead::make stop part way once the destructor has set m_stopping.
            result.archive = ArchiveAhead::make(result.path, settings, extractor, [this] {
                std::lock_guard lock(m_mutex);
                return m_stopping;
            });
        }
        if (m_words && type.isText)
            result.words =
                WordIndex::wordsOf(extractor, result.path, 3, 20, QString(), m_onlyTypes, m_types)
                    .value_or(QStringList());
        if (m_previews && type.isText)
            result.preview = PreviewStore::textPreviewOf(extractor, result.path, m_previewKB);
        if (m_thumbnails && type.isImage) {
            // Only the name is used; the pictures would only hold memory.
            JPG slim;
            slim.ThumbinalFileName = PreviewStore::thumbnailFileOf(result.path);
            result.thumbnail = slim;
        }
    } catch (...) {
        // The writer does this file's work itself and meets the fault there.
        drop(result);
        result.words.reset();
        result.thumbnail.reset();
        result.archive.reset();
        result.preview.reset();
        // The folder is removed even when make() threw and returned no listing, since drop()
        // reaches only folders that a listing records.
        if (!folder.isEmpty())
            QDir(folder).removeRecursively();
    }
}

// finish() first drops the previous file's leftovers. Jobs are taken in queue order, so the front
// job was taken exactly when m_next > 0; such a job is waited for before it is dropped, because a
// worker may still be writing into it. Example: queue [a, b, c] with m_next 2 and start(b): a is
// awaited and dropped (m_next 1), then b is popped, m_next drops to 0, and b is awaited. If path
// was never offered, the whole queue is dropped.
void ContentPrefetch::start(const QString& path) {
    finish();
    std::unique_lock lock(m_mutex);
    // Files offered but not analysed (none in a plain walk) are passed over.
    while (!m_jobs.empty() && m_jobs.front()->path != path) {
        std::shared_ptr<Job> skipped = m_jobs.front();
        if (m_next > 0) {
            m_done.wait(lock, [&] { return skipped->done; });
            --m_next;
        }
        popFront();
        drop(*skipped);
    }
    if (m_jobs.empty())
        return;
    std::shared_ptr<Job> job = m_jobs.front();
    popFront();
    // An untaken job is simply removed; m_current stays empty, so every accessor returns nullopt
    // and the writer computes the results.
    if (m_next == 0) {
        // No worker took it yet: the writer does it at once, as fast.
        lock.unlock();
        m_wake.notify_one();
        return;
    }
    --m_next;
    m_done.wait(lock, [&] { return job->done; });
    m_current = std::move(job);
}

// While an entry is entered, only the entry's extracted file is answered. The arguments must equal
// those the words were made with, and std::exchange hands the words out once; a second call gets
// nullopt and the caller computes them.
std::optional<QStringList> ContentPrefetch::words(const QString& TextFile,
                                                  bool AllowedOnlyFileTypes,
                                                  const QString& AllowedFileTypes) {
    if (m_entry)
        return TextFile == m_entry->extracted && AllowedOnlyFileTypes == m_onlyTypes &&
                       AllowedFileTypes == m_types
                   ? std::exchange(m_entry->words, std::nullopt)
                   : std::nullopt;
    if (!m_current || !m_current->words || TextFile != m_current->path ||
        AllowedOnlyFileTypes != m_onlyTypes || AllowedFileTypes != m_types)
        return std::nullopt;
    return std::exchange(m_current->words, std::nullopt);
}

std::optional<JPG> ContentPrefetch::thumbnail(const QString& FileName) {
    if (m_entry)
        return FileName == m_entry->extracted ? std::exchange(m_entry->thumbnail, std::nullopt)
                                              : std::nullopt;
    if (!m_current || !m_current->thumbnail || FileName != m_current->path)
        return std::nullopt;
    return std::exchange(m_current->thumbnail, std::nullopt);
}

std::optional<QString> ContentPrefetch::previewText(const QString& FileName, qint16 TextMaxSizeKB) {
    // A preview made with another size limit would differ, so it is not offered.
    if (TextMaxSizeKB != m_previewKB)
        return std::nullopt;
    if (m_entry)
        return FileName == m_entry->extracted ? std::exchange(m_entry->preview, std::nullopt)
                                              : std::nullopt;
    if (!m_current || !m_current->preview || FileName != m_current->path)
        return std::nullopt;
    return std::exchange(m_current->preview, std::nullopt);
}

// Keeps m_archivesWaiting equal to the number of queued jobs marked mayBeArchive.
void ContentPrefetch::popFront() {
    m_archivesWaiting -= m_jobs.front()->mayBeArchive ? 1 : 0;
    m_jobs.pop_front();
}

// The pointer stays valid until finish() or the next start().
MadeArchive* ContentPrefetch::archive(const QString& path) {
    if (!m_current || !m_current->archive || m_current->path != path)
        return nullptr;
    return &*m_current->archive;
}

void ContentPrefetch::finish() {
    // Cleared first because it points into m_current's archive, which is dropped below.
    m_entry = nullptr;
    if (!m_current)
        return;
    drop(*m_current);
    m_current.reset();
}

void ContentPrefetch::drop(Job& job) {
    if (job.archive)
        ArchiveAhead::drop(*job.archive);
    if (!job.thumbnail)
        return;
    // A thumbnail made aside is removed, never the picture itself.
    const QString& made = job.thumbnail->ThumbinalFileName;
    // An empty name means no file was made. A thumbnail whose name resolves to the source file
    // itself is left in place.
    if (!made.isEmpty() && QFileInfo(made) != QFileInfo(job.path))
        QFile::remove(made);
}

} // namespace QuorvaneCataloguing
