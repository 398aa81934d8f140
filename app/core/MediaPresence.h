#pragma once
// Which catalogued media are connected now, and where. A medium with a
// volume identity is connected when a mounted file system has that identity
// and the scanned folder exists on it, whatever the mount point; a medium
// without one (catalogued before identities were kept, a network share)
// when the folder it was scanned from exists where it was. The result says
// which rule decided.
//
// The places are computed again only when the mount table changed or the
// media were set anew: refresh() costs one poll() otherwise. No database
// work here: the caller loads the media (MediumIdentityStore::locations()).
//
//     MediaPresence presence;
//     presence.setMedia(*MediumIdentityStore(db).locations());
//     presence.refresh();                      // again whenever it suits
//     if (const MediumPlace* p = presence.place(id); p && p->Connected)
//         use(p->Folder);

#include "MountWatch.h"

#include "VolumeSystem.h"
#include "catalogue/MediumIdentity.h"

#include <QHash>
#include <QList>
#include <memory>

namespace QuorvaneApp {

enum class PresenceRule {
    Identity,   // the volume's identity and the folder inside it
    StoredPath, // the folder where it was scanned (no identity)
    None,       // nothing can find it (an audio disc)
};

// "identity", "stored path", "none".
QString ruleName(PresenceRule rule);

// A mounted file system and its identity.
struct MountedVolume {
    NX_DiskFileInfo::MountEntry Mount;
    NX_DiskFileInfo::VolumeIdentity Identity;
};

struct MediumPlace {
    qint32 IDMedia = 0;
    PresenceRule Rule = PresenceRule::None;
    bool Connected = false;
    // The scanned folder now (connected), or where it was looked for.
    QString Folder;
    // The mount point of the file system holding it now; "" when not connected.
    QString MountPoint;

    // The absolute folder a catalogued folder name stands for now (names
    // start from the folder the scan's names started from); "" when not
    // connected or when the mount does not show that folder. The name must
    // have been checked (no "." or ".." parts).
    QString folderPath(const QString& catalogueFolder) const;

    // How folder names become paths: through Mount (identity rule) or
    // below StoredRoot (stored path rule).
    NX_DiskFileInfo::MountEntry Mount;
    QString RootInVolume;
    QString StoredRoot;
};

// What identifies the medium, for messages: `ext4 "PHOTOS", UUID 1b4e...`,
// `iso9660 "DISC_2009" of 2009-07-14 10:20:30`, or the stored path.
QString describeIdentity(const QuorvaneSDK::MediumLocation& medium);

// The place of one medium among the mounted volumes.
MediumPlace placeOf(const QuorvaneSDK::MediumLocation& medium, const QList<MountedVolume>& mounted);

class MediaPresence {
public:
    // The mount table of this process and the volumes' own identification.
    MediaPresence();
    // The table read through `watch`, identities from `system` (tests give
    // a file of their own and described volumes).
    MediaPresence(std::unique_ptr<MountWatch> watch,
                  std::shared_ptr<NX_DiskFileInfo::VolumeSystem> system);
    ~MediaPresence();
    MediaPresence(const MediaPresence&) = delete;
    MediaPresence& operator=(const MediaPresence&) = delete;

    // The media to follow (places are computed at the next refresh()).
    void setMedia(const QList<QuorvaneSDK::MediumLocation>& media);
    // Computes the places when the mount table changed since the last time
    // or the media were set; true when it did.
    bool refresh();
    // The next refresh() computes again (a folder may have appeared
    // without any mount).
    void invalidate() { m_mediaChanged = true; }
    // The table changed as a watcher of descriptor() saw: the next
    // refresh() reads it again.
    void mountTableChanged() {
        if (m_watch)
            m_watch->markChanged();
    }

    const MediumPlace* place(qint32 IDMedia) const;
    const QuorvaneSDK::MediumLocation* medium(qint32 IDMedia) const;
    const QList<MountedVolume>& mounted() const { return m_mounted; }
    // The descriptor that signals a change of the mount table (-1 none).
    int descriptor() const { return m_watch ? m_watch->descriptor() : -1; }
    // How often the places were computed and the table read (for tests
    // and benchmarks).
    int computations() const { return m_computations; }
    int tableReads() const { return m_tableReads; }

private:
    void readMounts();

    std::unique_ptr<MountWatch> m_watch;
    std::shared_ptr<NX_DiskFileInfo::VolumeSystem> m_system;
    QList<QuorvaneSDK::MediumLocation> m_media;
    QHash<qint32, qsizetype> m_mediumIndex;
    QHash<qint32, MediumPlace> m_places;
    QList<MountedVolume> m_mounted;
    QHash<QString, NX_DiskFileInfo::VolumeIdentity> m_identities; // by mount
    bool m_mediaChanged = true;
    int m_computations = 0;
    int m_tableReads = 0;
};

} // namespace QuorvaneApp
