#pragma once
// The program's start and exit without windows, in this order: the SDK's
// one-time start-up, the one-instance guard, the settings read once into
// memory with the program's version (error reports name it from then on),
// the catalogue (connection, schema upgrade, test), the periodic junk clean-up and the quiet
// clean-up of the work folder. finish() (or the destructor) writes the settings back.
//
//     QuorvaneApp::ProgramStart program(QStringLiteral("1.2.3"));
//     if (!program.start()) {
//         show(program.failure().message()); // Stage::Instance: already running
//         return 1;
//     }
//     program.session().main() ...; program.settings().values() ...
//     program.finish();

#include "AppSettings.h"
#include "CatalogueSession.h"
#include "Failure.h"
#include "InstanceGuard.h"

#include <QStringList>
#include <memory>

namespace QuorvaneApp {

// Runs the SDK's one-time start-up now (its message listener, the stored
// connection settings). The program calls it first; the SDK still runs it
// by itself for other users of the library.
void startSdk();

// True when the command line asks for the control panel only ("-setup"
// anywhere in the trimmed, lower-cased line).
bool isSetupOnly(const QStringList& arguments);

class ProgramStart {
public:
    // programVersion: "major.minor.revision", kept in the settings record.
    explicit ProgramStart(const QString& programVersion);
    ~ProgramStart(); // finish() when start() succeeded and finish() was not called
    ProgramStart(const ProgramStart&) = delete;
    ProgramStart& operator=(const ProgramStart&) = delete;

    // The whole sequence; false with failure() set when the program must end.
    bool start();
    const Failure& failure() const { return m_failure; }
    // Whether the last start() ran the junk clean-up.
    bool cleanedJunk() const { return m_cleanedJunk; }

    // After a successful start():
    CatalogueSession& session() { return *m_session; }
    AppSettings& settings() { return *m_settings; }

    // Writes the settings back to Quorvane.ini and releases the catalogue
    // and the instance lock. False when the settings could not be written.
    bool finish();

private:
    QString m_version;
    Failure m_failure;
    bool m_cleanedJunk = false;
    std::unique_ptr<InstanceGuard> m_guard;
    std::unique_ptr<CatalogueSession> m_session;
    std::unique_ptr<AppSettings> m_settings;
};

} // namespace QuorvaneApp
