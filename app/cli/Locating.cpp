/*
 * Resolves a catalogued file id, or an archive entry id, to where it is now, turns the result into
 * JSON, and ends the command unless it was found. locateTarget picks locateEntry or locateFile and
 * keeps the entry's row, while locationJson and requireFound only read the result.
 */
#include "Locating.h"

#include "CliErrors.h"
#include "Output.h"

namespace QuorvaneCli {

using namespace QuorvaneApp;
using Status = FileLocation::Status;

namespace {

// Unknown, and any value not listed, maps to "unknown".
QString statusName(Status status) {
    switch (status) {
    case Status::Found:
        return QStringLiteral("found");
    case Status::NotConnected:
        return QStringLiteral("not connected");
    case Status::Missing:
        return QStringLiteral("missing");
    case Status::Refused:
        return QStringLiteral("refused");
    case Status::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

} // namespace

LocatedTarget locateTarget(CliSession& session, qint32 id, bool contained) {
    LocatedTarget t;
    t.contained = contained;
    // For an entry, locateEntry also fills t.entry, and the location describes the archive.
    t.location =
        contained ? locateEntry(session.main(), id, &t.entry) : locateFile(session.main(), id);
    return t;
}

QJsonObject locationJson(const LocatedTarget& t) {
    const FileLocation& l = t.location;
    QJsonObject medium{{QStringLiteral("id"), l.medium.IDMedia},
                       {QStringLiteral("Label"), l.medium.Label},
                       {QStringLiteral("Connected"), l.place.Connected},
                       {QStringLiteral("MountPoint"), l.place.MountPoint},
                       {QStringLiteral("ConnectedBy"), ruleName(l.place.Rule)},
                       {QStringLiteral("Identity"), l.identity}};
    QJsonObject o{{QStringLiteral("Status"), statusName(l.status)},
                  {QStringLiteral("Path"), l.path},
                  {QStringLiteral("IsFolder"), l.isFolder},
                  {QStringLiteral("Changed"), l.changed},
                  {QStringLiteral("ChangeText"), l.changeText},
                  {QStringLiteral("Message"), l.message},
                  {QStringLiteral("Medium"), medium}};
    // Entry members appear only for a contained target; the entry name is its folder name followed
    // by its own name.
    if (t.contained) {
        o.insert(QStringLiteral("Entry"), t.entry.FolderName + t.entry.Name);
        o.insert(QStringLiteral("EntryId"), t.entry.id);
    }
    return o;
}

void requireFound(const LocatedTarget& t) {
    const FileLocation& l = t.location;
    // Found falls through to the notes below; every other status throws with the location's
    // message.
    switch (l.status) {
    case Status::Found:
        break;
    case Status::NotConnected:
    case Status::Missing:
        throw NoAnswer(l.message);
    case Status::Refused:
    case Status::Unknown:
        throw WorkError(l.message);
    }
    // A medium found by its stored path gets one of two notes, chosen by whether its Identity
    // field is set.
    if (l.place.Rule == PresenceRule::StoredPath)
        printMessage(l.medium.Identity
                         ? QStringLiteral("medium %1 has no volume identity: found by its stored "
                                          "path")
                               .arg(l.medium.Label)
                         : QStringLiteral("medium %1 was catalogued before volume identities were "
                                          "kept: found by its stored path (an update records its "
                                          "identity)")
                               .arg(l.medium.Label));
    // A changed file still succeeds; only the change text is added as a note.
    if (l.changed)
        printMessage(l.changeText);
}

} // namespace QuorvaneCli
