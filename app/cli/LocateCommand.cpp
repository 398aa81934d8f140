// locate FILE_ID [--contained] [--json]: where a catalogued file is now.

#include "ArgParser.h"
#include "CliErrors.h"
#include "Commands.h"
#include "Locating.h"
#include "Output.h"

#include <QJsonDocument>

namespace QuorvaneCli {

namespace {

const char* const kHelp =
    "Usage: quorvane-cli locate FILE_ID [--contained] [--json]\n"
    "\n"
    "Prints where a catalogued file is now. Its medium is recognised wherever\n"
    "it is mounted, by the identity of its file system recorded when it was\n"
    "catalogued; a medium catalogued without one is looked for where it was\n"
    "scanned (stderr says so). With --contained FILE_ID is an entry of an\n"
    "archive, and the archive's path is printed. Nothing is written anywhere.\n"
    "\n"
    "Exit status 3 when the medium is not connected or the file is not there\n"
    "any more; stderr says which medium to connect.\n"
    "A file whose size or modification time differ from the catalogue's is\n"
    "still printed, with \"the file changed since it was catalogued\" on stderr.\n";

} // namespace

// JSON is printed before requireFound, so a target that is not found still gets its JSON on stdout
// before the command ends with an error; the plain path is printed only when the file was found.
int runLocate(const QStringList& args) {
    const ParsedArgs a = parseArgs(args, {{QStringLiteral("contained")}, {QStringLiteral("json")}});
    if (a.has(QStringLiteral("help")))
        return printHelp(kHelp);
    if (a.positionals.size() != 1)
        throw UsageError(QStringLiteral("locate needs one FILE_ID (try --help)"));
    const qint32 id = parseId(a.positionals.first(), QStringLiteral("FILE_ID"));
    CliSession session;
    // With --contained the id is an archive entry, and the location is that of its archive.
    const LocatedTarget target = locateTarget(session, id, a.has(QStringLiteral("contained")));
    if (a.has(QStringLiteral("json")))
        printJson(QJsonDocument(locationJson(target)));
    requireFound(target);
    if (!a.has(QStringLiteral("json")))
        printOut(target.location.path);
    return ExitOk;
}

} // namespace QuorvaneCli
