/*
 * Deletes file keys in slices through FileDeletion, one call per slice, and halts at the first
 * failure or stop request. deleteMedium reuses that loop for the medium's files and removes the
 * medium's row only when every file went.
 */
#include "CatalogueDeletes.h"

#include "catalogue/FileDeletion.h"

#include <algorithm>

namespace QuorvaneApp {

using QuorvaneSDK::ErrorObject;
using QuorvaneSDK::FileDeletion;

namespace {

// Falls back to the error number when the description is blank.
QString failureText(const ErrorObject& e) {
    const QString text = e.Description.simplified();
    return text.isEmpty()
               ? QStringLiteral("the catalogue refused the delete (error %1)").arg(e.Number)
               : text;
}

} // namespace

DeleteOutcome deleteFiles(JobContext& job, const QList<qint32>& keys, int step) {
    FileDeletion deletion(job.database());
    DeleteOutcome outcome;
    outcome.asked = keys.size();
    // The step is kept at one or more so the loop always advances: 1200 keys with step 500 give
    // slices of 500, 500 and 200.
    step = std::max(1, step);
    job.progress(0, outcome.asked);
    for (qsizetype first = 0; first < keys.size(); first += step) {
        if (job.stopRequested())
            break;
        const QList<qint32> slice = keys.mid(first, step);
        const ErrorObject e = deletion.deleteFiles(slice);
        if (e.Number != 0) {
            outcome.error = failureText(e);
            break;
        }
        outcome.deleted += slice.size();
        job.progress(outcome.deleted, outcome.asked);
    }
    // A stop leaves finished false, because deleted then falls short of asked.
    outcome.finished = outcome.error.isEmpty() && outcome.deleted == outcome.asked;
    return outcome;
}

DeleteOutcome deleteMedium(JobContext& job, qint32 mediaId, int step) {
    FileDeletion deletion(job.database());
    DeleteOutcome outcome = deleteFiles(job, deletion.fileKeysOfMedium(mediaId), step);
    // finished from deleteFiles covers only the files, so it is cleared here and set again only
    // once the medium's row is gone.
    outcome.finished = false;
    // stopRequested is checked again because a stop that comes after the last slice would
    // otherwise still delete the medium.
    if (!outcome.error.isEmpty() || outcome.deleted < outcome.asked || job.stopRequested())
        return outcome;
    const ErrorObject e = deletion.deleteMedium(mediaId);
    if (e.Number != 0)
        outcome.error = failureText(e);
    else
        outcome.mediumDeleted = outcome.finished = true;
    return outcome;
}

} // namespace QuorvaneApp
