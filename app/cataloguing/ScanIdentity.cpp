/*
 * Builds the identity a run records for its medium and merges it with the one stored before.
 * scanIdentity fills in as much as the volume's place allows and stops early when the mount point
 * or either in-volume path is missing. mergedIdentity keeps the new identity but narrows its
 * folders to what both runs share when they read the same volume. isoCreationTime reads an iso9660
 * UUID as a creation time.
 */
#include "ScanIdentity.h"

#include <QRegularExpression>

namespace QuorvaneCataloguing {

using namespace QuorvaneSDK;
using namespace NX_DiskFileInfo;

QString isoCreationTime(const QString& fileSystem, const QString& uuid) {
    // Only an iso9660 UUID made of six dash-separated number groups, optionally followed by a
    // two-digit group, gives a time; that last group is dropped, and any other text gives empty.
    if (fileSystem != QLatin1String("iso9660"))
        return QString();
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})-(\\d{2})-(\\d{2})-(\\d{2})(-\\d{2})?$"));
    const QRegularExpressionMatch m = form.match(uuid);
    if (!m.hasMatch())
        return QString();
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5),
             m.captured(6));
}

namespace {

// The deepest folder holding both ("/" at both ends, or absolute without
// the trailing "/" when `withSlash` is false).
QString commonFolder(const QString& a, const QString& b, bool withSlash) {
    const QStringList pa = a.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList pb = b.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList common;
    // Parts are compared from the root while they agree: "/a/b/c" and "/a/b/d" give "/a/b", and
    // with no shared part the result is "/".
    for (qsizetype i = 0; i < qMin(pa.size(), pb.size()) && pa.at(i) == pb.at(i); ++i)
        common.append(pa.at(i));
    const QString path = QLatin1Char('/') + common.join(QLatin1Char('/'));
    return withSlash ? folderForm(path) : path;
}

} // namespace

MediumIdentity mergedIdentity(const MediumIdentity& before, const MediumIdentity& now) {
    MediumIdentity merged = now;
    // With a volume, it counts as the same one when the UUID and the root in it match. Without a
    // volume, neither identity may have one and the scan roots must match. Otherwise the new
    // identity stands alone.
    const bool sameVolume =
        now.hasVolume()
            ? before.VolumeUuid == now.VolumeUuid && before.RootInVolume == now.RootInVolume
            : !before.hasVolume() && before.ScanRoot == now.ScanRoot;
    if (!sameVolume)
        return merged;
    merged.FolderInVolume = commonFolder(before.FolderInVolume, now.FolderInVolume, true);
    // The scanned path is narrowed only when both runs catalogued from the same root.
    if (before.ScanRoot == now.ScanRoot)
        merged.ScannedPath = commonFolder(before.ScannedPath, now.ScannedPath, false);
    return merged;
}

MediumIdentity scanIdentity(const VolumePlace& place, const QString& catalogueRoot,
                            const QString& start) {
    MediumIdentity id;
    id.ScanRoot = catalogueRoot;
    id.ScannedPath = start;
    if (place.Mount.MountPoint.isEmpty())
        return id;
    id.FileSystem = place.Mount.FileSystem;
    id.Capacity = double(place.Capacity);
    id.VolumeLabel = place.Identity.Label;
    const QString root = pathInVolume(place.Mount, catalogueRoot);
    const QString folder = pathInVolume(place.Mount, start);
    // Without both in-volume paths, only the root, path, file system, capacity and label are kept.
    if (root.isEmpty() || folder.isEmpty())
        return id;
    id.RootInVolume = root;
    id.FolderInVolume = folder;
    // The UUID, and the creation time read from it, are kept only for a mount with a device
    // identity.
    if (hasDeviceIdentity(place.Mount)) {
        id.VolumeUuid = place.Identity.Uuid;
        id.VolumeCreated = isoCreationTime(id.FileSystem, id.VolumeUuid);
    }
    return id;
}

} // namespace QuorvaneCataloguing
