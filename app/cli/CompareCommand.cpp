// compare A B [--json]: two media, or a medium and a folder on disk.

#include "ArgParser.h"
#include "CliErrors.h"
#include "Commands.h"
#include "CopyOutput.h"
#include "MediumArgument.h"
#include "Output.h"

#include "DiskFiles.h"
#include "MediumComparison.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace QuorvaneCli {

using namespace QuorvaneApp;
using namespace QuorvaneSDK;

namespace {

const char* const kHelp =
    "Usage: quorvane-cli compare A B [--json]\n"
    "\n"
    "Compares medium A (its ID or label) with medium B, or with a folder on\n"
    "disk when B holds a \"/\" (./backup, /mnt/disc). Paths are compared below\n"
    "each side's folder (the folder a medium was scanned from):\n"
    "  only in A, only in B\n"
    "  changed   the same path with another size, modification time or\n"
    "            content checksum\n"
    "  moved     the same checksum, or the same name, size and time where a\n"
    "            checksum is missing, at another path\n"
    "\n"
    "Exit status 0 when both hold the same, 3 when they differ.\n";

// Each entry is the file's catalogue row as copyJson gives it, plus its compared Path below its
// side's folder.
QJsonArray filesJson(const QList<ComparedFile>& files) {
    QJsonArray out;
    for (const ComparedFile& f : files) {
        QJsonObject o = copyJson(f.row);
        o.insert(QStringLiteral("Path"), f.path);
        out.append(o);
    }
    return out;
}

// A changed entry carries both sides' rows under A and B. A moved entry gives the A path as From,
// the B path as To, and each side's row. The top-level A and B objects describe the two sides.
void printJsonReport(const Comparison& c, const QJsonObject& a, const QJsonObject& b) {
    QJsonArray changed, moved;
    for (const ChangedFile& f : c.changed)
        changed.append(QJsonObject{{QStringLiteral("Path"), f.path},
                                   {QStringLiteral("What"), f.what},
                                   {QStringLiteral("A"), copyJson(f.a)},
                                   {QStringLiteral("B"), copyJson(f.b)}});
    for (const MovedFile& m : c.moved)
        moved.append(QJsonObject{{QStringLiteral("From"), m.from.path},
                                 {QStringLiteral("To"), m.to.path},
                                 {QStringLiteral("A"), copyJson(m.from.row)},
                                 {QStringLiteral("B"), copyJson(m.to.row)}});
    printJson(QJsonDocument(QJsonObject{{QStringLiteral("A"), a},
                                        {QStringLiteral("B"), b},
                                        {QStringLiteral("Same"), c.same},
                                        {QStringLiteral("OnlyInA"), filesJson(c.onlyInA)},
                                        {QStringLiteral("OnlyInB"), filesJson(c.onlyInB)},
                                        {QStringLiteral("Changed"), changed},
                                        {QStringLiteral("Moved"), moved}}));
}

// Lists every difference first and ends with one summary line. For example: "A = Disc (ID 3,
// connected), B = /mnt/disc: 120 the same, 2 only in A, 0 only in B, 1 changed, 0 moved".
void printTextReport(const Comparison& c, const QString& a, const QString& b) {
    for (const ComparedFile& f : c.onlyInA)
        printOut(QStringLiteral("only in A  ") + f.path);
    for (const ComparedFile& f : c.onlyInB)
        printOut(QStringLiteral("only in B  ") + f.path);
    for (const ChangedFile& f : c.changed)
        printOut(QStringLiteral("changed    %1 (%2)").arg(f.path, f.what));
    for (const MovedFile& m : c.moved)
        printOut(QStringLiteral("moved      %1 -> %2").arg(m.from.path, m.to.path));
    printOut(QStringLiteral("A = %1, B = %2: %3 the same, %4 only in A, %5 only in B, %6 changed, "
                            "%7 moved")
                 .arg(a, b)
                 .arg(c.same)
                 .arg(c.onlyInA.size())
                 .arg(c.onlyInB.size())
                 .arg(c.changed.size())
                 .arg(c.moved.size()));
}

} // namespace

int runCompare(const QStringList& args) {
    const ParsedArgs a = parseArgs(args, {{QStringLiteral("json")}});
    if (a.has(QStringLiteral("help")))
        return printHelp(kHelp);
    if (a.positionals.size() != 2)
        throw UsageError(QStringLiteral("compare needs A and B (try --help)"));
    CliSession session;
    // Built once, before the media are resolved, so labels and connection states for the text and
    // JSON reports come from one snapshot.
    const MediaStates media(session);
    const qint32 idA = mediumByArgument(session, a.positionals.at(0));
    // mediumSide gives nothing when the medium's files cannot be read. withReason then appends the
    // session's reason to the message.
    const std::optional<ComparedSide> sideA = mediumSide(session.main(), idA);
    if (!sideA)
        throw WorkError(session.withReason(QStringLiteral("medium A cannot be read")));
    const QString textB = a.positionals.at(1);
    ComparedSide sideB;
    QJsonObject jsonB;
    QString nameB;
    // Folder branch: the files are read from disk now, so B does not need to be a catalogued
    // medium.
    if (textB.contains(QLatin1Char('/'))) {
        const QFileInfo folder(textB);
        if (!folder.isDir())
            throw WorkError(QStringLiteral("%1 is not a folder").arg(textB));
        // A subfolder that cannot be opened contributes no files to B. Its catalogued counterparts
        // therefore appear as only in A, which the printed message warns about.
        DiskFiles disk = readDiskFiles(folder.absoluteFilePath());
        for (const QString& unreadable : disk.unreadable)
            printMessage(
                QStringLiteral("cannot open %1; its files count as missing").arg(unreadable));
        sideB.files = std::move(disk.files);
        sideB.base = QStringLiteral("/");
        nameB = folder.absoluteFilePath();
        jsonB = QJsonObject{{QStringLiteral("Folder"), nameB}};
    } else {
        const qint32 idB = mediumByArgument(session, textB);
        const std::optional<ComparedSide> side = mediumSide(session.main(), idB);
        if (!side)
            throw WorkError(session.withReason(QStringLiteral("medium B cannot be read")));
        sideB = *side;
        nameB = media.describe(idB);
        // A medium B is described by the same MediaStates snapshot as A.
        jsonB = media.json(idB);
    }
    const Comparison c = compareSides(*sideA, sideB);
    if (a.has(QStringLiteral("json")))
        printJsonReport(c, media.json(idA), jsonB);
    else
        printTextReport(c, media.describe(idA), nameB);
    // A difference is an answer, not a failure: exit 3 (ExitNo) when the sides differ, 0 when
    // identical() holds. The "same" count alone does not decide this.
    return c.identical() ? ExitOk : ExitNo;
}

} // namespace QuorvaneCli
