/*
 * Runs each search as a job on the owned catalogue worker and hands its pages back as page()
 * signals on this object's thread. start() and cancel() both raise m_latest, and deliver() passes
 * on only pages whose generation still equals it. The destructor cancels before resetting the
 * worker, so the newest job is asked to stop before the reset waits for it.
 */
#include "find/TypedSearchThread.h"

#include "CatalogueWorker.h"

#include <QPointer>

namespace QuorvaneGui {

using QuorvaneSDK::FileQuorvane;

namespace {
const QString kTypedJob = QStringLiteral("typedSearch");
} // namespace

TypedSearchThread::TypedSearchThread(const QuorvaneSDK::ConnectionParameters& settings,
                                     QObject* parent)
    : QObject(parent), m_worker(std::make_unique<QuorvaneApp::CatalogueWorker>(settings)) {
    qRegisterMetaType<QList<QuorvaneSDK::FileQuorvane>>();
}

TypedSearchThread::~TypedSearchThread() {
    cancel();
    m_worker.reset(); // waits for the search still running
}

quint64 TypedSearchThread::start(const QString& text,
                                 const QuorvaneApp::TypedSearchOptions& options) {
    // Pre-increment: the first search is generation 1. After two starts, pages of generation 1
    // that arrive later are dropped, since m_latest is then 2.
    const quint64 generation = ++m_latest;
    // The queued call below may run after this object is destroyed; a QPointer turns null then and
    // can be checked.
    const QPointer<TypedSearchThread> self(this);
    m_job = m_worker->post(
        kTypedJob,
        [self, text, options, generation](QuorvaneApp::JobContext& job) {
            // Pages go to this object's thread as they come; the worker
            // ends the job before this object goes.
            QuorvaneApp::runTypedSearch(
                job.main(), text, options, [&job] { return job.stopRequested(); },
                [self, generation](const QList<FileQuorvane>& rows, bool last) {
                    QMetaObject::invokeMethod(
                        self,
                        [self, generation, rows, last] {
                            // A null self means the object was destroyed between the worker
                            // queueing the page and the event loop running it.
                            if (self)
                                self->deliver(generation, rows, last, QString());
                        },
                        Qt::QueuedConnection);
                });
        },
        this,
        [this, generation](const QuorvaneApp::JobResult<bool>& done) {
            // Only a failure is delivered from here, as a last, empty page with the error; a
            // successful search ends with its own last page.
            if (done.failed())
                deliver(generation, {}, true, done.error);
        });
    return generation;
}

void TypedSearchThread::cancel() {
    // Raising the generation also drops pages already queued, even when the stop reaches the job
    // late.
    ++m_latest;
    if (m_job != 0)
        m_worker->stop(m_job);
    m_job = 0;
}

void TypedSearchThread::deliver(quint64 generation, const QList<FileQuorvane>& rows, bool last,
                                const QString& error) {
    // An exact match: any older generation, including one ended by cancel(), is discarded without
    // a signal.
    if (generation == m_latest)
        emit page(generation, rows, last, error);
}

} // namespace QuorvaneGui
