// unique MEDIUM [--json]: the files of a medium that no other medium holds.

#include "ArgParser.h"
#include "ChecksumRun.h"
#include "CliErrors.h"
#include "Commands.h"
#include "CopyOutput.h"
#include "MediumArgument.h"
#include "Output.h"

#include "catalogue/DuplicateStore.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace QuorvaneCli {

using namespace QuorvaneSDK;

namespace {

// The exit-status lines describe the return at the end of runUnique: ExitNo when at least one file
// is held by no other medium, ExitOk when none is.
const char* const kHelp =
    "Usage: quorvane-cli unique MEDIUM [--json]\n"
    "\n"
    "Lists the files of MEDIUM (its ID or label) that no other catalogued\n"
    "medium holds: the answer to \"is everything on it kept somewhere else?\".\n"
    "A file is held elsewhere when another medium has a file of the same\n"
    "content checksum, or, where one of the two has no checksum, of the same\n"
    "name, size and modification time. Empty files and folders are left out.\n"
    "\n"
    "Exit status 3 when some files are on no other medium, 0 when none is.\n";

} // namespace

int runUnique(const QStringList& args) {
    // --help is answered before the MEDIUM count is checked, so "unique --help" works without
    // naming a medium.
    const ParsedArgs a = parseArgs(args, {{QStringLiteral("json")}});
    if (a.has(QStringLiteral("help")))
        return printHelp(kHelp);
    if (a.positionals.size() != 1)
        throw UsageError(QStringLiteral("unique needs one MEDIUM (try --help)"));
    CliSession session;
    const qint32 id = mediumByArgument(session, a.positionals.first());
    // An empty optional means the files could not be read; withReason adds the database's newest
    // failure to the message when there is one.
    const std::optional<UniqueFiles> u = DuplicateStore(session.db()).unique(id);
    // Without a result there is nothing to print, so the command fails here before any output.
    if (!u)
        throw WorkError(
            session.withReason(QStringLiteral("the files of the medium cannot be read")));
    // MediaStates is built only after the read succeeded; it supplies the medium's JSON object and
    // its label for both output forms.
    const MediaStates media(session);
    if (a.has(QStringLiteral("json"))) {
        QJsonArray files;
        for (const CopyRow& f : u->Unique)
            files.append(copyJson(f));
        // Files and Bytes count what was considered, so a script can compare them with UniqueFiles
        // and UniqueBytes without reading the list.
        printJson(QJsonDocument(QJsonObject{{QStringLiteral("Medium"), media.json(id)},
                                            {QStringLiteral("Files"), u->FilesConsidered},
                                            {QStringLiteral("Bytes"), u->BytesConsidered},
                                            {QStringLiteral("UniqueFiles"), u->Unique.size()},
                                            {QStringLiteral("UniqueBytes"), u->uniqueBytes()},
                                            {QStringLiteral("Unique"), files}}));
    } else {
        // Text mode prints one path per unique file, then a summary such as "2 of the 40 files of
        // Backup (1 MB of 3 GB) are on no other medium".
        for (const CopyRow& f : u->Unique)
            printOut(f.FolderName + f.FileName);
        printOut(QStringLiteral("%1 of the %2 files of %3 (%4 of %5) are on no other medium")
                     .arg(u->Unique.size())
                     .arg(u->FilesConsidered)
                     .arg(media.label(id), bytesText(double(u->uniqueBytes())),
                          bytesText(double(u->BytesConsidered))));
    }
    // The exit status alone answers the question, so a script need not parse the output.
    return u->Unique.isEmpty() ? ExitOk : ExitNo;
}

} // namespace QuorvaneCli
