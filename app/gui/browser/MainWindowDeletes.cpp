// The main window's deletes: the selected files, every file of the view and
// a whole medium. Each runs as one job on the catalogue worker, in committed
// steps behind a progress box whose button stops it between two steps; the
// window's thread runs no statement for it and is never held up by it.

#include "MainWindow.h"

#include "Asker.h"
#include "MediaBar.h"
#include "Notices.h"

#include "CatalogueDeletes.h"
#include "CatalogueWorker.h"
#include "catalogue/Main.h"
#include "common/ReportGrid.h"

#include <QPointer>
#include <QProgressDialog>

namespace QuorvaneGui {

using QuorvaneApp::CatalogueWorker;
using QuorvaneApp::DeleteOutcome;
using QuorvaneApp::JobContext;
using QuorvaneApp::JobResult;
using QuorvaneSDK::MessageType;

namespace {

// A stop is told; a failure has been reported by the database layer.
void tellStopped(const JobResult<DeleteOutcome>& r) {
    const DeleteOutcome& o = r.value;
    if (!r.stopped || r.failed() || !o.error.isEmpty() || o.finished)
        return;
    showNotice(o.asked > 0
                   ? QStringLiteral("Stopped: %1 of %2 file(s) deleted").arg(o.deleted).arg(o.asked)
                   : QStringLiteral("Stopped before anything was deleted"),
               10, MessageType::Normal);
}

// Whether the catalogue may have changed (else the view stays as it is).
bool changedAnything(const JobResult<DeleteOutcome>& r) {
    return r.value.deleted > 0 || r.value.mediumDeleted;
}

} // namespace

void MainWindow::runDelete(const QString& what, DeleteWork work, DeleteDone done) {
    CatalogueWorker& jobs = worker();
    auto* box = new QProgressDialog(what, QStringLiteral("Stop"), 0, 0, this);
    box->setObjectName(QStringLiteral("DeleteProgress"));
    box->setWindowTitle(QStringLiteral("Quorvane"));
    box->setWindowModality(Qt::WindowModal);
    box->setMinimumDuration(400); // a quick delete shows no box
    box->setAutoClose(false);
    box->setAutoReset(false);
    const QPointer<QProgressDialog> shown(box);
    const quint64 id =
        jobs.post(QString(), std::move(work), this,
                  [this, shown, done = std::move(done)](const JobResult<DeleteOutcome>& r) {
                      delete shown.data();
                      emit deleteFinished(r.value.deleted, r.value.asked, r.stopped,
                                          r.failed() ? r.error : r.value.error);
                      tellStopped(r);
                      if (changedAnything(r))
                          done(r.value);
                  });
    connect(box, &QProgressDialog::canceled, &jobs, [&jobs, box, id] {
        box->setLabelText(QStringLiteral("Stopping..."));
        jobs.stop(id);
    });
    connect(&jobs, &CatalogueWorker::progress, box,
            [box, id](quint64 job, const QString&, qint64 done, qint64 total, const QString&) {
                if (job != id || total <= 0)
                    return;
                box->setMaximum(static_cast<int>(total));
                box->setValue(static_cast<int>(done));
            });
}

void MainWindow::deleteFileKeys(const QList<qint32>& keys) {
    runDelete(
        QStringLiteral("Deleting %1 file(s)...").arg(keys.size()),
        [keys](JobContext& job) { return QuorvaneApp::deleteFiles(job, keys); },
        [this](const DeleteOutcome&) { rereadView(); });
}

void MainWindow::deleteSelectedFiles() {
    const QList<int> rows = selectedFileRows();
    if (rows.isEmpty())
        return;
    if (!m_asker->askYesNo(this, QStringLiteral("Quorvane"),
                           QStringLiteral("Delete selected ") + QString::number(rows.size()) +
                               QStringLiteral(" file(s)?")))
        return;
    QList<qint32> keys;
    for (int row : rows)
        keys << fileModel()->record(row).id;
    deleteFileKeys(keys);
}

void MainWindow::deleteAllFiles() {
    const int n = fileModel()->rowCount();
    if (n == 0 || !m_asker->askYesNo(this, QStringLiteral("Quorvane"),
                                     QStringLiteral("Delete all ") + QString::number(n) +
                                         QStringLiteral(" file(s) in the current view?")))
        return;
    QList<qint32> keys;
    keys.reserve(n);
    for (const QuorvaneSDK::FileQuorvane& f : fileModel()->records())
        keys << f.id;
    deleteFileKeys(keys);
}

void MainWindow::deleteMedium(qint32 mediaId) {
    if (mediaId == 0) {
        showNotice(QStringLiteral("Please select at least one catalog to be deleted!"), 10,
                   MessageType::Warning);
        return;
    }
    // The label the bar shows: the question is asked without a read.
    const QString label = m_mediaBar->labelOf(mediaId);
    if (!m_asker->askYesNo(this, QStringLiteral("Quorvane"),
                           QStringLiteral("Delete the disc ") + label +
                               QStringLiteral(" with all related files?")))
        return;
    runDelete(
        QStringLiteral("Deleting the disc %1...").arg(label),
        [mediaId](JobContext& job) { return QuorvaneApp::deleteMedium(job, mediaId); },
        [this, mediaId](const DeleteOutcome& outcome) {
            if (outcome.mediumDeleted) {
                m_mediaBar->Bar_RemoveSub(mediaId);
                if (m_current.id == mediaId)
                    clearBrowser();
                updateWelcome();
            } else if (m_current.id == mediaId) {
                rereadView(); // the files left
            }
            UpdateCaption();
        });
}

} // namespace QuorvaneGui
