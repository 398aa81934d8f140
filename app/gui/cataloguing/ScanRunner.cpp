#include "ScanRunner.h"

#include "CatalogueWorker.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace QuorvaneGui {

using QuorvaneApp::ScanOutcome;
using QuorvaneApp::ScanProgressInfo;

// Told on the run's thread; hands each report to the runner's thread
// without waiting (a report still queued when the runner goes is dropped).
class ScanRunner::Relay : public QuorvaneApp::ScanJob::Listener {
public:
    explicit Relay(ScanRunner* runner) : m_runner(runner) {}
    void progress(const ScanProgressInfo& info) override {
        QMetaObject::invokeMethod(
            m_runner, [r = m_runner, info] { emit r->progress(info); }, Qt::QueuedConnection);
    }
    void problem(const QString& text) override {
        QMetaObject::invokeMethod(
            m_runner, [r = m_runner, text] { emit r->problem(text); }, Qt::QueuedConnection);
    }
    // Waits for the window's answer; a stop is no.
    bool confirmChanges(const QuorvaneCataloguing::ChangeReport& report) override {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopped)
                return false;
            m_answer.reset();
        }
        QMetaObject::invokeMethod(
            m_runner, [r = m_runner, report] { emit r->changesFound(report); },
            Qt::QueuedConnection);
        std::unique_lock lock(m_mutex);
        m_answered.wait(lock, [this] { return m_answer || m_stopped; });
        return m_answer.value_or(false) && !m_stopped;
    }
    void answer(bool apply) {
        std::lock_guard lock(m_mutex);
        m_answer = apply;
        m_answered.notify_all();
    }
    // Every question, now and later, is answered no.
    void stop() {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_answered.notify_all();
    }

private:
    ScanRunner* m_runner;
    std::mutex m_mutex;
    std::condition_variable m_answered;
    std::optional<bool> m_answer;
    bool m_stopped = false;
};

namespace {

// The outcome of a run whose catalogue could not be opened on the worker.
ScanOutcome noCatalogue(const QString& reason) {
    ScanOutcome o;
    o.result = ScanOutcome::Result::NoCatalogue;
    o.failure.stage = QuorvaneApp::Stage::Connect;
    o.failure.reason = reason;
    o.reason = reason;
    return o;
}

} // namespace

ScanRunner::ScanRunner(QObject* parent) : QObject(parent) {
    qRegisterMetaType<QuorvaneApp::ScanProgressInfo>();
    qRegisterMetaType<QuorvaneApp::ScanOutcome>();
    qRegisterMetaType<QuorvaneCataloguing::ChangeReport>();
}

ScanRunner::~ScanRunner() {
    stop();
    m_worker.reset(); // waits for the run's end
}

bool ScanRunner::start(const QuorvaneApp::ScanRequest& request,
                       const QuorvaneSDK::ConnectionParameters& connection) {
    if (m_job)
        return false;
    m_job = std::make_unique<QuorvaneApp::ScanJob>(request);
    m_relay = std::make_unique<Relay>(this);
    m_job->setListener(m_relay.get());
    m_job->setProgressInterval(m_progressMs);
    // One worker (and connection) for the runs of one catalogue.
    if (!m_worker || !(m_connection == connection)) {
        m_worker = std::make_unique<QuorvaneApp::CatalogueWorker>(connection);
        m_connection = connection;
    }
    QuorvaneApp::ScanJob* job = m_job.get();
    m_worker->post(
        QString(), [job](QuorvaneApp::JobContext& context) { return job->run(context.main()); },
        this,
        [this](const QuorvaneApp::JobResult<ScanOutcome>& done) {
            onFinished(done.failed() ? noCatalogue(done.error) : done.value);
        });
    return true;
}

void ScanRunner::stop() {
    if (m_job)
        m_job->stop();
    // A run waiting for the answer to a question takes No and goes on to its end.
    if (m_relay)
        m_relay->stop();
}

void ScanRunner::answerChanges(bool apply) {
    if (m_relay)
        m_relay->answer(apply);
}

void ScanRunner::pause() {
    if (m_job)
        m_job->pause();
}

void ScanRunner::resume() {
    if (m_job)
        m_job->resume();
}

void ScanRunner::onFinished(const ScanOutcome& outcome) {
    m_job.reset();
    m_relay.reset();
    emit finished(outcome);
}

} // namespace QuorvaneGui
