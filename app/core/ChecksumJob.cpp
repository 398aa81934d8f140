/*
 * Runs one checksum pass over a medium. It finds where the medium is connected and takes the files
 * the catalogue still has no checksum for. It then locates each file on disk, reads it, and
 * gathers the checksums in PendingWrites, which writes them in one batch at most once a second and
 * once more at the end. Progress goes to the listener through ProgressPacer. Files that changed or
 * cannot be read are counted and told, and the pass goes on. The stop flag and the file limit are
 * checked before each file, and the reader also looks at the flag during a file.
 */
#include "ChecksumJob.h"

#include "ConnectedMedium.h"
#include "FileLocation.h"

#include "analysis/ContentChecksum.h"
#include "catalogue/Main.h"
#include "catalogue/SharedChecksums.h"
#include "engine/BatchScope.h"

#include <QElapsedTimer>
#include <QPair>

namespace QuorvaneApp {

using namespace QuorvaneSDK;

namespace {

using Result = ChecksumOutcome::Result;

// Checksums read but not written yet, written together.
class PendingWrites {
public:
    // The timer starts here, so the first unforced flush writes only after a second has gone by
    // since the job began.
    explicit PendingWrites(Database& db) : m_db(db) { m_timer.start(); }
    void add(qint32 IDFile, const QString& checksum) { m_rows.append({IDFile, checksum}); }
    // Writes when a second went by since the last write (or when forced).
    bool flush(bool force) {
        // With nothing queued it returns true without opening a batch; an unforced call within
        // 1000 ms of the last write keeps the rows for later.
        if (m_rows.isEmpty() || (!force && m_timer.elapsed() < 1000))
            return true;
        ChecksumStore store(m_db);
        BatchScope batch(m_db);
        // A file deleted meanwhile (an update of the medium) is refused
        // alone; the others are written.
        for (const auto& [id, checksum] : m_rows)
            store.setChecksum(id, checksum);
        // A batch that is not active is not committed and counts as written; a failed commit
        // returns false with the rows still queued and the timer untouched, so a later flush tries
        // them again.
        if (batch.isActive() && !batch.commit())
            return false;
        // On the server the checksums written wait as changes of the set
        // held more than once; a fold per write keeps them few. A failed
        // fold loses nothing (the changes stay for the next).
        SharedChecksums(m_db).fold();
        m_rows.clear();
        m_timer.restart();
        return true;
    }

private:
    Database& m_db;
    QList<QPair<qint32, QString>> m_rows;
    QElapsedTimer m_timer;
};

// Sums the catalogued sizes, from which the progress byte total, rate and time left come.
qint64 totalBytes(const QList<ChecksumTarget>& targets) {
    qint64 total = 0;
    for (const ChecksumTarget& t : targets)
        total += t.Size;
    return total;
}

} // namespace

ChecksumOutcome ChecksumJob::run() {
    ChecksumOutcome out;
    ProgressPacer pacer(m_progressMs);
    Database& db = m_main.database();
    const ConnectedMedium found = findConnectedMedium(db, m_media);
    // Unknown, a medium the catalogue could not give, becomes Failed with the lookup's message.
    if (found.status != ConnectedMedium::Status::Connected) {
        out.result = found.status == ConnectedMedium::Status::NotConnected ? Result::NotConnected
                                                                           : Result::Failed;
        out.message = found.message;
        return out;
    }
    const std::optional<QList<ChecksumTarget>> targets = ChecksumStore(db).pending(m_media);
    if (!targets) {
        out.result = Result::Failed;
        out.message =
            QStringLiteral("the files of medium %1 cannot be read").arg(found.medium.Label);
        return out;
    }

    ChecksumProgress& p = out.last;
    p.filesTotal = targets->size();
    p.bytesTotal = totalBytes(*targets);
    ContentChecksum reader;
    PendingWrites writes(db);
    const auto tell = [&](bool always) {
        if (m_listener && pacer.due(p, always))
            m_listener->progress(p);
    };
    const auto passOver = [&](const QString& text) {
        ++out.passedOver;
        if (m_listener)
            m_listener->problem(text);
    };

    for (const ChecksumTarget& t : *targets) {
        // The default limit of -1 means none; only files actually read count against it, so with a
        // limit of 3 the loop stops before the file after the third one read, however many were
        // passed over.
        if (m_stop.load() || (m_fileLimit >= 0 && out.filesRead >= m_fileLimit)) {
            out.result = Result::Stopped;
            break;
        }
        const FileLocation where = locateCatalogued(found.medium, found.place, t.FolderName,
                                                    t.FileName, double(t.Size), t.Modified);
        p.currentFile = where.path;
        // A missing or unfindable file is told with the locator's message; a found one whose size
        // or time differs is told as its path and the change.
        if (where.status != FileLocation::Status::Found || where.changed) {
            passOver(where.changed ? where.path + QStringLiteral(": ") + where.changeText
                                   : where.message);
        } else {
            const qint64 before = p.bytes;
            const ChecksumResult r = reader.ofFile(where.path, &m_stop, [&](qint64 bytes) {
                p.bytes += bytes;
                tell(false);
            });
            if (r.status == ChecksumResult::Status::Stopped) {
                // A read stopped midway takes back its partial bytes, so the totals count only
                // whole files.
                p.bytes = before;
                out.result = Result::Stopped;
                break;
            }
            // A finished read whose byte count differs from the catalogued size means the file
            // changed during the read, and its checksum is not kept.
            if (!r.done() || r.bytes != t.Size) {
                passOver(where.path + QStringLiteral(": ") +
                         (r.done() ? QStringLiteral("it changed while it was read")
                                   : QStringLiteral("cannot be read (%1)").arg(r.error)));
            } else {
                writes.add(t.IDFile, r.checksum);
                ++out.filesRead;
                out.bytesRead += t.Size;
            }
            // The progress always advances by the catalogued size: a 1000-byte file read as 998
            // bytes still adds 1000, so bytes reach bytesTotal once every file was looked at.
            p.bytes = before + t.Size;
        }
        ++p.files;
        tell(false);
        // A failed write ends the loop; the forced flush below tries the same rows again and
        // reports Failed if that fails too.
        if (!writes.flush(false))
            break;
    }
    if (!writes.flush(true)) {
        out.result = Result::Failed;
        out.message = QStringLiteral("the checksums cannot be written to the catalogue");
    }
    // Forced, so the listener gets the last numbers whatever the interval.
    tell(true);
    out.seconds = pacer.seconds();
    // Read after the final write; if the counts cannot be read, out.counts keeps its defaults.
    if (const std::optional<ChecksumCounts> counts = ChecksumStore(db).counts(m_media))
        out.counts = *counts;
    return out;
}

} // namespace QuorvaneApp
