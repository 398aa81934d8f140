/*
 * Opens the catalogue for one command and turns a failed open into the one line the terminal gets.
 * The constructor starts the SDK and opens the session, applying upgrades unless told not to. It
 * prints the step warnings whether or not the open worked, then throws WorkError built by
 * failureText. failureText picks its wording by the stage that failed.
 */
#include "CliSession.h"

#include "CliErrors.h"
#include "Output.h"

#include "ProgramStart.h"

namespace QuorvaneCli {

using namespace QuorvaneSDK;
using QuorvaneApp::Failure;
using QuorvaneApp::Stage;

namespace {

QString withReason(const QString& what, const QString& reason) {
    return reason.isEmpty() ? what : what + QStringLiteral(": ") + reason;
}

} // namespace

void printWarnings(const QStringList& warnings) {
    for (const QString& line : warnings)
        printMessage(line);
}

QString failureText(const Failure& f) {
    switch (f.stage) {
    case Stage::Upgrade:
        // The script name is a prefix only when there is one. For example, script "x.sql" with
        // reason "locked" gives "cannot bring the catalogue up to date: x.sql: locked".
        return QStringLiteral("cannot bring the catalogue up to date: %1%2")
            .arg(f.script.isEmpty() ? QString() : f.script + QStringLiteral(": "), f.reason);
    case Stage::Test:
        return withReason(QStringLiteral("cannot use the catalogue (%1)").arg(f.catalogue),
                          f.reason);
    case Stage::Connect:
    case Stage::Create:
        return withReason(QStringLiteral("cannot open the catalogue (%1)").arg(f.catalogue),
                          f.reason);
    // Any other stage falls back to the Failure's own message.
    default:
        return f.message();
    }
}

CliSession::CliSession(bool applyUpgrades) {
    QuorvaneApp::startSdk();
    QuorvaneApp::SessionOptions options;
    options.upgrade = applyUpgrades;
    const bool opened = open(options);
    // Warnings are printed before the throw, so they reach stderr even when the open fails.
    printWarnings(failure().warnings);
    if (!opened)
        throw WorkError(failureText(failure()));
}

} // namespace QuorvaneCli
