#pragma once
// What identifies a catalogued medium wherever it is mounted (table
// MediaIdentity), and a medium as the search for connected media sees it.
// Folder paths inside a volume have "/" at both ends ("/" for its root).

#include "foundation/Enums.h"

#include <QString>
#include <optional>

namespace QuorvaneSDK {

struct MediumIdentity {
    qint32 IDMedia = 0;
    // The file system's UUID, or the serial it has instead (FAT, NTFS), as
    // the volume reports it; "" for a medium without one (a network share).
    QString VolumeUuid;
    QString VolumeLabel;   // the file system's label (an optical disc's volume id)
    QString FileSystem;    // "ext4", "vfat", "iso9660"...
    double Capacity = 0;   // bytes
    QString VolumeCreated; // optical discs: the creation time they record; "" else
    // The folder of the file system that the medium's folder names start
    // from (the root, unless a bind mount showed only part of it).
    QString RootInVolume = QStringLiteral("/");
    // The scanned folder inside the file system.
    QString FolderInVolume = QStringLiteral("/");
    // When scanned: the absolute folder the folder names started from (the
    // mount point then) and the scanned folder itself.
    QString ScanRoot;
    QString ScannedPath;

    bool hasVolume() const { return !VolumeUuid.isEmpty(); }
    friend bool operator==(const MediumIdentity&, const MediumIdentity&) = default;
};

struct MediumLocation {
    qint32 IDMedia = 0;
    QString Label;
    MediaType Type = MediaType::Unknow;
    // None: catalogued before identities were kept (until its next update).
    std::optional<MediumIdentity> Identity;
    // Without an identity: the shortest folder name of the medium, the
    // folder its scan started from.
    QString FirstFolder;
};

} // namespace QuorvaneSDK
