// media [list] | media show ID | media rename ID LABEL | media group ID GROUP
// | media delete ID [--yes]

#include "ArgParser.h"
#include "CliErrors.h"
#include "CliSession.h"
#include "Commands.h"
#include "MediaEdit.h"
#include "Output.h"
#include "RecordJson.h"

#include "MediaPresence.h"
#include "catalogue/MediumIdentityStore.h"
#include "catalogue/MediumScanStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>
#include <unistd.h>

namespace QuorvaneCli {

using namespace QuorvaneSDK;
using namespace QuorvaneApp;

namespace {

// Printed by runMedia when --help is given. It describes the same five actions that runMedia
// dispatches on, and the two flags parseArgs is told about there: json and yes.
const char* const kHelp = "Usage: quorvane-cli media [list] [--json]\n"
                          "       quorvane-cli media show ID [--json]\n"
                          "       quorvane-cli media rename ID LABEL\n"
                          "       quorvane-cli media group ID GROUP\n"
                          "       quorvane-cli media delete ID [--yes]\n"
                          "\n"
                          "list    the catalogued media with their statistics, by label\n"
                          "show    one medium with its statistics and exclude rules\n"
                          "        both say whether each medium is connected now and where\n"
                          "        (found by its volume identity wherever it is mounted, or,\n"
                          "        without one, by its stored path) and whether its last\n"
                          "        scan finished (an incomplete medium lacks what that scan\n"
                          "        did not reach)\n"
                          "rename  give a medium another label (no other medium may have it)\n"
                          "group   put a medium into a group (\"\" takes it out of its group)\n"
                          "delete  remove a medium and everything catalogued on it; asks for\n"
                          "        confirmation on a terminal, refuses without --yes elsewhere\n";

// Keeps only the Formatted text of FormatSize. The statistics' FilesSize reaches here already
// scaled by 1024000.0, so a FilesSize of 2.5 is formatted as 2,560,000 bytes; the space fields are
// passed as they are.
QString sizeText(Main& main, double bytes) {
    return main.FormatSize(bytes).Formatted;
}

// Where the media are now: computed once for the command.
class Presence {
public:
    // With onlyMedium above zero, only that medium's stored location is loaded, so show does not
    // look up every medium. With the default 0, or a negative id, all stored locations are loaded.
    // When the store answers with no value, nothing is set, but refresh() still runs, and every
    // later place() or identity() reads the result of that single refresh.
    explicit Presence(CliSession& session, qint32 onlyMedium = 0) {
        MediumIdentityStore store(session.db());
        if (onlyMedium > 0) {
            if (const std::optional<MediumLocation> one = store.location(onlyMedium))
                m_presence.setMedia({*one});
        } else if (const std::optional<QList<MediumLocation>> all = store.locations()) {
            m_presence.setMedia(*all);
        }
        m_presence.refresh();
    }
    const MediumPlace& place(qint32 id) const {
        // Returned for a medium the presence does not know. Being static, the returned reference
        // stays valid after the call, so callers may keep it as list and show do.
        static const MediumPlace none;
        const MediumPlace* p = m_presence.place(id);
        return p ? *p : none;
    }
    QString identity(qint32 id) const {
        // Empty text for a medium that was not loaded, for example one with no stored location.
        const MediumLocation* m = m_presence.medium(id);
        return m ? describeIdentity(*m) : QString();
    }
    // Adds five keys to a medium's JSON object. Folder is blanked when the medium is not
    // connected, while MountPoint is written as stored, so a reader should test Connected before
    // using Folder.
    void addTo(QJsonObject& o, qint32 id) const {
        const MediumPlace& p = place(id);
        o.insert(QStringLiteral("Connected"), p.Connected);
        o.insert(QStringLiteral("MountPoint"), p.MountPoint);
        o.insert(QStringLiteral("ConnectedBy"), ruleName(p.Rule));
        o.insert(QStringLiteral("Folder"), p.Connected ? p.Folder : QString());
        o.insert(QStringLiteral("Identity"), identity(id));
    }

private:
    MediaPresence m_presence;
};

// Uses the same three keys that the scan summary writes for the rules a run used.
QJsonObject excludesJson(const MediumExcludes& e) {
    return QJsonObject{{QStringLiteral("Rules"), QJsonArray::fromStringList(e.rules)},
                       {QStringLiteral("GlobalRules"), e.globalExcludes},
                       {QStringLiteral("IgnoreCase"), e.ignoreCase}};
}

QString excludesText(const MediumExcludes& e) {
    QString text =
        e.rules.isEmpty() ? QStringLiteral("none of its own") : e.rules.join(QStringLiteral("  "));
    text += e.globalExcludes ? QStringLiteral("; the global rules too")
                             : QStringLiteral("; not the global rules");
    if (e.ignoreCase)
        text += QStringLiteral("; without regard to case");
    return text;
}

// Reads the media, the presence of all of them and the set of incomplete media once each, then
// prints either one JSON array or one table.
int list(const ParsedArgs& a) {
    CliSession session;
    const MediaList media = session.main().get_Medias(true);
    const Presence presence(session);
    // A failed read of the incomplete set counts as no medium being incomplete, rather than
    // failing the command.
    const QSet<qint32> incomplete =
        MediumScanStore(session.db()).incompleteMedia().value_or(QSet<qint32>());
    if (a.has(QStringLiteral("json"))) {
        QJsonArray array;
        for (const Media& m : media) {
            // Each element has the medium's fields plus the presence keys and Incomplete, which is
            // the shape show prints without its Excludes key.
            QJsonObject o = mediaJson(m, true);
            presence.addTo(o, m.id);
            o.insert(QStringLiteral("Incomplete"), incomplete.contains(m.id));
            array.append(o);
        }
        printJson(QJsonDocument(array));
        return ExitOk;
    }
    QList<QStringList> rows;
    // Each row holds nine cells in the order of the header below. Counts are printed with no
    // decimals, and a medium that is not connected shows "-" as its place.
    for (const Media& m : media)
        rows.append(
            {QString::number(m.id), m.Label, m.Group, session.main().get_MediaTypeSTR(m.Type),
             QString::number(m.Statistics.NumberOfFiles, 'f', 0),
             QString::number(m.Statistics.NumberOfDirectories, 'f', 0),
             sizeText(session.main(), m.Statistics.FilesSize * 1024000.0),
             presence.place(m.id).Connected ? presence.place(m.id).Folder : QStringLiteral("-"),
             incomplete.contains(m.id) ? QStringLiteral("incomplete") : QStringLiteral("-")});
    printTable({QStringLiteral("ID"), QStringLiteral("LABEL"), QStringLiteral("GROUP"),
                QStringLiteral("TYPE"), QStringLiteral("FILES"), QStringLiteral("FOLDERS"),
                QStringLiteral("SIZE"), QStringLiteral("CONNECTED AT"), QStringLiteral("SCAN")},
               rows);
    return ExitOk;
}

// requireMedia throws WorkError for an unknown ID before anything is printed. Presence is built
// for this one medium only. A failed read of the exclude rules shows as a default MediumExcludes.
int show(const ParsedArgs& a, qint32 id) {
    CliSession session;
    const Media m = requireMedia(session, id);
    const Presence presence(session, id);
    MediumScanStore scans(session.db());
    const bool incomplete = scans.isIncomplete(id);
    const MediumExcludes excludes = scans.excludes(id).value_or(MediumExcludes{});
    if (a.has(QStringLiteral("json"))) {
        QJsonObject o = mediaJson(m, true);
        presence.addTo(o, id);
        o.insert(QStringLiteral("Incomplete"), incomplete);
        o.insert(QStringLiteral("Excludes"), excludesJson(excludes));
        printJson(QJsonDocument(o));
        return ExitOk;
    }
    Main& main = session.main();
    const MediumPlace& place = presence.place(id);
    // The rule is named even when the medium is not connected, which tells the user how it was
    // looked for, e.g. "no (looked for by its ...)".
    const QString connected =
        place.Connected
            ? QStringLiteral("yes, at %1 (found by its %2)").arg(place.Folder, ruleName(place.Rule))
            : QStringLiteral("no (looked for by its %1)").arg(ruleName(place.Rule));
    const QList<QStringList> rows{
        {QStringLiteral("ID:"), QString::number(m.id)},
        {QStringLiteral("Label:"), m.Label},
        {QStringLiteral("Group:"), m.Group},
        {QStringLiteral("Description:"), m.Description},
        {QStringLiteral("Type:"), main.get_MediaTypeSTR(m.Type)},
        {QStringLiteral("Serial number:"), m.SerialNumber},
        {QStringLiteral("File system:"), m.PartitionType},
        {QStringLiteral("Network drive:"),
         m.IsNetworkDrive ? QStringLiteral("yes") : QStringLiteral("no")},
        {QStringLiteral("Code:"), m.EAN13},
        {QStringLiteral("Capacity:"), sizeText(main, m.Space_Capacity)},
        {QStringLiteral("Used:"), sizeText(main, m.Space_Used)},
        {QStringLiteral("Free:"), sizeText(main, m.Space_Free)},
        {QStringLiteral("Files:"), QString::number(m.Statistics.NumberOfFiles, 'f', 0)},
        {QStringLiteral("Folders:"), QString::number(m.Statistics.NumberOfDirectories, 'f', 0)},
        {QStringLiteral("Size of files:"), sizeText(main, m.Statistics.FilesSize * 1024000.0)},
        {QStringLiteral("Average file size:"), sizeText(main, m.Statistics.FilesSizeAverage)},
        {QStringLiteral("Connected:"), connected},
        {QStringLiteral("Mount point:"),
         place.MountPoint.isEmpty() ? QStringLiteral("-") : place.MountPoint},
        {QStringLiteral("Identity:"), presence.identity(id)},
        {QStringLiteral("Last scan:"),
         incomplete ? QStringLiteral("incomplete (stopped before the end; an update completes it)")
                    : QStringLiteral("complete")},
        {QStringLiteral("Exclude rules:"), excludesText(excludes)},
    };
    QString text;
    // Labels are padded to 19 characters. The longest, "Average file size:", is 18 characters, so
    // every value starts in the same column after at least one space.
    for (const QStringList& r : rows)
        text += r.at(0).leftJustified(19) + r.at(1) + QLatin1Char('\n');
    printOut(text);
    return ExitOk;
}

// Whether the user confirms on a terminal; never on a pipe or a script.
bool confirmOnTerminal(const Media& m) {
    // Both stdin and stderr must be terminals. The question goes to stderr so that stdout stays
    // free for output, and the answer is read from stdin. On a pipe or in a script it answers no
    // at once, without reading.
    if (!isatty(fileno(stdin)) || !isatty(fileno(stderr)))
        return false;
    std::fprintf(stderr, "Delete medium %d \"%s\" and everything catalogued on it? [y/N] ", m.id,
                 m.Label.toUtf8().constData());
    // Flushed so that the question is visible before fgets blocks waiting for the answer.
    std::fflush(stderr);
    char answer[16] = {};
    // End of input or a read error counts as no. Only the first character of the line is looked
    // at, so "yes" and "y" both confirm, and an empty line declines.
    if (!std::fgets(answer, sizeof answer, stdin))
        return false;
    return answer[0] == 'y' || answer[0] == 'Y';
}

// Confirmation comes before any change. Success is judged by whether the medium can still be read
// after delete_Media, not by a return value.
int remove(const ParsedArgs& a, qint32 id) {
    CliSession session;
    const Media m = requireMedia(session, id);
    // --yes skips the question. Without it, a refusal or a missing terminal ends in UsageError and
    // nothing is deleted.
    if (!a.has(QStringLiteral("yes")) && !confirmOnTerminal(m))
        throw UsageError(QStringLiteral("not deleted: confirm with --yes"));
    session.main().delete_Media(id);
    if (mediaExists(session, id))
        throw WorkError(session.withReason(QStringLiteral("medium %1 was not deleted").arg(id)));
    printMessage(QStringLiteral("deleted medium %1 \"%2\"").arg(id).arg(m.Label));
    return ExitOk;
}

} // namespace

// The action is the first positional, or list when none is given. expect counts every positional
// including the action word, so "media show 7" needs 2 and "media rename 7 Backup" needs 3. rename
// and group hand over to MediaEdit, which opens its own session.
int runMedia(const QStringList& args) {
    const ParsedArgs a = parseArgs(args, {{QStringLiteral("json")}, {QStringLiteral("yes")}});
    if (a.has(QStringLiteral("help")))
        return printHelp(kHelp);
    const QStringList& p = a.positionals;
    const QString action = p.isEmpty() ? QStringLiteral("list") : p.first();
    auto expect = [&](qsizetype count) {
        if (p.size() != count)
            throw UsageError(
                QStringLiteral("media %1: wrong number of arguments (try --help)").arg(action));
    };
    if (action == QLatin1String("list")) {
        // Accepts both "media" and "media list", and nothing after the action word.
        expect(p.isEmpty() ? 0 : 1);
        return list(a);
    }
    if (action == QLatin1String("show")) {
        expect(2);
        return show(a, parseId(p.at(1), QStringLiteral("ID")));
    }
    if (action == QLatin1String("rename")) {
        expect(3);
        return renameMedia(parseId(p.at(1), QStringLiteral("ID")), p.at(2));
    }
    if (action == QLatin1String("group")) {
        expect(3);
        return regroupMedia(parseId(p.at(1), QStringLiteral("ID")), p.at(2));
    }
    if (action == QLatin1String("delete")) {
        expect(2);
        return remove(a, parseId(p.at(1), QStringLiteral("ID")));
    }
    // Reached for any first word that matched no action above.
    throw UsageError(QStringLiteral("unknown media action \"%1\" (try --help)").arg(action));
}

} // namespace QuorvaneCli
