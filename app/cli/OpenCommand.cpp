// open FILE_ID [--contained]: a catalogued file opened with the desktop's
// application, an archive entry after extracting it.

#include "ArgParser.h"
#include "CliErrors.h"
#include "Commands.h"
#include "Locating.h"
#include "Output.h"

#include "FileOpening.h"

namespace QuorvaneCli {

using namespace QuorvaneApp;

namespace {

// Printed by runOpen when --help is given. The --contained switch it describes is the only option
// runOpen passes to parseArgs.
const char* const kHelp =
    "Usage: quorvane-cli open FILE_ID [--contained]\n"
    "\n"
    "Opens a catalogued file with the desktop's default application (xdg-open,\n"
    "else gio open) when its medium is connected, wherever it is mounted, and\n"
    "prints the path opened. With --contained FILE_ID is an entry of an\n"
    "archive: it is extracted into a folder of its own below the program's\n"
    "Temp folder and opened from there. Nothing is written to the medium.\n"
    "\n"
    "Exit status 3 when the medium is not connected or the file is not there\n"
    "any more. A file that changed since it was catalogued is still opened,\n"
    "with a warning on stderr.\n";

} // namespace

// locateTarget finds where the file is now on its medium, or, with --contained, the archive
// holding the entry. requireFound throws when the target is not found, which the help ties to exit
// status 3.
int runOpen(const QStringList& args) {
    const ParsedArgs a = parseArgs(args, {{QStringLiteral("contained")}});
    if (a.has(QStringLiteral("help")))
        return printHelp(kHelp);
    if (a.positionals.size() != 1)
        throw UsageError(QStringLiteral("open needs one FILE_ID (try --help)"));
    const qint32 id = parseId(a.positionals.first(), QStringLiteral("FILE_ID"));
    CliSession session;
    const LocatedTarget target = locateTarget(session, id, a.has(QStringLiteral("contained")));
    requireFound(target);
    // One error string serves both the extraction and the opening; each failure throws WorkError
    // with the message of the call that failed.
    QString path = target.location.path, error;
    if (target.contained) {
        // The archive's path is replaced by the extracted copy. An empty result means the
        // extraction failed.
        path = extractForOpening(path, target.entry, &error);
        if (path.isEmpty())
            throw WorkError(error);
    }
    if (!openWithDesktop(path, &error))
        throw WorkError(error);
    // The path printed is the one handed to the desktop, so for an archive entry it is the
    // extracted copy.
    printOut(path);
    return ExitOk;
}

} // namespace QuorvaneCli
