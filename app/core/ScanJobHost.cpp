#include "ScanJobHost.h"

#include "ScanEngine.h"

namespace QuorvaneApp {

using namespace QuorvaneSDK;

namespace {
// Distinct error texts told to the listener; a lost server would otherwise
// repeat its one for every file.
constexpr int kShownErrors = 5;
} // namespace

ScanJobHost::ScanJobHost(Database& db, bool cleanOnUpdate, const std::atomic<bool>& stop,
                         PauseGate& gate, ScanJob::Listener* listener, int progressMs)
    : m_clean(cleanOnUpdate), m_stop(stop), m_gate(gate), m_listener(listener),
      m_progressMs(progressMs), m_db(db) {
    setFailureWatch(m_db, [this](const StatementResult& failure) { onFailure(failure); });
}

ScanJobHost::~ScanJobHost() {
    setFailureWatch(m_db, {});
}

bool ScanJobHost::askYesNo(const QString&) {
    return m_clean;
}

bool ScanJobHost::confirmChanges(const QuorvaneCataloguing::ChangeReport& report) {
    if (m_dryRun)
        return false;
    return !m_listener || m_listener->confirmChanges(report);
}

void ScanJobHost::showPopUp(const QString& text, int, MessageType kind) {
    // Warnings are the engine's reasons for ending a run without a medium;
    // errors are entries it passed over (a damaged archive).
    if (kind == MessageType::Warning)
        m_warnings.append(text.simplified());
    else
        reportProblem(text);
}

// Once the catalogue has stopped taking writes, what fails next (an
// analysis of the file in hand, an archive's entries) fails for that one
// reason, which the outcome tells: nothing more is counted or told.
void ScanJobHost::reportProblem(const QString& text) {
    if (m_fault != StorageFault::None)
        return;
    ++m_problems;
    tell(text.simplified());
}

void ScanJobHost::tell(const QString& text) {
    if (m_listener)
        m_listener->problem(text);
}

void ScanJobHost::progress(const QuorvaneCataloguing::ScanProgress& p) {
    // Every entry passes here: a paused run waits for its answer here.
    m_gate.passThrough(m_stop);
    if (m_stop.load(std::memory_order_relaxed) && m_engine) {
        m_engine->set_AddingProcess(false);
        m_engine->set_ScanningInProcess(false);
    }
    m_last.files = p.files;
    m_last.folders = p.folders;
    m_last.bytes = p.bytes;
    m_last.archivedFiles = p.archivedFiles;
    m_last.currentFile = p.LabelProgress;
    m_last.currentArchivedFile = p.LabelArchivedProgress;
    m_last.elapsedMs = p.elapsedMs;
    if (!m_listener)
        return;
    if (m_sinceProgress.isValid() && m_sinceProgress.elapsed() < m_progressMs) {
        m_heldBack = true;
        return;
    }
    m_sinceProgress.start();
    m_heldBack = false;
    m_listener->progress(m_last);
}

void ScanJobHost::flushProgress() {
    if (!m_listener || !m_heldBack)
        return;
    m_heldBack = false;
    m_listener->progress(m_last);
}

// The first error after which the catalogue takes no more writes (a lost
// server, a full disk, a lock held past the wait) stops the run; it is
// told once, in the outcome, and what follows from it is not told.
void ScanJobHost::onFailure(const StatementResult& failure) {
    ++m_errors;
    if (m_fault != StorageFault::None)
        return;
    const QString text = failure.reason();
    m_fault = failure.fault;
    if (m_fault != StorageFault::None) {
        m_faultReason = text;
        if (m_engine)
            m_engine->set_AddingProcess(false);
        return;
    }
    if (!m_seen.contains(text) && m_seen.size() < kShownErrors) {
        m_seen.append(text);
        tell(QStringLiteral("catalogue error: ") + text);
    }
}

QString ScanJobHost::fault() const {
    if (m_fault == StorageFault::None)
        return QString();
    QString reason = m_faultReason;
    if (reason.endsWith(QLatin1String(" ()")))
        reason.chop(3); // the client library's empty SQLSTATE
    return reason.isEmpty()
               ? storageFaultText(m_fault)
               : storageFaultText(m_fault) + QStringLiteral(" (") + reason + QLatin1Char(')');
}

} // namespace QuorvaneApp
