#pragma once
// Runs one scan job on a catalogue worker of its own (a thread with its own
// Database and Main, made there from the connection settings of the
// program's catalogue), so the user-interface thread stays free for the
// window and for browsing. Progress, problems and the outcome arrive as
// queued signals on the thread that owns the runner. stop() is honoured at
// the run's next entry; what was written stays.

#include "ScanMetaTypes.h"

#include <QObject>
#include <memory>

namespace QuorvaneApp {
class CatalogueWorker;
}

namespace QuorvaneGui {

class ScanRunner : public QObject {
    Q_OBJECT
public:
    explicit ScanRunner(QObject* parent = nullptr);
    // Stops a run still going and waits for its end (its outcome is dropped).
    ~ScanRunner() override;

    // Starts the run; false when one is still going.
    bool start(const QuorvaneApp::ScanRequest& request,
               const QuorvaneSDK::ConnectionParameters& connection);
    void stop();
    // The run waits at its next entry until resume() (or stop()).
    void pause();
    void resume();
    bool isRunning() const { return m_job != nullptr; }
    // Progress reports at most every `ms` (default 100).
    void setProgressInterval(int ms) { m_progressMs = ms; }
    // The answer to changesFound: true applies the changes. A stop answers no.
    void answerChanges(bool apply);

signals:
    void progress(const QuorvaneApp::ScanProgressInfo& info);
    void problem(const QString& text);
    void finished(const QuorvaneApp::ScanOutcome& outcome);
    // An update found these changes and waits for answerChanges().
    void changesFound(const QuorvaneCataloguing::ChangeReport& report);

private:
    class Relay;
    void onFinished(const QuorvaneApp::ScanOutcome& outcome);

    // The worker ends (and waits for its job) before the job and the relay go.
    std::unique_ptr<QuorvaneApp::ScanJob> m_job;
    std::unique_ptr<Relay> m_relay;
    std::unique_ptr<QuorvaneApp::CatalogueWorker> m_worker;
    QuorvaneSDK::ConnectionParameters m_connection;
    int m_progressMs = 100;
};

} // namespace QuorvaneGui
