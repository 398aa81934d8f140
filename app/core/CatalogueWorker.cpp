/*
 * Runs catalogue jobs one at a time on a thread of its own, with a connection of its own opened
 * when needed. The owner's thread posts jobs with enqueue, which drops waiting jobs of the same
 * kind and marks a running one as replaced. The worker thread takes jobs in order from the shared
 * Queue and runs each with a JobContext. A queued call to finish then hands the job's Delivery
 * back to the owner's thread, runs it and emits the signals. Stops are flags that the job polls; a
 * job stopped before it ran gets its skip delivery instead.
 */
#include "CatalogueWorker.h"

#include "CatalogueSession.h"
#include "UserAction.h"

#include "catalogue/Main.h"
#include "engine/Database.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace QuorvaneApp {

using QuorvaneSDK::Database;
using QuorvaneSDK::Main;

// A job's flags, set from the owner's thread and read by the job.
struct JobContext::State {
    std::atomic<bool> stop{false};
    std::atomic<bool> replaced{false};
    // Only the worker thread touches it, so it needs no atomic.
    QElapsedTimer sinceProgress; // worker thread only
};

struct CatalogueWorker::Job {
    quint64 id = 0;
    quint64 action = 0; // the user's action that posted it
    QString kind;
    Run run;
    Skip skip;
    JobContext::State state;
};

// What both threads share; every member but progressMs under the mutex.
struct CatalogueWorker::Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Job>> waiting;
    std::shared_ptr<Job> running;
    bool quitting = false;
    quint64 lastId = 0;
    // Atomic because JobContext::progress reads it on the worker thread without the mutex while
    // setProgressInterval writes it.
    std::atomic<int> progressMs{100};
};

// The worker thread's catalogue: made there on the first job (again on the
// next job when it could not be opened), closed there at the thread's end.
struct CatalogueWorker::Connection {
    explicit Connection(const QuorvaneSDK::ConnectionParameters& s) : settings(s) {}
    // Main goes before the connection it uses is closed.
    ~Connection() {
        main.reset();
        if (database)
            database->closeConnection();
    }

    // "" when the catalogue is open, else why it cannot be.
    QString open() {
        // Once open, later jobs reuse it; after a failure the database was reset, so the next job
        // tries again.
        if (main)
            return QString();
        database = std::make_unique<Database>();
        settings.applyTo(*database);
        // Without upgrade this only connects and quiets server notices: no scripts and no test.
        const Failure failure = connectAndUpgrade(*database, false);
        if (failure.failed()) {
            database.reset();
            return failure.message();
        }
        main = std::make_unique<Main>(*database);
        return QString();
    }

    QuorvaneSDK::ConnectionParameters settings;
    std::unique_ptr<Database> database;
    std::unique_ptr<Main> main;
};

JobContext::JobContext(CatalogueWorker& worker, State& state, Main& main, Database& database)
    : m_worker(worker), m_state(state), m_main(main), m_database(database), m_id(0) {
}

bool JobContext::stopRequested() const {
    return m_state.stop.load();
}

void JobContext::progress(qint64 done, qint64 total, const QString& text) {
    QElapsedTimer& since = m_state.sinceProgress;
    // The final report (done at least total, total above zero) always passes the throttle. Other
    // reports within progressMs of the last one are dropped: at 100 ms, calls at 0, 40 and 120 ms
    // send only 0 and 120.
    const bool last = total > 0 && done >= total;
    if (!last && since.isValid() && since.elapsed() < m_worker.m_queue->progressMs.load())
        return;
    since.start();
    // A replaced job's result will be dropped, so its progress is not shown either.
    if (m_state.replaced)
        return;
    // The values are copied into a queued call, so the signal is emitted on the worker object's
    // own thread, not on the job's.
    QMetaObject::invokeMethod(
        &m_worker,
        [worker = &m_worker, id = m_id, kind = m_kind, done, total, text] {
            emit worker->progress(id, kind, done, total, text);
        },
        Qt::QueuedConnection);
}

CatalogueWorker::CatalogueWorker(const QuorvaneSDK::ConnectionParameters& connection,
                                 QObject* parent)
    : QObject(parent), m_connection(connection), m_queue(std::make_unique<Queue>()) {
    m_thread = QThread::create([this] { threadMain(); });
    m_thread->setObjectName(QStringLiteral("CatalogueWorker"));
    m_thread->start();
}

CatalogueWorker::~CatalogueWorker() {
    {
        // Waiting jobs are discarded with no skip and no finish; only the running one is told to
        // stop, and the thread is joined before the queue goes.
        std::lock_guard lock(m_queue->mutex);
        m_queue->quitting = true;
        m_queue->waiting.clear();
        if (m_queue->running)
            m_queue->running->state.stop = true;
    }
    m_queue->wake.notify_all();
    // A job waiting for the answer to a question gives up (see the presenter).
    m_thread->requestInterruption();
    m_thread->wait();
    delete m_thread;
}

void CatalogueWorker::setProgressInterval(int ms) {
    m_queue->progressMs = ms;
}

