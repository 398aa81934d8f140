// Where a path lies inside its file system: the mount table's roots and
// mount ids, paths into a volume and back out through another mount.

#include "VolumePlace.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace NX_DiskFileInfo;

namespace {

// Builds an entry with a fixed source and file system. Root is the folder of the file system shown
// at the point, "/" when the whole volume is mounted.
MountEntry mount(const QString& point, const QString& root = QStringLiteral("/")) {
    MountEntry m;
    m.MountPoint = point;
    m.Root = root;
    m.Source = QStringLiteral("/dev/sdb1");
    m.FileSystem = QStringLiteral("ext4");
    return m;
}

// Root and mount point decode \040, the mount id is the first field and the device the third. The
// block-device mount counts as having a device identity, and the cifs share does not.
TEST(VolumePlace, MountTableGivesRootsIdsAndDevices) {
    const QList<MountEntry> mounts =
        parseMountInfo("36 22 8:17 / /media/usb rw - ext4 /dev/sdb1 rw\n"
                       "37 22 8:17 /photos/my\\040pics /srv/pics rw shared:3 - ext4 /dev/sdb1 rw\n"
                       "38 22 0:50 / /mnt/share rw - cifs //server/share rw\n");
    ASSERT_EQ(mounts.size(), 3);
    EXPECT_EQ(mounts[0].Root, "/");
    EXPECT_EQ(mounts[0].MountId, 36);
    EXPECT_EQ(mounts[0].Device, "8:17");
    EXPECT_EQ(mounts[1].Root, "/photos/my pics");
    EXPECT_EQ(mounts[1].MountPoint, "/srv/pics");
    EXPECT_TRUE(hasDeviceIdentity(mounts[0]));
    EXPECT_FALSE(hasDeviceIdentity(mounts[2]));
}

// Going in drops the mount point, puts Root in front and ends with "/". For example,
// "/srv/pics/2009" under a mount of "/photos" gives "/photos/2009/". A trailing slash on the mount
// point is allowed, and a folder not below the point or a default entry gives "".
TEST(VolumePlace, PathsGoIntoTheVolumeAndOutThroughAnyMount) {
    const struct {
        MountEntry mount;
        QString folder;
        QString inVolume;
    } into[] = {
        {mount("/media/usb"), "/media/usb", "/"},
        {mount("/media/usb"), "/media/usb/a/b", "/a/b/"},
        {mount("/media/usb/"), "/media/usb/a", "/a/"},
        {mount("/media/usb"), "/media/usbx/a", ""}, // not below it
        {mount("/srv/pics", "/photos"), "/srv/pics/2009", "/photos/2009/"},
        {mount("/"), "/home/u", "/home/u/"},
        {MountEntry(), "/x", ""},
    };
    for (const auto& c : into)
        EXPECT_EQ(pathInVolume(c.mount, c.folder), c.inVolume) << c.folder.toStdString();

    // Going out needs the path to lie under Root by whole parts, so "/photosx/" and "/music/" give
    // "". The result has no trailing slash except for "/" itself.
    const struct {
        MountEntry mount;
        QString inVolume;
        QString folder;
    } outOf[] = {
        {mount("/run/media/usb"), "/", "/run/media/usb"},
        {mount("/run/media/usb"), "/a/b/", "/run/media/usb/a/b"},
        {mount("/srv/pics", "/photos"), "/photos/2009/", "/srv/pics/2009"},
        {mount("/srv/pics", "/photos"), "/photos/", "/srv/pics"},
        {mount("/srv/pics", "/photos"), "/music/", ""}, // not shown there
        {mount("/srv/pics", "/photos"), "/photosx/", ""},
        {mount("/"), "/a/", "/a"},
        {mount("/"), "/", "/"},
    };
    for (const auto& c : outOf)
        EXPECT_EQ(pathThroughMount(c.mount, c.inVolume), c.folder) << c.inVolume.toStdString();

    // Makes sure of a leading and a trailing slash; an empty text becomes "/".
    EXPECT_EQ(folderForm(""), "/");
    EXPECT_EQ(folderForm("a/b"), "/a/b/");
    EXPECT_EQ(folderForm("/a/b/"), "/a/b/");
}

// A described volume: one mount, one identity.
class OneVolume : public VolumeSystem {
public:
    // A root mount and a vfat stick at /media/usb, so the longer matching point has to win for
    // paths below it.
    QByteArray MountInfo() override {
        return "20 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
               "40 20 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n";
    }
    // The total tells the stick (4000) from the root (9000); free space is always 1.
    bool SpaceOf(const QString& point, quint64& total, quint64& free) override {
        total = point == "/media/usb" ? 4000 : 9000;
        free = 1;
        return true;
    }
    QString SysfsDirOf(const QString&) override { return {}; }
    QByteArray ReadSysfs(const QString&) override { return {}; }
    // Only the stick is known, and its identity has an empty Type, so the type has to come from
    // the mount's file system.
    VolumeIdentity Identify(const QString& device) override {
        ++probes;
        return device == "/dev/sdb1" ? VolumeIdentity{"STICK", "0ABC-1234", {}} : VolumeIdentity{};
    }
    QString CanonicalPath(const QString& path) override {
        return path.startsWith('/') ? QDir::cleanPath(path) : QString();
    }
    int probes = 0;
};

// "/./" is cleaned away, /media/usb wins over "/" as the mount, and Capacity is the stick's total
// of 4000. A relative path has no canonical form, so it gives an empty place with no mount.
TEST(VolumePlace, APathGivesItsMountIdentityAndPlace) {
    OneVolume system;
    const VolumePlace p = volumePlace("/media/usb/photos/./2009", system);
    EXPECT_EQ(p.CanonicalPath, "/media/usb/photos/2009");
    EXPECT_EQ(p.Mount.MountPoint, "/media/usb");
    EXPECT_EQ(p.PathInVolume, "/photos/2009/");
    EXPECT_EQ(p.Identity.Uuid, "0ABC-1234");
    EXPECT_EQ(p.Identity.Label, "STICK");
    EXPECT_EQ(p.Identity.Type, "vfat"); // from the mount when the probe gave none
    EXPECT_EQ(p.Capacity, 4000u);
    const VolumePlace none = volumePlace("relative", system);
    EXPECT_TRUE(none.CanonicalPath.isEmpty());
    EXPECT_TRUE(none.Mount.MountPoint.isEmpty());
}

} // namespace
