// stats ID | stats --all: kinds of file, largest files and folders of a
// medium; for the catalogue also the totals by medium and group and its growth.

#include "ArgParser.h"
#include "CliErrors.h"
#include "CliSession.h"
#include "Commands.h"
#include "Output.h"
#include "StatisticsData.h"

#include <QJsonDocument>

namespace QuorvaneCli {

using namespace QuorvaneSDK;
using namespace QuorvaneApp;

namespace {

// Prints statistics for one medium or for the whole catalogue. runStats requires exactly one of a
// medium ID or --all, reads --top, and calls showMedium or showCatalogue. These load the data,
// turn a CatalogueError into a WorkError carrying the session's reason, and print either JSON or
// tables through Printer. Printer keeps the Main reference only to format sizes.
const char* const kHelp =
    "Usage: quorvane-cli stats ID [--top N] [--json]\n"
    "       quorvane-cli stats --all [--top N] [--json]\n"
    "\n"
    "What a medium (ID) or the whole catalogue (--all) holds: files and bytes by\n"
    "kind of file (images, audio, video, documents, archives, programs, other, by\n"
    "extension), the largest files and folders (a folder with everything below\n"
    "it; N of each, 20 by default). With --all also the totals by medium and by\n"
    "group, and the growth: the catalogue's totals by the date of its media (the\n"
    "newest file of each medium). Sizes in bytes with --json.\n";

class Printer {
public:
    explicit Printer(Main& main) : m_main(main) {}

    // Sizes go through the catalogue's FormatSize, the same formatting other commands use.
    QString size(qint64 bytes) const { return m_main.FormatSize(double(bytes)).Formatted; }

    void kinds(const QList<KindFigures>& kinds) const {
        QList<QStringList> rows;
        for (const KindFigures& k : kinds)
            rows.append({fileKindTitle(k.Kind), QString::number(k.Files), size(k.Bytes)});
        printTable({QStringLiteral("Kind"), QStringLiteral("Files"), QStringLiteral("Size")}, rows);
    }

    // all adds a Medium column between size and path, used for the whole-catalogue lists.
    void largest(const QString& title, const QList<SizedEntry>& entries, bool all) const {
        printOut(QStringLiteral("\n") + title);
        QList<QStringList> rows;
        for (const SizedEntry& e : entries) {
            QStringList row{size(e.Bytes)};
            if (all)
                row << QString::number(e.IDMedia);
            row << e.FolderName + e.Name;
            rows.append(row);
        }
        QStringList header{QStringLiteral("Size")};
        if (all)
            header << QStringLiteral("Medium");
        // The last heading comes from the first entry: a nonzero IDFile means a file list, zero a
        // folder list, and an empty list is headed File.
        header << (entries.isEmpty() || entries.first().IDFile ? QStringLiteral("File")
                                                               : QStringLiteral("Folder"));
        printTable(header, rows);
    }

private:
    Main& m_main;
};

int showMedium(CliSession& session, qint32 id, int top, bool json) {
    MediumStatisticsData d;
    try {
        // The session's failure state is cleared first, so the reason attached on failure belongs
        // to this load.
        session.forgetFailure();
        d = loadMediumStatistics(session.main(), id, false, top);
    } catch (const CatalogueError&) {
        throw WorkError(session.withReason(QStringLiteral("cannot read the statistics")));
    }
    // Checked after loading: an id of 0 in the loaded medium means no medium has the requested ID.
    if (d.Medium.id == 0)
        throw WorkError(QStringLiteral("no medium with ID %1").arg(id));
    if (json) {
        printJson(QJsonDocument(statisticsJson(d)));
        return ExitOk;
    }
    const Printer p(session.main());
    printOut(QStringLiteral("Medium %1 \"%2\": %3 files in %4 folders, %5")
                 .arg(id)
                 .arg(d.Medium.Label)
                 .arg(d.Totals.Files)
                 .arg(d.Totals.Folders)
                 .arg(p.size(d.Totals.Bytes)) +
             QLatin1Char('\n'));
    p.kinds(d.Kinds);
    p.largest(QStringLiteral("Largest files"), d.LargestFiles, false);
    p.largest(QStringLiteral("Largest folders"), d.LargestFolders, false);
    return ExitOk;
}

void printCatalogueTables(const Printer& p, const CatalogueStatisticsData& d) {
    QList<QStringList> rows;
    for (const MediumTotals& m : d.Media)
        rows.append({QString::number(m.IDMedia), m.Label, m.Group, QString::number(m.Files),
                     p.size(m.Bytes)});
    printOut(QStringLiteral("\nMedia"));
    printTable({QStringLiteral("ID"), QStringLiteral("Label"), QStringLiteral("Group"),
                QStringLiteral("Files"), QStringLiteral("Size")},
               rows);
    rows.clear();
    for (const GroupTotals& g : d.Groups)
        rows.append({g.Group.isEmpty() ? QStringLiteral("(none)") : g.Group,
                     QString::number(g.Media), QString::number(g.Files), p.size(g.Bytes)});
    printOut(QStringLiteral("\nGroups"));
    printTable({QStringLiteral("Group"), QStringLiteral("Media"), QStringLiteral("Files"),
                QStringLiteral("Size")},
               rows);
    rows.clear();
    for (const GrowthPoint& g : d.Growth)
        rows.append({g.Day.toString(Qt::ISODate), QString::number(g.Media),
                     QString::number(g.Files), p.size(g.Bytes)});
    printOut(QStringLiteral("\nGrowth"));
    printTable({QStringLiteral("Day"), QStringLiteral("Media"), QStringLiteral("Files"),
                QStringLiteral("Size")},
               rows);
}

int showCatalogue(CliSession& session, int top, bool json) {
    CatalogueStatisticsData d;
    try {
        // Cleared for the same reason as in showMedium, before the load whose failure it reports.
        session.forgetFailure();
        d = loadCatalogueStatistics(session.main(), top);
    } catch (const CatalogueError&) {
        throw WorkError(session.withReason(QStringLiteral("cannot read the statistics")));
    }
    if (json) {
        printJson(QJsonDocument(statisticsJson(d)));
        return ExitOk;
    }
    const Printer p(session.main());
    p.kinds(d.Kinds);
    printCatalogueTables(p, d);
    p.largest(QStringLiteral("Largest files"), d.LargestFiles, true);
    p.largest(QStringLiteral("Largest folders"), d.LargestFolders, true);
    return ExitOk;
}

} // namespace

int runStats(const QStringList& args) {
    const ParsedArgs a = parseArgs(
        args, {{QStringLiteral("json")}, {QStringLiteral("all")}, {QStringLiteral("top"), true}});
    if (a.has(QStringLiteral("help")))
        return printHelp(kHelp);
    const bool all = a.has(QStringLiteral("all"));
    // all == (one positional) rejects both a medium ID and --all together and neither of them, so
    // "stats 3 --all" and a bare "stats" both fail; more than one positional fails too.
    if (all == (a.positionals.size() == 1) || a.positionals.size() > 1)
        throw UsageError(QStringLiteral("stats takes one medium ID or --all (try --help)"));
    int top = kLargestListed;
    if (a.has(QStringLiteral("top")))
        top = parseId(a.value(QStringLiteral("top")), QStringLiteral("N"));
    // With --all the ID is 0 and not used.
    const qint32 id = all ? 0 : parseId(a.positionals.first(), QStringLiteral("ID"));
    CliSession session;
    const bool json = a.has(QStringLiteral("json"));
    return all ? showCatalogue(session, top, json) : showMedium(session, id, top, json);
}

} // namespace QuorvaneCli
