#pragma once
// Where a path lies: the mount that holds it, the identity of the file
// system mounted there and the path's place inside that file system, which
// stays the same wherever the file system is mounted next time.

#include "VolumeSystem.h"

namespace NX_DiskFileInfo {

struct VolumePlace {
    MountEntry Mount;        // null MountPoint when no mount holds the path
    VolumeIdentity Identity; // empty for a file system without a device (shares, tmpfs)
    quint64 Capacity = 0;    // bytes
    QString CanonicalPath;   // the path without links, "" when it does not exist
    QString PathInVolume;    // CanonicalPath inside the file system, "/" at both ends
};

// The place of `path`; every field empty when it does not exist.
VolumePlace volumePlace(const QString& path, VolumeSystem& system);

// Whether a mount shows a file system that has an identity of its own: one
// on a device (network shares, memory and kernel file systems have none).
bool hasDeviceIdentity(const MountEntry& mount);

// `folder` (absolute, free of "." and "..") inside the file system mounted
// by `mount`: its Root followed by the part of `folder` below the mount
// point, with "/" at both ends ("/" for the root). "" when `folder` is not
// at or below the mount point.
QString pathInVolume(const MountEntry& mount, const QString& folder);

// The absolute folder where `inVolume` (a path inside the file system, as
// pathInVolume gives it) is reached through `mount`; "" when the mount
// does not show that part of the file system (a bind mount of another
// folder). No "/" at the end, except for "/" itself.
QString pathThroughMount(const MountEntry& mount, const QString& inVolume);

// "/" at both ends: "a/b" and "/a/b/" give "/a/b/", "" gives "/".
QString folderForm(const QString& path);

} // namespace NX_DiskFileInfo
