#include "ScanRunner.h"

#include "engine/Database.h"

#include <QPointer>
#include <QThread>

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

private:
    ScanRunner* m_runner;
};

ScanRunner::ScanRunner(QObject* parent) : QObject(parent) {
    qRegisterMetaType<QuorvaneApp::ScanProgressInfo>();
    qRegisterMetaType<QuorvaneApp::ScanOutcome>();
}

ScanRunner::~ScanRunner() {
    stop();
    joinThread();
}

bool ScanRunner::start(const QuorvaneApp::ScanRequest& request,
                       const QuorvaneApp::ConnectionSettings& connection) {
    if (m_thread)
        return false;
    m_job = std::make_unique<QuorvaneApp::ScanJob>(request);
    m_relay = std::make_unique<Relay>(this);
    m_job->setListener(m_relay.get());
    m_job->setProgressInterval(m_progressMs);
    QuorvaneApp::ScanJob* job = m_job.get();
    m_thread = QThread::create([this, job, connection] {
        const ScanOutcome outcome = job->run(connection);
        QMetaObject::invokeMethod(
            this, [this, outcome] { onFinished(outcome); }, Qt::QueuedConnection);
    });
    m_thread->setObjectName(QStringLiteral("ScanJob"));
    m_thread->start();
    return true;
}

void ScanRunner::stop() {
    if (m_job)
        m_job->stop();
    // A run waiting for the answer to a question takes No and goes on to its end.
    if (m_thread)
        m_thread->requestInterruption();
}

void ScanRunner::pause() {
    if (m_job)
        m_job->pause();
}

void ScanRunner::resume() {
    if (m_job)
        m_job->resume();
}

void ScanRunner::joinThread() {
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void ScanRunner::onFinished(const ScanOutcome& outcome) {
    joinThread();
    m_job.reset();
    m_relay.reset();
    emit finished(outcome);
}

} // namespace QuorvaneGui
