// export ID [--format csv|json]: the files of a medium.

#include "ArgParser.h"
#include "CliErrors.h"
#include "Commands.h"
#include "FileExport.h"
#include "MediaEdit.h"
#include "Output.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace QuorvaneCli {

using namespace QuorvaneSDK;
using namespace QuorvaneApp;

namespace {

const char* const kHelp =
    "Usage: quorvane-cli export ID [--format csv|json] [--json]\n"
    "\n"
    "Writes every file of medium ID (folder rows left out) to stdout, by\n"
    "folder and name: CSV with a header line (the default) or a JSON array.\n";

} // namespace

// Options are checked before the session opens; the whole file list is read into memory, then
// printed in one go.
int runExport(const QStringList& args) {
    const ParsedArgs a =
        parseArgs(args, {{QStringLiteral("format"), true}, {QStringLiteral("json")}});
    if (a.has(QStringLiteral("help")))
        return printHelp(kHelp);
    if (a.positionals.size() != 1)
        throw UsageError(QStringLiteral("export needs one medium ID (try --help)"));
    // The format is lowered, so "CSV" is accepted; an unknown one such as "xml" raises UsageError.
    QString format = a.value(QStringLiteral("format"), QStringLiteral("csv")).toLower();
    // --json overrides any --format value.
    if (a.has(QStringLiteral("json")))
        format = QStringLiteral("json");
    if (format != QLatin1String("csv") && format != QLatin1String("json"))
        throw UsageError(QStringLiteral("unknown export format \"%1\" (csv or json)").arg(format));
    const qint32 id = parseId(a.positionals.first(), QStringLiteral("ID"));
    CliSession session;
    // requireMedia resolves the ID before any file is read.
    const Media media = requireMedia(session, id);
    const QList<FileQuorvane> files = mediaFiles(session.main(), media);
    if (format == QLatin1String("json"))
        printJson(QJsonDocument(filesJson(files)));
    else
        printOut(filesCsv(files));
    return ExitOk;
}

} // namespace QuorvaneCli
