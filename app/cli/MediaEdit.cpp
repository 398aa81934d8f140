/*
 * Reads one medium by its key through the session's Main and changes its label or group.
 * requireMedia and mediaExists both compare the id of the returned record with the one asked for,
 * so a lookup that finds nothing shows as a different id. renameMedia and regroupMedia each open
 * their own CliSession and pass the text through CleanSqlText first. They clear the session's
 * failure before writing, and throw WorkError with the session's reason when the write returns
 * false.
 */
#include "MediaEdit.h"

#include "CliErrors.h"
#include "Output.h"

#include "foundation/Helpers.h"

namespace QuorvaneCli {

using namespace QuorvaneSDK;

bool mediaExists(CliSession& session, qint32 id) {
    return session.main().get_Media(QString(), QString(), id, false).id == id;
}

Media requireMedia(CliSession& session, qint32 id) {
    const Media m = session.main().get_Media(QString(), QString(), id, true);
    if (m.id != id)
        throw WorkError(QStringLiteral("no medium with ID %1").arg(id));
    return m;
}

int renameMedia(qint32 id, const QString& label) {
    const QString clean = CleanSqlText(label);
    if (clean.isEmpty())
        throw UsageError(QStringLiteral("the label must not be empty"));
    CliSession session;
    const Media m = requireMedia(session, id);
    // Looks the cleaned label up. Another medium holding it blocks the rename, while the same
    // medium holding it (a rename to its own label) passes. An id of 0 means no medium has the
    // label.
    const Media holder = session.main().get_Media(QString(), clean, 0, false);
    if (holder.id != 0 && holder.id != id)
        throw WorkError(
            QStringLiteral("medium %1 is already labelled \"%2\"").arg(holder.id).arg(clean));
    // Cleared just before the write, so the reason attached below belongs to this write.
    session.forgetFailure();
    if (!session.main().rename_Media(id, clean))
        throw WorkError(session.withReason(QStringLiteral("cannot change medium %1").arg(id)));
    printMessage(
        QStringLiteral("medium %1 renamed from \"%2\" to \"%3\"").arg(id).arg(m.Label, clean));
    return ExitOk;
}

int regroupMedia(qint32 id, const QString& group) {
    // An empty group after cleaning is accepted; it takes the medium out of its group.
    const QString clean = CleanSqlText(group);
    CliSession session;
    // The record is discarded; the call is made for its WorkError on an unknown ID.
    requireMedia(session, id);
    session.forgetFailure();
    if (!session.main().set_MediaGroup(id, clean))
        throw WorkError(session.withReason(QStringLiteral("cannot change medium %1").arg(id)));
    printMessage(clean.isEmpty()
                     ? QStringLiteral("medium %1 taken out of its group").arg(id)
                     : QStringLiteral("medium %1 put into group \"%2\"").arg(id).arg(clean));
    return ExitOk;
}

} // namespace QuorvaneCli
