#include "FileStorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace QuorvaneSDK {

namespace {

// The file systems of local disks (and of memory). Anything else (NFS, SMB,
// FUSE, 9p, ...) is treated as a network file system.
constexpr qint64 kLocalFileSystems[] = {
    0xEF53,     // ext2/3/4
    0x58465342, // xfs
    0x9123683E, // btrfs
    0xF2F52010, // f2fs
    0x2FC12FC1, // zfs
    0xCA451A4E, // bcachefs
    0x3153464A, // jfs
    0x52654973, // reiserfs
    0x01021994, // tmpfs
    0x858458F6, // ramfs
    0x794C7630, // overlayfs
    0x4D44,     // vfat
    0x2011BAB0, // exfat
    0x5346544E, // ntfs (ntfs3)
    0x9660,     // iso9660
    0x15013346, // udf
    0x4244,     // hfs
    0x482B,     // hfs+
};

bool isLocal(qint64 fsType) {
    for (const qint64 t : kLocalFileSystems)
        if (t == fsType)
            return true;
    return false;
}

bool readsOne(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(1) == "1";
}

} // namespace

FileStorage classifyFileStorage(qint64 fsType, const QString& devicePath, bool removableFlag) {
    if (!isLocal(fsType))
        return FileStorage::Network;
    // USB disks often say they are not removable; their place on the bus tells.
    if (removableFlag || devicePath.contains(QLatin1String("/usb")) ||
        devicePath.contains(QLatin1String("/mmc")))
        return FileStorage::LocalRemovable;
    return FileStorage::LocalFixed;
}

FileStorage fileStorageOf(const QString& path) {
    QFileInfo info(path);
    const QString probe = info.exists() ? info.absoluteFilePath() : info.absolutePath();
    const QByteArray native = QFile::encodeName(probe);
    struct statfs fs {};
    struct stat st {};
    if (statfs(native.constData(), &fs) != 0 || stat(native.constData(), &st) != 0)
        return FileStorage::Network; // unknown: the careful choice
    QString device;
    bool removable = false;
    if (major(st.st_dev) != 0) {
        const QString link =
            QStringLiteral("/sys/dev/block/%1:%2").arg(major(st.st_dev)).arg(minor(st.st_dev));
        device = QFileInfo(link).canonicalFilePath();
        // A partition's flag is on its disk, the folder above it.
        removable = readsOne(link + QStringLiteral("/removable")) ||
                    readsOne(link + QStringLiteral("/../removable"));
    }
    return classifyFileStorage(qint64(fs.f_type), device, removable);
}

} // namespace QuorvaneSDK
