/*
 * Looks up a medium's catalogued location and checks whether it is connected now, using a
 * MediaPresence that holds only that medium. ProgressPacer times the progress reports of the
 * reading jobs and fills in their rate and time left.
 */
#include "ConnectedMedium.h"

#include "ChecksumJob.h"
#include "FileLocation.h"

#include "catalogue/MediumIdentityStore.h"

namespace QuorvaneApp {

using namespace QuorvaneSDK;

ConnectedMedium findConnectedMedium(Database& db, qint32 IDMedia) {
    ConnectedMedium out;
    const std::optional<MediumLocation> medium = MediumIdentityStore(db).location(IDMedia);
    if (!medium) {
        // Status stays Unknown here, which ChecksumJob turns into Failed.
        out.message = QStringLiteral("medium %1 cannot be read from the catalogue").arg(IDMedia);
        return out;
    }
    out.medium = *medium;
    MediaPresence presence;
    presence.setMedia({*medium});
    presence.refresh();
    // The presence was given only this medium, so its place is looked up by the same id.
    out.place = *presence.place(IDMedia);
    out.status = out.place.Connected ? ConnectedMedium::Status::Connected
                                     : ConnectedMedium::Status::NotConnected;
    if (!out.place.Connected)
        out.message = notConnectedText(*medium);
    return out;
}

bool ProgressPacer::due(ChecksumProgress& p, bool always) {
    // With always set, the report is due at once. Otherwise it waits m_intervalMs since the last
    // due report, so an interval of 0 makes every call due.
    if (!always && m_since.elapsed() < m_intervalMs)
        return false;
    const double s = seconds();
    // The rate stays 0 for the first half second, when a few bytes would give a wild figure; e.g.
    // 50 MB after 2 s gives 25 MB/s, and with 150 MB left that is 6 seconds left.
    p.bytesPerSecond = s > 0.5 ? p.bytes / s : 0;
    p.secondsLeft = p.bytesPerSecond > 0 ? (p.bytesTotal - p.bytes) / p.bytesPerSecond : -1;
    m_since.restart();
    return true;
}

} // namespace QuorvaneApp
