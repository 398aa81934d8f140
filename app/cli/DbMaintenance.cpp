// db upgrade, db compact, db purge-previews.

#include "CliErrors.h"
#include "CliSession.h"
#include "DbCommands.h"
#include "Output.h"

#include "catalogue/CatalogueMaintenance.h"
#include "engine/SchemaUpgrade.h"

namespace QuorvaneCli {

using namespace QuorvaneSDK;

// Runs the upgrade scripts, then prints each applied script name before checking for failure, so
// the scripts that succeeded ahead of a failing one are still listed.
int dbUpgrade(const ParsedArgs&) {
    CliSession session(false);
    const SchemaUpgrade::Outcome outcome = SchemaUpgrade(session.db()).run();
    printWarnings(QuorvaneApp::userScriptWarnings(outcome));
    for (const QString& s : outcome.applied)
        printOut(QStringLiteral("applied %1").arg(s));
    // On failure, WorkError names the failing script; simplified() collapses the error's line
    // breaks and runs of spaces so the reason fits on one line.
    if (!outcome.ok())
        throw WorkError(QStringLiteral("upgrade %1 failed: %2")
                            .arg(outcome.failedScript, outcome.error.simplified()));
    // "Up to date" is printed only after a successful run that applied nothing.
    if (outcome.applied.isEmpty())
        printMessage(QStringLiteral("the catalogue is up to date"));
    return ExitOk;
}

int dbCompact(const ParsedArgs&) {
    CliSession session(false);
    session.forgetFailure();
    // forgetFailure is called first so that withReason reports the reason recorded for this
    // compaction.
    if (!session.db().CompactRepairDatabase())
        throw WorkError(session.withReason(QStringLiteral("cannot compact the catalogue")));
    printMessage(QStringLiteral("compacted %1").arg(describeCatalogue(session.db())));
    return ExitOk;
}

int dbPurgePreviews(const ParsedArgs& a) {
    const bool text = a.has(QStringLiteral("text"));
    const bool images = a.has(QStringLiteral("images"));
    // Giving both flags or neither selects Any: --text alone gives Texts, --images alone gives
    // Images, and --text --images gives Any.
    const PreviewPurge what = text == images ? PreviewPurge::Any
                              : text         ? PreviewPurge::Texts
                                             : PreviewPurge::Images;
    CliSession session;
    session.forgetFailure();
    const std::optional<qint64> removed = CatalogueMaintenance(session.db()).purge_Previews(what);
    // An empty optional means failure; zero deleted previews is still a success and prints "0
    // previews deleted".
    if (!removed)
        throw WorkError(session.withReason(QStringLiteral("cannot delete the previews")));
    printOut(QStringLiteral("%1 previews deleted").arg(*removed));
    return ExitOk;
}

} // namespace QuorvaneCli
