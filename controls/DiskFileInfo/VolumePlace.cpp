/*
 * Works out where a path lies: its canonical path, the mount holding it from a freshly parsed
 * mount table, its folder inside that file system, the capacity and the device identity. Every
 * path comparison goes through folderForm, so a prefix only matches at a "/" boundary.
 */
#include "VolumePlace.h"

#include <optional>

namespace NX_DiskFileInfo {

namespace {

// What follows `parent` in `path` ("" for the same folder), compared part
// by part; nothing when `path` is not at or below `parent`.
std::optional<QString> below(const QString& parent, const QString& path) {
    // With both in folder form, "/mnt/usb" is not a prefix of "/mnt/usbx/"; for "/mnt/usb" and
    // "/mnt/usb/docs" the rest is "docs/", and for equal paths it is "".
    const QString p = folderForm(parent), q = folderForm(path);
    if (!q.startsWith(p))
        return std::nullopt;
    return q.mid(p.size());
}

} // namespace

QString folderForm(const QString& path) {
    QString out = path;
    if (!out.startsWith(QLatin1Char('/')))
        out.prepend(QLatin1Char('/'));
    if (!out.endsWith(QLatin1Char('/')))
        out.append(QLatin1Char('/'));
    return out;
}

bool hasDeviceIdentity(const MountEntry& mount) {
    return mount.Source.startsWith(QLatin1String("/dev/"));
}

QString pathInVolume(const MountEntry& mount, const QString& folder) {
    if (mount.MountPoint.isEmpty())
        return QString();
    const std::optional<QString> rest = below(mount.MountPoint, folder);
    if (!rest)
        return QString();
    // Example: Root "/sub", MountPoint "/mnt", folder "/mnt/a" gives rest "a/" and "/sub/a/"; with
    // an empty rest the result is Root's folder form.
    return folderForm(folderForm(mount.Root) + *rest);
}

QString pathThroughMount(const MountEntry& mount, const QString& inVolume) {
    if (mount.MountPoint.isEmpty())
        return QString();
    const std::optional<QString> rest = below(mount.Root, inVolume);
    if (!rest)
        return QString();
    QString out = folderForm(mount.MountPoint) + *rest;
    // Example: MountPoint "/mnt" with rest "" gives "/mnt/", trimmed to "/mnt"; "/" alone is kept.
    if (out.size() > 1 && out.endsWith(QLatin1Char('/')))
        out.chop(1);
    return out;
}

VolumePlace volumePlace(const QString& path, VolumeSystem& system) {
    VolumePlace place;
    place.CanonicalPath = system.CanonicalPath(path);
    if (place.CanonicalPath.isEmpty())
        return place;
    // A null MountPoint from mountOf means no mount holds the path, so the remaining fields stay
    // empty.
    place.Mount = mountOf(parseMountInfo(system.MountInfo()), place.CanonicalPath);
    if (place.Mount.MountPoint.isNull())
        return place;
    place.PathInVolume = pathInVolume(place.Mount, place.CanonicalPath);
    quint64 total = 0, free = 0;
    // Capacity stays 0 when statvfs fails.
    if (system.SpaceOf(place.Mount.MountPoint, total, free))
        place.Capacity = total;
    if (hasDeviceIdentity(place.Mount)) {
        place.Identity = system.Identify(place.Mount.Source);
        // Identify can leave Type empty (the link route sets none), so the mount's file system
        // type fills it.
        if (place.Identity.Type.isEmpty())
            place.Identity.Type = place.Mount.FileSystem;
    }
    return place;
}

} // namespace NX_DiskFileInfo
