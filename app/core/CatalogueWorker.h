#pragma once
// The one thread that runs a window's catalogue work, with a Database and a
// Main of its own (made there, from the same connection settings as the
// caller's, on the first job; closed there when the worker ends). Jobs run
// one at a time in the order they were posted; the result of each comes
// back as a value to a callback on the thread that owns the worker, so the
// user-interface thread never runs a statement and never waits for one.
//
//     auto* worker = new QuorvaneApp::CatalogueWorker(
//         QuorvaneSDK::ConnectionParameters::of(main.database()), this);
//     worker->post(QStringLiteral("folderFiles"),
//                  [media, folder](QuorvaneApp::JobContext& job) {
//                      return job.main().get_FolderFiles(media, folder);
//                  },
//                  this, [this](const QuorvaneApp::JobResult<QList<FileQuorvane>>& r) {
//                      if (r.failed())
//                          showError(r.error);
//                      else
//                          showFiles(r.value);
//                  });
//
// Kinds: a job posted with a kind replaces the older jobs of that kind. One
// still queued is dropped without running; one running is asked to stop
// and its result is dropped. Either way its callback is not called and
// jobDropped tells. Use a kind for reads where only the newest request
// matters (a listing, a count, a search); post writes with an empty kind,
// which nothing replaces.
//
// Every other job's callback is called exactly once: with the value, with
// the failure as text (an exception of the catalogue, or a connection that
// could not be opened), or stopped (see stop()). It is not called when the
// receiver given with it has been destroyed, nor after the worker is.
//
// A job belongs to the user's action that posted it (UserAction): the
// action of the event being handled, or of the job whose callback posts
// it. While it runs, and while its callback is called, that action is the
// current one of the thread, so that the presenter tells one failure per
// action.
//
// A long job reports progress through JobContext::progress and looks at
// JobContext::stopRequested between two steps. Destroying the worker stops
// the running job, waits for it, and drops the jobs still queued.

#include "foundation/ConnectionParameters.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

class QThread;

namespace QuorvaneSDK {
class Database;
class Main;
} // namespace QuorvaneSDK

namespace QuorvaneApp {

class CatalogueWorker;

// What a job gets on the worker thread. Use it only inside the job.
class JobContext {
public:
    QuorvaneSDK::Main& main() const { return m_main; }
    QuorvaneSDK::Database& database() const { return m_database; }
    quint64 id() const { return m_id; }
    const QString& kind() const { return m_kind; }
    // A stop was asked (stop(), a newer job of the kind, the worker ends).
    bool stopRequested() const;
    // Tells the owner's thread how far the job is; reports closer together
    // than the worker's progress interval are left out, except the last one
    // (done == total).
    void progress(qint64 done, qint64 total, const QString& text = QString());

private:
    friend class CatalogueWorker;
    struct State;
    JobContext(CatalogueWorker& worker, State& state, QuorvaneSDK::Main& main,
               QuorvaneSDK::Database& database);

    CatalogueWorker& m_worker;
    State& m_state;
    QuorvaneSDK::Main& m_main;
    QuorvaneSDK::Database& m_database;
    quint64 m_id;
    QString m_kind;
};

// A job's outcome. A job without a result value gives value true.
template <typename T>
struct JobResult {
    T value{};
    QString error;        // not empty: the job failed (value is then the default)
    bool stopped = false; // a stop was asked before or while it ran
    bool failed() const { return !error.isEmpty(); }
};

class CatalogueWorker : public QObject {
    Q_OBJECT
public:
    explicit CatalogueWorker(const QuorvaneSDK::ConnectionParameters& connection,
                             QObject* parent = nullptr);
    // Stops the running job, waits for it and drops the queued ones.
    ~CatalogueWorker() override;

    // Queues `work` (T(JobContext&), run on the worker thread) and returns
    // the job's id. `done` (void(const JobResult<T>&)) is called on this
    // object's thread, unless `receiver` (on that thread too; may be null)
    // is destroyed before.
    template <typename Work, typename Done>
    quint64 post(const QString& kind, Work work, QObject* receiver, Done done);

    // A queued job is taken out (its callback tells stopped, with no
    // value); a running one is asked to stop and ends when it looks.
    void stop(quint64 id);
    void stopAll();

    // Jobs posted whose callback has not been called (nor dropped).
    int pendingJobs() const { return m_pending; }
    bool isBusy() const { return m_pending > 0; }
    // The least time between two progress reports of a job (default 100 ms).
    void setProgressInterval(int ms);

signals:
    void busyChanged(bool busy);
    void progress(quint64 id, const QString& kind, qint64 done, qint64 total, const QString& text);
    void jobFinished(quint64 id, const QString& kind);
    // Replaced by a newer job of its kind: its callback is not called.
    void jobDropped(quint64 id, const QString& kind);

private:
    friend class JobContext;
    using Delivery = std::function<void()>;
    using Run = std::function<Delivery(JobContext&)>;
    // A job that does not run: the failure's text or a stop.
    using Skip = std::function<Delivery(const QString& error, bool stopped)>;
    struct Job;
    struct Queue;
    struct Connection;

    quint64 enqueue(const QString& kind, Run run, Skip skip);
    void threadMain();
    Delivery execute(Job& job, Connection& connection);
    void finish(const std::shared_ptr<Job>& job, const Delivery& delivery);
    void skipLater(const std::shared_ptr<Job>& job);
    void updateBusy();
    static QString describe(std::exception_ptr failure);

    QuorvaneSDK::ConnectionParameters m_connection;
    std::unique_ptr<Queue> m_queue;
    QThread* m_thread = nullptr;
    int m_pending = 0;
    bool m_busyShown = false;
};

template <typename Work, typename Done>
quint64 CatalogueWorker::post(const QString& kind, Work work, QObject* receiver, Done done) {
    using Raw = std::invoke_result_t<Work&, JobContext&>;
    using T = std::conditional_t<std::is_void_v<Raw>, bool, Raw>;
    auto callback = std::make_shared<Done>(std::move(done));
    const bool guarded = receiver != nullptr;
    QPointer<QObject> guard(receiver);
    auto deliver = [callback, guarded, guard](std::shared_ptr<JobResult<T>> result) -> Delivery {
        return [callback, guarded, guard, result] {
            if (!guarded || guard)
                (*callback)(*result);
        };
    };
    Run run = [work = std::move(work), deliver](JobContext& context) mutable {
        auto result = std::make_shared<JobResult<T>>();
        try {
            if constexpr (std::is_void_v<Raw>) {
                work(context);
                result->value = true;
            } else {
                result->value = work(context);
            }
        } catch (...) {
            result->value = T{};
            result->error = describe(std::current_exception());
        }
        result->stopped = context.stopRequested();
        return deliver(std::move(result));
    };
    Skip skip = [deliver](const QString& error, bool stopped) {
        auto result = std::make_shared<JobResult<T>>();
        result->error = error;
        result->stopped = stopped;
        return deliver(std::move(result));
    };
    return enqueue(kind, std::move(run), std::move(skip));
}

} // namespace QuorvaneApp
