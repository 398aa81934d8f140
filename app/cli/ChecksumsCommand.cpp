// checksums MEDIUM [--json]: reads the content checksums of a connected
// medium's files that have none yet.

#include "ArgParser.h"
#include "ChecksumRun.h"
#include "CliErrors.h"
#include "Commands.h"
#include "MediumArgument.h"
#include "Output.h"

#include <QJsonDocument>

namespace QuorvaneCli {

using namespace QuorvaneApp;

namespace {

// B is taken as a folder whenever it contains "/", so a medium whose label holds a slash is always
// read as a folder path when given as B.
const char* const kHelp =
    "Usage: quorvane-cli checksums MEDIUM [--json]\n"
    "\n"
    "Reads the content checksum (XXH3-128) of every file of MEDIUM (its ID or\n"
    "label) that has none yet; the medium must be connected. A run that was\n"
    "stopped (Ctrl-C) goes on where it stopped when started again. Files that\n"
    "changed since they were catalogued, went away or cannot be read are told\n"
    "on stderr and passed over: update the medium, then run this again.\n"
    "On a terminal a progress line shows the bytes read, the rate and the time\n"
    "left; at the end a summary on stdout (--json: one JSON document).\n"
    "\n"
    "Exit status 3 when the medium is not connected, 2 when the run failed or\n"
    "was stopped, or files were passed over.\n";

} // namespace

// The summary is printed before the Stopped and passed-over checks, so a partial run still reports
// what it read and then exits 2. NotConnected (exit 3) and Failed (exit 2) throw before any
// summary is printed.
int runChecksums(const QStringList& args) {
    const ParsedArgs a = parseArgs(args, {{QStringLiteral("json")}});
    if (a.has(QStringLiteral("help")))
        return printHelp(kHelp);
    if (a.positionals.size() != 1)
        throw UsageError(QStringLiteral("checksums needs one MEDIUM (try --help)"));
    // Opened with pending upgrades applied, which is the default. The constructor throws WorkError
    // when the catalogue cannot be used.
    CliSession session;
    // Resolves MEDIUM given as either an ID or a label.
    const qint32 id = mediumByArgument(session, a.positionals.first());
    using Result = ChecksumOutcome::Result;
    const ChecksumOutcome o = runChecksumJob(session, id);
    if (o.result == Result::NotConnected)
        throw NoAnswer(o.message);
    if (o.result == Result::Failed)
        throw WorkError(o.message);
    if (a.has(QStringLiteral("json")))
        printJson(QJsonDocument(checksumJson(o)));
    else
        printOut(QStringLiteral("%1 files read (%2) in %3 s; %4 of %5 files of the medium have "
                                "a checksum")
                     .arg(o.filesRead)
                     .arg(bytesText(o.bytesRead))
                     .arg(o.seconds, 0, 'f', 1)
                     .arg(o.counts.withChecksum)
                     .arg(o.counts.files));
    if (o.result == Result::Stopped)
        throw WorkError(QStringLiteral("stopped; the checksums read so far are kept, and the "
                                       "same command goes on from there"));
    // Files passed over make the exit status 2 even for a run that finished.
    if (o.passedOver > 0)
        throw WorkError(QStringLiteral("%1 file(s) passed over (see above)").arg(o.passedOver));
    return ExitOk;
}

} // namespace QuorvaneCli
