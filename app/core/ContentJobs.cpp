/*
 * Runs the checksum, verification, duplicate and comparison work as CatalogueWorker jobs and
 * formats their progress for people. StopRelay watches the job's stop flag on a thread of its own
 * and passes a stop on to work that cannot look at JobContext itself. ProgressRelay turns a
 * ChecksumJob listener's calls into the job's progress and keeps the problems. The read-only jobs
 * build their results from the stores and from a map of media labels.
 */
#include "ContentJobs.h"

#include "CatalogueWorker.h"
#include "DiskFiles.h"
#include "PresenceMonitor.h"

#include "catalogue/DuplicateStore.h"
#include "catalogue/Main.h"

#include <QLocale>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace QuorvaneApp {

using namespace QuorvaneSDK;

namespace {

// Passes a stop asked of the worker's job on to work that has its own stop
// (a read in the middle of a large file, a walk of a folder tree) while
// that work runs; the work's own progress may come seldom.
template <typename Work>
class StopRelay {
public:
    // m_thread is declared last, so the mutex, condition and m_done exist before the watcher
    // thread starts using them.
    StopRelay(JobContext& job, Work& work)
        : m_thread([this, &job, &work] {
              std::unique_lock lock(m_mutex);
              // Looks at the flag at least every 50 ms; once it has called work.stop() it returns,
              // so the stop reaches the work at most once.
              while (!m_done) {
                  if (job.stopRequested()) {
                      work.stop();
                      return;
                  }
                  m_wake.wait_for(lock, std::chrono::milliseconds(50));
              }
          }) {}
    // Setting m_done under the lock and waking the thread ends its wait at once; the join means
    // the thread no longer touches the work after the relay is gone.
    ~StopRelay() {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    StopRelay(const StopRelay&) = delete;
    StopRelay& operator=(const StopRelay&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

class ProgressRelay : public ChecksumJob::Listener {
public:
    explicit ProgressRelay(JobContext& job, QStringList* problems = nullptr)
        : m_job(job), m_problems(problems) {}
    // Progress is reported in bytes, with the summary line followed by the current file's path as
    // text.
    void progress(const ChecksumProgress& p) override {
        m_job.progress(p.bytes, p.bytesTotal,
                       checksumProgressText(p) + QLatin1Char('\n') + p.currentFile);
    }
    void problem(const QString& text) override {
        // Keeps at most kMaxProblems texts; later ones are dropped here, although ChecksumJob
        // still counts them in passedOver.
        if (m_problems && m_problems->size() < ChecksumReport::kMaxProblems)
            m_problems->append(text);
    }

private:
    JobContext& m_job;
    QStringList* m_problems;
};

MediaLabels labelsOf(Main& main) {
    MediaLabels labels;
    // When the media cannot be read the map is empty, so labels come out empty instead of the job
    // failing.
    if (const auto media = readMediaLocations(main))
        for (const MediumLocation& m : *media)
            labels.insert(m.IDMedia, m.Label);
    return labels;
}

} // namespace

QString readableBytes(double bytes) {
    // SI units with one decimal in the C locale, e.g. 1500000 gives "1.5 MB".
    return QLocale::c().formattedDataSize(qint64(bytes), 1, QLocale::DataSizeSIFormat);
}

QString readableDuration(double seconds) {
    if (seconds < 0)
        return QStringLiteral("?");
    // Rounds to the nearest second: 59.6 becomes 60 and shows "1 min 0 s"; 3725 shows "1 h 2 min",
    // dropping the seconds.
    const qint64 s = qint64(seconds + 0.5);
    if (s < 60)
        return QStringLiteral("%1 s").arg(s);
    if (s < 3600)
        return QStringLiteral("%1 min %2 s").arg(s / 60).arg(s % 60);
    return QStringLiteral("%1 h %2 min").arg(s / 3600).arg((s % 3600) / 60);
}

QString checksumProgressText(const ChecksumProgress& p) {
    QString text = QStringLiteral("%1 of %2, %3 of %4 files")
                       .arg(readableBytes(p.bytes), readableBytes(p.bytesTotal))
                       .arg(p.files)
                       .arg(p.filesTotal);
    // The rate and time left are added only once ProgressPacer has figures for them.
    if (p.bytesPerSecond > 0)
        text += QStringLiteral(", %1/s").arg(readableBytes(p.bytesPerSecond));
    if (p.secondsLeft >= 0)
        text += QStringLiteral(", %1 left").arg(readableDuration(p.secondsLeft));
    return text;
}

ChecksumReport computeChecksums(JobContext& job, qint32 IDMedia) {
    ChecksumReport report;
    ChecksumJob work(job.main(), IDMedia);
    ProgressRelay relay(job, &report.passedOver);
    work.setListener(&relay);
    work.setProgressInterval(100);
    // Declared after the work, so the relay's thread ends before the work is destroyed.
    const StopRelay stop(job, work);
    report.outcome = work.run();
    return report;
}

VerifyOutcome verifyMedium(JobContext& job, qint32 IDMedia) {
    VerifyJob work(job.main(), IDMedia);
    ProgressRelay relay(job);
    work.setListener(&relay);
    work.setProgressInterval(100);
    const StopRelay stop(job, work);
    return work.run();
}

DuplicatesReport findDuplicates(JobContext& job, const DuplicateFilter& filter) {
    DuplicatesReport report;
    const auto groups = DuplicateStore(job.database()).duplicates(filter);
    if (!groups) {
        report.error = QStringLiteral("The duplicates cannot be read from the catalogue.");
        return report;
    }
    report.groups = *groups;
    report.labels = labelsOf(job.main());
    return report;
}

QList<QPair<qint32, QString>> mediaByLabel(JobContext& job) {
    const MediaLabels labels = labelsOf(job.main());
    QList<QPair<qint32, QString>> out;
    for (auto it = labels.cbegin(); it != labels.cend(); ++it)
        out.append({it.key(), it.value()});
    // Sorted by label without case, ties by id, so media with equal labels keep a fixed order.
    std::sort(out.begin(), out.end(), [](const auto& x, const auto& y) {
        const int c = x.second.compare(y.second, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : x.first < y.first;
    });
    return out;
}

ComparisonReport compareSidesJob(JobContext& job, qint32 a, qint32 b, const QString& folder) {
    ComparisonReport report;
    const MediaLabels labels = labelsOf(job.main());
    report.nameA = labels.value(a);
    const std::optional<ComparedSide> sideA = mediumSide(job.main(), a);
    if (!sideA) {
        report.error = QStringLiteral("The files of %1 cannot be read.").arg(report.nameA);
        return report;
    }
    ComparedSide sideB;
    // A b above 0 names a second medium; otherwise the other side is the folder on disk.
    if (b > 0) {
        report.nameB = labels.value(b);
        const std::optional<ComparedSide> side = mediumSide(job.main(), b);
        if (!side) {
            report.error = QStringLiteral("The files of %1 cannot be read.").arg(report.nameB);
            return report;
        }
        sideB = *side;
    } else {
        report.nameB = folder;
        // The disk walk looks at this flag, and the Stopper gives StopRelay the stop() it calls.
        std::atomic<bool> stopped{false};
        struct Stopper {
            std::atomic<bool>& flag;
            void stop() { flag.store(true); }
        } stopper{stopped};
        DiskFiles disk;
        {
            const StopRelay relay(job, stopper);
            disk = readDiskFiles(folder, &stopped);
        }
        // A stopped walk returns the report with neither a comparison nor an error.
        if (disk.stopped)
            return report;
        report.unreadable = disk.unreadable;
        sideB.files = std::move(disk.files);
        sideB.base = QStringLiteral("/");
    }
    report.comparison = compareSides(*sideA, sideB);
    return report;
}

} // namespace QuorvaneApp