quint64 CatalogueWorker::enqueue(const QString& kind, Run run, Skip skip) {
    auto job = std::make_shared<Job>();
    // The posting action is recorded on the owner's thread so that the job later runs under it.
    job->action = UserAction::current();
    job->kind = kind;
    job->run = std::move(run);
    job->skip = std::move(skip);
    QList<std::shared_ptr<Job>> dropped;
    {
        std::lock_guard lock(m_queue->mutex);
        job->id = ++m_queue->lastId;
        // An empty kind never replaces anything.
        if (!kind.isEmpty()) {
            auto& waiting = m_queue->waiting;
            for (auto it = waiting.begin(); it != waiting.end();) {
                if ((*it)->kind == kind) {
                    dropped << *it;
                    it = waiting.erase(it);
                } else {
                    ++it;
                }
            }
            // A running job of the same kind is stopped and marked replaced, so finish later
            // reports it as dropped instead of delivering it.
            if (m_queue->running && m_queue->running->kind == kind) {
                m_queue->running->state.replaced = true;
                m_queue->running->state.stop = true;
            }
        }
        m_queue->waiting.push_back(job);
    }
    m_queue->wake.notify_one();
    // One is added for the new job and one taken away for each dropped waiting job; a replaced
    // running job stays counted until its finish. For example, two waiting jobs of the same kind
    // replaced by one new job lower the count by 1.
    m_pending += 1 - static_cast<int>(dropped.size());
    updateBusy();
    // The signals go out after the lock is released, so a slot may call enqueue or stop again
    // without deadlocking on the non-recursive mutex.
    for (const std::shared_ptr<Job>& d : dropped)
        emit jobDropped(d->id, d->kind);
    return job->id;
}

// A waiting job is taken out and skipped; a running one is only flagged and ends when it next
// checks; an unknown id does nothing.
void CatalogueWorker::stop(quint64 id) {
    std::shared_ptr<Job> taken;
    {
        std::lock_guard lock(m_queue->mutex);
        auto& waiting = m_queue->waiting;
        for (auto it = waiting.begin(); it != waiting.end(); ++it) {
            if ((*it)->id == id) {
                taken = *it;
                waiting.erase(it);
                break;
            }
        }
        if (!taken && m_queue->running && m_queue->running->id == id)
            m_queue->running->state.stop = true;
    }
    if (taken)
        skipLater(taken);
}

void CatalogueWorker::stopAll() {
    std::deque<std::shared_ptr<Job>> taken;
    {
        std::lock_guard lock(m_queue->mutex);
        taken.swap(m_queue->waiting);
        if (m_queue->running)
            m_queue->running->state.stop = true;
    }
    for (const std::shared_ptr<Job>& job : taken)
        skipLater(job);
}

void CatalogueWorker::skipLater(const std::shared_ptr<Job>& job) {
    // Told later, as a result would be: the caller of stop() is not re-entered.
    job->state.stop = true;
    // This is the same skip call execute makes for a job stopped before it ran, so the owner sees
    // one kind of outcome whichever way the stop came.
    const Delivery delivery = job->skip(QString(), true);
    QMetaObject::invokeMethod(
        this, [this, job, delivery] { finish(job, delivery); }, Qt::QueuedConnection);
}

void CatalogueWorker::threadMain() {
    Connection connection(m_connection);
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(m_queue->mutex);
            // quitting is tested first, so jobs still waiting are abandoned at shutdown.
            m_queue->wake.wait(lock,
                               [this] { return m_queue->quitting || !m_queue->waiting.empty(); });
            if (m_queue->quitting)
                return;
            job = m_queue->waiting.front();
            m_queue->waiting.pop_front();
            // The job is moved from waiting to running under one lock, so stop() always finds it
            // in one place or the other.
            m_queue->running = job;
        }
        const Delivery delivery = execute(*job, connection);
        {
            std::lock_guard lock(m_queue->mutex);
            m_queue->running.reset();
        }
        // The shared_ptr copy keeps the job alive until finish runs on the owner's thread.
        QMetaObject::invokeMethod(
            this, [this, job, delivery] { finish(job, delivery); }, Qt::QueuedConnection);
    }
}

CatalogueWorker::Delivery CatalogueWorker::execute(Job& job, Connection& connection) {
    // What it reports (opening the connection too) is its action's.
    const UserAction::Scope action(job.action);
    // This catches a stop that came after the job was taken but before it began, and skips it
    // without opening the connection.
    if (job.state.stop)
        return job.skip(QString(), true);
    const QString failure = connection.open();
    // The reason the connection could not open goes to skip; the next job tries to open it again.
    if (!failure.isEmpty())
        return job.skip(failure, false);
    JobContext context(*this, job.state, *connection.main, *connection.database);
    context.m_id = job.id;
    context.m_kind = job.kind;
    return job.run(context);
}

void CatalogueWorker::finish(const std::shared_ptr<Job>& job, const Delivery& delivery) {
    // The callback tells and posts as part of the job's action.
    const UserAction::Scope action(job->action);
    // The QPointer detects a callback that deletes the worker, after which no member is touched.
    const QPointer<CatalogueWorker> self(this);
    --m_pending;
    // A replaced job's delivery is discarded, and only jobDropped is emitted.
    if (job->state.replaced) {
        emit jobDropped(job->id, job->kind);
    } else {
        if (delivery)
            delivery();
        if (!self)
            return; // the callback ended the worker
        emit jobFinished(job->id, job->kind);
    }
    if (self)
        updateBusy();
}

void CatalogueWorker::updateBusy() {
    // busyChanged is emitted only when the state really changes.
    if (isBusy() == m_busyShown)
        return;
    m_busyShown = isBusy();
    emit busyChanged(m_busyShown);
}

// Turns a job's exception into one line of text, with a generic text when what() is empty and
// another for exceptions that are not std::exception.
QString CatalogueWorker::describe(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what()).simplified();
        return text.isEmpty() ? QStringLiteral("the job failed") : text;
    } catch (...) {
        return QStringLiteral("the job failed for an unknown reason");
    }
}

} // namespace QuorvaneApp
