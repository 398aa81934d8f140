#include "ProgramStart.h"

#include "WorkFolderCleanUp.h"

#include "foundation/Misc.h"
#include "foundation/OleDate.h"
#include "foundation/Startup.h"

namespace QuorvaneApp {

using namespace QuorvaneSDK;

void startSdk() {
    ensureSdkStarted();
}

bool isSetupOnly(const QStringList& arguments) {
    return arguments.join(QLatin1Char(' ')).trimmed().toLower().contains(QLatin1String("-setup"));
}

ProgramStart::ProgramStart(const QString& programVersion) : m_version(programVersion) {
}

ProgramStart::~ProgramStart() {
    if (m_settings)
        finish();
}

bool ProgramStart::start() {
    m_failure = Failure{};
    m_cleanedJunk = false;
    startSdk();
    m_guard = std::make_unique<InstanceGuard>();
    if (!m_guard->acquired()) {
        // A lock that cannot be taken is no proof of another instance.
        m_failure.stage = m_guard->error().isEmpty() ? Stage::Instance : Stage::Lock;
        m_failure.holderPid = m_guard->holderPid();
        m_failure.reason = m_guard->error();
        m_guard.reset();
        return false;
    }
    // The settings first: they hand the program's version to the error
    // reports, which a catalogue failing to open may show.
    m_settings = std::make_unique<AppSettings>(m_version);
    m_session = std::make_unique<CatalogueSession>();
    if (!m_session->open()) {
        m_failure = m_session->failure();
        m_session.reset();
        m_settings.reset(); // nothing to write back from a start that failed
        m_guard.reset();
        return false;
    }
    m_cleanedJunk = applyJunkCleanUp(m_settings->values(), Date::now(),
                                     [this] { Misc().clean_EmptyFiles(m_session->db()); });
    cleanWorkFolders();
    return true;
}

bool ProgramStart::finish() {
    bool saved = true;
    if (m_settings)
        saved = m_settings->save();
    m_settings.reset();
    m_session.reset();
    m_guard.reset();
    return saved;
}

} // namespace QuorvaneApp
