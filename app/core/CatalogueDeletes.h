#pragma once
// The deletes a window asks for, as jobs of the CatalogueWorker: many files
// ("Delete all" of a folder view) or a whole medium, in steps of a few
// hundred keys, each step committed on its own. Progress is told after
// each step, and a stop is honoured between two steps: what was deleted
// stays deleted, the rest stays as it was.
//
//     worker.post(QString(),
//                 [ids](JobContext& job) { return deleteFiles(job, ids); },
//                 this, [this](const JobResult<DeleteOutcome>& r) { ... });

#include "CatalogueWorker.h"

#include <QList>
#include <QString>

namespace QuorvaneApp {

struct DeleteOutcome {
    qint64 asked = 0;   // files to delete
    qint64 deleted = 0; // files deleted by the steps that committed
    bool mediumDeleted = false;
    bool finished = false; // every step ran (a medium: its row is deleted too)
    QString error;         // why a step failed; "" when none did

    bool complete() const { return finished && error.isEmpty(); }
};

// Default keys per step: small enough for a stop to be quick, large
// enough that the statements cost little beside the rows.
inline constexpr int kDeleteStep = 500;

DeleteOutcome deleteFiles(JobContext& job, const QList<qint32>& keys, int step = kDeleteStep);
// The medium's files in steps, then the medium itself (not when stopped
// or a step failed: the medium stays with the files left).
DeleteOutcome deleteMedium(JobContext& job, qint32 mediaId, int step = kDeleteStep);

} // namespace QuorvaneApp
