#pragma once
// The scan job's side of a run (internal): answers the engine's question
// from the request, collects warnings and problems, hands progress to the
// job's listener at most every interval, counts the failures of the run's
// database (its failure watch) and ends the run at the first fault of the
// catalogue's storage, or when the job's stop flag is set.

#include "ScanJob.h"

#include "ScanHost.h"

#include "engine/StatementResult.h"

#include <QElapsedTimer>

namespace QuorvaneCataloguing {
class ScanEngine;
}
namespace QuorvaneSDK {
class Database;
}

namespace QuorvaneApp {

class ScanJobHost : public QuorvaneCataloguing::ScanHost {
public:
    // Watches the failures of db (the run's) while it lives.
    ScanJobHost(QuorvaneSDK::Database& db, bool cleanOnUpdate, const std::atomic<bool>& stop,
                PauseGate& gate, ScanJob::Listener* listener, int progressMs);
    // A dry run: a change report is refused without asking the listener.
    void setDryRun(bool dryRun) { m_dryRun = dryRun; }
    ~ScanJobHost() override;

    void attach(QuorvaneCataloguing::ScanEngine* engine) { m_engine = engine; }

    bool askYesNo(const QString& text) override;
    bool confirmChanges(const QuorvaneCataloguing::ChangeReport& report) override;
    void showPopUp(const QString& text, int secs, QuorvaneSDK::MessageType kind) override;
    void reportProblem(const QString& text) override;
    void progress(const QuorvaneCataloguing::ScanProgress& progress) override;
    // Tells the listener the last progress when the interval held it back.
    void flushProgress();

    const ScanProgressInfo& lastProgress() const { return m_last; }
    const QStringList& warnings() const { return m_warnings; }
    int problemCount() const { return m_problems; }
    int errorCount() const { return m_errors; }
    // "the catalogue's disk is full (database or disk is full)", or empty.
    QString fault() const;

private:
    void onFailure(const QuorvaneSDK::StatementResult& failure);
    void tell(const QString& text);

    bool m_clean;
    bool m_dryRun = false;
    const std::atomic<bool>& m_stop;
    PauseGate& m_gate;
    ScanJob::Listener* m_listener;
    int m_progressMs;
    QuorvaneCataloguing::ScanEngine* m_engine = nullptr;
    QuorvaneSDK::Database& m_db;
    QElapsedTimer m_sinceProgress;
    ScanProgressInfo m_last;
    bool m_heldBack = false; // m_last was not told
    QStringList m_warnings;
    QStringList m_seen;
    int m_problems = 0;
    int m_errors = 0;
    QuorvaneSDK::StorageFault m_fault = QuorvaneSDK::StorageFault::None;
    QString m_faultReason;
};

} // namespace QuorvaneApp
