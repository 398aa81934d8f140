// duplicates [--media A,B] [--min-size N] [--json]: files held more than
// once across the catalogued media.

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

const char* const kHelp =
    "Usage: quorvane-cli duplicates [--media A,B,...] [--min-size N] [--json]\n"
    "\n"
    "Lists the files held more than once across the catalogued media (or the\n"
    "media named by ID or label), in groups, the most space held twice first.\n"
    "Each group says how sure it is:\n"
    "  same content              equal content checksums (see 'checksums')\n"
    "  same name, size and date  where a copy has no checksum\n"
    "  same name and size        the same, with other modification times\n"
    "Files whose checksums both exist and differ are never copies. Empty files\n"
    "and folders are left out, and so are files smaller than N bytes (10k,\n"
    "5M, 2G). Each copy is listed with its medium, folder and whether the\n"
    "medium is connected.\n";

// --media may be given several times, each with a comma-separated list; empty pieces are skipped,
// so "--media ," resolves nothing and is refused. With no --media the list stays empty.
QList<qint32> mediaOf(CliSession& session, const ParsedArgs& a) {
    QList<qint32> media;
    for (const QString& list : a.lists.value(QStringLiteral("media")))
        for (const QString& one : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
            media.append(mediumByArgument(session, one));
    if (a.has(QStringLiteral("media")) && media.isEmpty())
        throw UsageError(QStringLiteral("--media needs at least one medium"));
    return media;
}

// Each copy's JSON gets the state of its medium under "Medium"; the group itself carries its
// confidence, its size and the bytes its extra copies hold.
QJsonObject groupJson(const DuplicateGroup& g, const MediaStates& media) {
    QJsonArray copies;
    for (const CopyRow& c : g.Copies) {
        QJsonObject o = copyJson(c);
        o.insert(QStringLiteral("Medium"), media.json(c.IDMedia));
        copies.append(o);
    }
    return QJsonObject{{QStringLiteral("Confidence"), confidenceText(g.Confidence)},
                       {QStringLiteral("Size"), g.Size},
                       {QStringLiteral("WastedBytes"), g.wasted()},
                       {QStringLiteral("Copies"), copies}};
}

} // namespace

int runDuplicates(const QStringList& args) {
    // "media" and "min-size" take a value; "json" is a flag.
    const ParsedArgs a = parseArgs(args, {{QStringLiteral("media"), true},
                                          {QStringLiteral("min-size"), true},
                                          {QStringLiteral("json")}});
    if (a.has(QStringLiteral("help")))
        return printHelp(kHelp);
    // Arguments are validated before the session opens, so usage mistakes never touch the
    // catalogue.
    if (!a.positionals.isEmpty())
        throw UsageError(QStringLiteral("duplicates takes no argument but its options (try "
                                        "--help)"));
    DuplicateFilter filter;
    // The minimum is raised to at least 1, so "--min-size 0" behaves as 1.
    if (a.has(QStringLiteral("min-size")))
        filter.MinSize = std::max<qint64>(
            1, parseSize(a.value(QStringLiteral("min-size")), QStringLiteral("--min-size")));
    CliSession session;
    filter.Media = mediaOf(session, a);
    const std::optional<QList<DuplicateGroup>> groups =
        DuplicateStore(session.db()).duplicates(filter);
    // An empty optional means the query failed; an empty list is a valid result and prints "0
    // groups".
    if (!groups)
        throw WorkError(session.withReason(QStringLiteral("the duplicates cannot be read")));
    // The media states are built once and shared by every group and copy.
    const MediaStates media(session);
    // The total is summed once, and both the JSON and the text output report it.
    qint64 wasted = 0;
    for (const DuplicateGroup& g : *groups)
        wasted += g.wasted();
    if (a.has(QStringLiteral("json"))) {
        QJsonArray list;
        for (const DuplicateGroup& g : *groups)
            list.append(groupJson(g, media));
        printJson(QJsonDocument(QJsonObject{{QStringLiteral("Groups"), list},
                                            {QStringLiteral("WastedBytes"), wasted}}));
        return ExitOk;
    }
    for (const DuplicateGroup& g : *groups) {
        // The group's line shows the first copy's name, the number of copies and the file size,
        // followed by one indented line for each copy.
        printOut(QStringLiteral("%1: %2 copies of %3 (%4)")
                     .arg(confidenceText(g.Confidence))
                     .arg(g.Copies.size())
                     .arg(g.Copies.first().FileName, bytesText(double(g.Size))));
        for (const CopyRow& c : g.Copies)
            printOut(QStringLiteral("  %1  %2%3")
                         .arg(media.describe(c.IDMedia), c.FolderName, c.FileName));
    }
    printOut(QStringLiteral("%1 groups; the copies beyond the first hold %2")
                 .arg(groups->size())
                 .arg(bytesText(double(wasted))));
    return ExitOk;
}

} // namespace QuorvaneCli
