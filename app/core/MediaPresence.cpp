#include "MediaPresence.h"

#include "VolumePlace.h"

#include <QFile>
#include <QMultiHash>

#include <algorithm>

#include <sys/stat.h>

namespace QuorvaneApp {

using namespace QuorvaneSDK;
using namespace NX_DiskFileInfo;

namespace {

bool isDirectory(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether an absolute path is usable as it stands: no "." or ".." parts,
// no NUL; a stored path that has them is never followed.
bool plainAbsolute(const QString& path) {
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)))
        return false;
    for (const QStringView part : QStringView(path).split(QLatin1Char('/')))
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

// "/a/b/" and "/a/b" give "/a/b"; "/" stays.
QString withoutSlash(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool optical(const QString& fileSystem) {
    return fileSystem == QLatin1String("iso9660") || fileSystem == QLatin1String("udf");
}

// The identity rule over the volumes that carry the medium's UUID.
MediumPlace byIdentity(const MediumIdentity& id, const QList<const MountedVolume*>& candidates) {
    MediumPlace p;
    p.Rule = PresenceRule::Identity;
    p.RootInVolume = id.RootInVolume;
    if (!plainAbsolute(id.FolderInVolume) || !plainAbsolute(id.RootInVolume))
        return p;
    // The file system's type is not compared: one volume shows different
    // types under different drivers (ntfs3, fuseblk).
    for (const MountedVolume* v : candidates) {
        // Discs made by one program at one moment can share the date that
        // serves as their UUID; their volume ids tell them apart.
        if (optical(id.FileSystem) && v->Identity.Label != id.VolumeLabel)
            continue;
        const QString folder = pathThroughMount(v->Mount, id.FolderInVolume);
        if (folder.isEmpty())
            continue;
        if (!isDirectory(folder)) {
            if (p.Folder.isEmpty())
                p.Folder = folder;
            continue;
        }
        p.Connected = true;
        p.Folder = folder;
        p.MountPoint = v->Mount.MountPoint;
        p.Mount = v->Mount;
        return p;
    }
    return p;
}

MediumPlace placeAmong(const MediumLocation& medium, const QList<const MountedVolume*>& candidates,
                       const QList<MountEntry>& mounts) {
    MediumPlace p;
    if (medium.Type == MediaType::AudioCD) {
        p.IDMedia = medium.IDMedia;
        return p;
    }
    if (medium.Identity && medium.Identity->hasVolume()) {
        p = byIdentity(*medium.Identity, candidates);
        p.IDMedia = medium.IDMedia;
        return p;
    }
    p.IDMedia = medium.IDMedia;
    p.Rule = PresenceRule::StoredPath;
    if (medium.Identity) {
        p.Folder = withoutSlash(medium.Identity->ScannedPath);
        p.StoredRoot = withoutSlash(medium.Identity->ScanRoot);
    } else {
        // Names of a medium catalogued before identities were kept start
        // from the mount point of then, which was not recorded: taken from
        // the root, as for a folder of the system's own disk.
        p.Folder = withoutSlash(medium.FirstFolder);
        p.StoredRoot = QStringLiteral("/");
    }
    if (p.StoredRoot.isEmpty())
        p.StoredRoot = QStringLiteral("/");
    // The root of a volume catalogued before identities were kept is the
    // root of any volume: it tells nothing.
    if (!medium.Identity && p.Folder == QLatin1String("/"))
        return p;
    if (!plainAbsolute(p.Folder) || !plainAbsolute(p.StoredRoot) || !isDirectory(p.Folder))
        return p;
    p.Connected = true;
    p.MountPoint = mountOf(mounts, p.Folder).MountPoint;
    return p;
}

// The number the kernel gives every attach of a disk ("" where it keeps
// none). A mount's ID and its device's name and numbers come back for
// another volume (a loop device given another image, a stick swapped for
// another under the same name between two reads of the table); the
// sequence number does not.
QString diskSequence(const QString& device) {
    const QString base = QStringLiteral("/sys/dev/block/") + device;
    for (const QString& path : {base + QStringLiteral("/diskseq"),
                                base + QStringLiteral("/../diskseq")}) { // a partition's disk
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return QString::fromLatin1(file.readAll().trimmed());
    }
    return QString();
}

QString mountKey(const MountEntry& m) {
    return QString::number(m.MountId) + QLatin1Char('|') + m.Device + QLatin1Char('|') +
           diskSequence(m.Device) + QLatin1Char('|') + m.Source;
}

} // namespace

QString ruleName(PresenceRule rule) {
    switch (rule) {
    case PresenceRule::Identity:
        return QStringLiteral("identity");
    case PresenceRule::StoredPath:
        return QStringLiteral("stored path");
    case PresenceRule::None:
        break;
    }
    return QStringLiteral("none");
}

QString MediumPlace::folderPath(const QString& catalogueFolder) const {
    if (!Connected)
        return QString();
    const QString relative = folderForm(catalogueFolder).mid(1);
    if (Rule == PresenceRule::Identity)
        return pathThroughMount(Mount, folderForm(RootInVolume) + relative);
    if (Rule == PresenceRule::StoredPath)
        return withoutSlash(folderForm(StoredRoot) + relative);
    return QString();
}

QString describeIdentity(const MediumLocation& medium) {
    if (medium.Type == MediaType::AudioCD)
        return QStringLiteral("an audio disc");
    if (!medium.Identity)
        return QStringLiteral("no identity recorded; stored path %1")
            .arg(medium.FirstFolder.isEmpty() ? QStringLiteral("unknown") : medium.FirstFolder);
    const MediumIdentity& id = *medium.Identity;
    if (!id.hasVolume())
        return QStringLiteral("no volume identity; stored path %1").arg(id.ScannedPath);
    QString text = id.FileSystem.isEmpty() ? QStringLiteral("volume") : id.FileSystem;
    if (!id.VolumeLabel.isEmpty())
        text += QStringLiteral(" \"%1\"").arg(id.VolumeLabel);
    text += id.VolumeCreated.isEmpty() ? QStringLiteral(", UUID %1").arg(id.VolumeUuid)
                                       : QStringLiteral(" of %1").arg(id.VolumeCreated);
    if (id.FolderInVolume != QLatin1String("/"))
        text += QStringLiteral(", folder %1").arg(id.FolderInVolume);
    return text;
}

MediumPlace placeOf(const MediumLocation& medium, const QList<MountedVolume>& mounted) {
    QList<const MountedVolume*> candidates;
    QList<MountEntry> mounts;
    for (const MountedVolume& v : mounted) {
        mounts.append(v.Mount);
        if (medium.Identity && !v.Identity.Uuid.isEmpty() &&
            v.Identity.Uuid == medium.Identity->VolumeUuid)
            candidates.append(&v);
    }
    return placeAmong(medium, candidates, mounts);
}

MediaPresence::MediaPresence()
    : MediaPresence(std::make_unique<MountWatch>(), std::make_shared<LinuxVolumeSystem>()) {
}

MediaPresence::MediaPresence(std::unique_ptr<MountWatch> watch,
                             std::shared_ptr<VolumeSystem> system)
    : m_watch(std::move(watch)), m_system(std::move(system)) {
}

MediaPresence::~MediaPresence() = default;

void MediaPresence::setMedia(const QList<MediumLocation>& media) {
    m_media = media;
    m_mediumIndex.clear();
    for (qsizetype i = 0; i < m_media.size(); ++i)
        m_mediumIndex.insert(m_media.at(i).IDMedia, i);
    m_mediaChanged = true;
}

void MediaPresence::readMounts() {
    ++m_tableReads;
    const QList<MountEntry> mounts = parseMountInfo(m_watch->readTable());
    QHash<QString, VolumeIdentity> identities;
    m_mounted.clear();
    m_mounted.reserve(mounts.size());
    for (const MountEntry& m : mounts) {
        MountedVolume v{m, {}};
        if (hasDeviceIdentity(m)) {
            // A mount keeps its identity while it stays: each is probed once.
            const QString key = mountKey(m);
            const auto known = m_identities.constFind(key);
            v.Identity = known != m_identities.cend() ? *known : m_system->Identify(m.Source);
            identities.insert(key, v.Identity);
        }
        m_mounted.append(v);
    }
    m_identities = identities;
}

bool MediaPresence::refresh() {
    const bool tableChanged = m_watch->changed();
    if (!tableChanged && !m_mediaChanged)
        return false;
    if (tableChanged)
        readMounts();
    m_mediaChanged = false;
    ++m_computations;

    QMultiHash<QString, const MountedVolume*> byUuid;
    QList<MountEntry> mounts;
    mounts.reserve(m_mounted.size());
    for (const MountedVolume& v : m_mounted) {
        mounts.append(v.Mount);
        if (!v.Identity.Uuid.isEmpty())
            byUuid.insert(v.Identity.Uuid, &v);
    }
    m_places.clear();
    m_places.reserve(m_media.size());
    for (const MediumLocation& medium : m_media) {
        QList<const MountedVolume*> candidates;
        if (medium.Identity && medium.Identity->hasVolume()) {
            candidates = byUuid.values(medium.Identity->VolumeUuid);
            // QMultiHash gives the latest insertion first: back to table order.
            std::reverse(candidates.begin(), candidates.end());
        }
        m_places.insert(medium.IDMedia, placeAmong(medium, candidates, mounts));
    }
    return true;
}

const MediumPlace* MediaPresence::place(qint32 IDMedia) const {
    const auto it = m_places.constFind(IDMedia);
    return it == m_places.cend() ? nullptr : &*it;
}

const MediumLocation* MediaPresence::medium(qint32 IDMedia) const {
    const auto it = m_mediumIndex.constFind(IDMedia);
    return it == m_mediumIndex.cend() ? nullptr : &m_media.at(*it);
}

} // namespace QuorvaneApp
