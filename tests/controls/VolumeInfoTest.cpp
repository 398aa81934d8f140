// GetUnityInfo over described volumes (a seam instead of hardware and
// mounts) and file-system images made here and probed without mounting.

#include "VolumeInfo.h"
#include "NX_DiskFileInfo_.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace NX_DiskFileInfo;

namespace {

// Volumes described by the test: mountinfo lines, sizes, sysfs files and identities.
class FakeVolumes : public VolumeSystem {
public:
    // Holds text in the mountinfo line format, built up by mount(); MountInfo() hands it back
    // unchanged, so clearing it leaves no mounts at all.
    QByteArray mountInfo;
    // SpaceOf() answers false for a point missing from this map, and the size-0 case sets an entry
    // to {0, 0}.
    QMap<QString, QPair<quint64, quint64>> space; // mount point -> total, free
    QMap<QString, QString> sysfsDirs;             // device -> sysfs folder
    QMap<QString, QByteArray> sysfsFiles;
    QMap<QString, VolumeIdentity> identities;
    bool probeImages = false; // identify devices by probing them as image files
    // Counts only the MountInfo, SpaceOf and CanonicalPath calls, so the empty-path test can check
    // that none of these was reached.
    int calls = 0;

    // Appends one line whose mount id is 30 plus the number of lines so far, giving 30, 31, ... in
    // order. Spaces in the point become \040 as in the real table, so "/media/USB STICK" only
    // matches again if the parser decodes it. The copy in QString(point) is needed because
    // replace() changes the string it is called on.
    void mount(const QString& source, const QString& point, const QString& fs) {
        mountInfo += QStringLiteral("%1 1 0:1 / %2 rw - %3 %4 rw\n")
                         .arg(30 + mountInfo.count('\n'))
                         .arg(QString(point).replace(" ", "\\040"), fs, source)
                         .toUtf8();
    }
    QByteArray MountInfo() override {
        ++calls;
        return mountInfo;
    }
    // Answers false when the point has no entry, and otherwise copies the two described sizes into
    // the out parameters.
    bool SpaceOf(const QString& point, quint64& total, quint64& free) override {
        ++calls;
        if (!space.contains(point))
            return false;
        total = space[point].first;
        free = space[point].second;
        return true;
    }
    // QMap::value gives an empty string for a device or path that was never described, so most
    // volumes have no sysfs data.
    QString SysfsDirOf(const QString& device) override { return sysfsDirs.value(device); }
    QByteArray ReadSysfs(const QString& path) override { return sysfsFiles.value(path); }
    // With probeImages set, the device path is read as an image file by the real probe; otherwise
    // an undescribed device gives a default VolumeIdentity.
    VolumeIdentity Identify(const QString& device) override {
        return probeImages ? LinuxVolumeSystem::probe(device) : identities.value(device);
    }
    // A relative path gives a null string, which the relative-path test relies on; an absolute one
    // is only cleaned of "." and repeated slashes, with no symlinks followed.
    QString CanonicalPath(const QString& path) override {
        ++calls;
        return path.startsWith('/') ? QDir::cleanPath(path) : QString();
    }
};

// Builds a new reader for each call, so the only state shared between calls is the one in volumes.
MediaInfo infoOf(const std::shared_ptr<FakeVolumes>& volumes, const QString& path) {
    NX_DiskFileInfo_ c;
    c.setVolumeSystem(volumes);
    return c.GetUnityInfo(path);
}

// Seven mounts of different kinds, each 1000 in size with 333 free. Only sda2, sr0 and sdb1 have
// identities. sdc1 has only a sysfs folder on a usb path and no removable file, and the network
// and tmpfs mounts have no sysfs data.
std::shared_ptr<FakeVolumes> desk() {
    auto v = std::make_shared<FakeVolumes>();
    v->mount("/dev/sda2", "/", "ext4");
    v->mount("/dev/sr0", "/media/cdrom", "iso9660");
    v->mount("//server/share", "/mnt/share", "cifs");
    v->mount("tmpfs", "/tmp", "tmpfs");
    v->mount("/dev/sdb1", "/media/USB STICK", "vfat");
    v->mount("/dev/sdc1", "/media/card", "exfat");
    v->mount("server:/export", "/mnt/nfs", "nfs4");
    for (const char* p :
         {"/", "/media/cdrom", "/mnt/share", "/tmp", "/media/USB STICK", "/media/card", "/mnt/nfs"})
        v->space[p] = {1000, 333};
    v->identities["/dev/sda2"] = {"root", "1b4e28ba-2fa1-11d2-883f-0016d3cca427", "ext4"};
    v->identities["/dev/sr0"] = {"DISC_2009", "2009-07-14-10-20-30-00", "iso9660"};
    v->identities["/dev/sdb1"] = {"USB STICK", "0abc-1234", "vfat"};
    // The partition file sits in the partition's own folder and the removable flag in the disk
    // folder one level up, for both sda and sdb.
    v->sysfsDirs["/dev/sda2"] = "/sys/devices/pci0000:00/ata1/block/sda/sda2";
    v->sysfsFiles["/sys/devices/pci0000:00/ata1/block/sda/sda2/partition"] = "2\n";
    v->sysfsFiles["/sys/devices/pci0000:00/ata1/block/sda/removable"] = "0\n";
    v->sysfsDirs["/dev/sdb1"] = "/sys/devices/pci0000:00/ata2/block/sdb/sdb1";
    v->sysfsFiles["/sys/devices/pci0000:00/ata2/block/sdb/sdb1/partition"] = "1\n";
    v->sysfsFiles["/sys/devices/pci0000:00/ata2/block/sdb/removable"] = "1\n";
    v->sysfsDirs["/dev/sdc1"] = "/sys/devices/pci0000:00/usb2/2-1/host6/block/sdc/sdc1";
    return v;
}

} // namespace

TEST(VolumeInfo, TypeOfEachKindOfVolume) {
    const auto v = desk();
    struct Case {
        const char* path;
        const char* type;
        bool network;
        const char* mountPoint;
    };
    // The last case checks that a mount point matches whole path parts only, so "/media/cdromx"
    // falls back to the root mount.
    const Case cases[] = {
        {"/home/user/docs", "Fixed", false, "/"},
        {"/media/cdrom/setup.exe", "CD-ROM", false, "/media/cdrom"},
        {"/mnt/share/folder", "Network", true, "/mnt/share"},
        {"/mnt/nfs", "Network", true, "/mnt/nfs"},
        {"/tmp/x", "RAM Disk", false, "/tmp"},
        {"/media/USB STICK/photos", "Removable", false, "/media/USB STICK"},
        {"/media/card", "Removable", false, "/media/card"}, // on a USB bus
        {"/media/cdromx", "Fixed", false, "/"},             // a name that only begins alike
    };
    for (const Case& c : cases) {
        const MediaInfo m = infoOf(v, c.path);
        EXPECT_EQ(m.UnityType, c.type) << c.path;
        EXPECT_EQ(m.UnityIsNetwork, c.network) << c.path;
        // DriveLetter carries the mount point that was found for the path.
        EXPECT_EQ(m.DriveLetter, c.mountPoint) << c.path;
    }
}

// Used space is total minus free, here 1000 - 333 = 667, giving 66.7 and 33.3 percent. The root
// ext4 UUID keeps only its first eight hex digits. The iso9660 id "2009-07-14-..." loses its
// dashes and keeps "20090714", giving "2009-0714". Mounts without an identity give empty texts.
TEST(VolumeInfo, LabelSerialSizesAndPercentages) {
    const auto v = desk();
    const MediaInfo stick = infoOf(v, "/media/USB STICK");
    EXPECT_EQ(stick.UnityLabel, "USB STICK");
    EXPECT_EQ(stick.UnitySerialNumber, "0ABC-1234");
    EXPECT_EQ(stick.UnityPartitionType, "vfat");
    EXPECT_EQ(stick.UnitySize, 1000.0);
    EXPECT_EQ(stick.UnityFreeSpace, 333.0);
    EXPECT_EQ(stick.UnityUsedSpace, 667.0);
    EXPECT_FLOAT_EQ(stick.UnityFreeSpacePerc, 33.3f);
    EXPECT_FLOAT_EQ(stick.UnityUsedSpacePerc, 66.7f);
    const MediaInfo root = infoOf(v, "/");
    EXPECT_EQ(root.UnitySerialNumber, "1B4E-28BA");
    EXPECT_EQ(root.UnityLabel, "root");
    EXPECT_EQ(infoOf(v, "/media/cdrom").UnitySerialNumber, "2009-0714");
    EXPECT_EQ(infoOf(v, "/mnt/share").UnitySerialNumber, "");
    EXPECT_EQ(infoOf(v, "/tmp").UnityLabel, "");
}

// Values are upper-cased and split 4-4. A short value is padded at the left to eight digits, so
// "abc-1234" gives "0ABC-1234", while a longer one keeps its first eight digits after dashes are
// dropped.
TEST(VolumeInfo, SerialTexts) {
    EXPECT_EQ(formatSerial(0xABC1234), "0ABC-1234");
    EXPECT_EQ(formatSerial(0xFEDC1234), "FEDC-1234");
    EXPECT_EQ(formatSerial(0), "0000-0000");
    EXPECT_EQ(serialFromUuid("abc-1234"), "0ABC-1234");
    EXPECT_EQ(serialFromUuid("fedc1234-0000-4000-8000-000000000000"), "FEDC-1234");
    EXPECT_EQ(serialFromUuid("1A2B3C4D5E6F7081"), "1A2B-3C4D"); // NTFS serial
    EXPECT_EQ(serialFromUuid(""), "");
}

// On an exact tie the tenth goes to the even digit: 1.25 gives 1.2 and 1.35 gives 1.4. 1/3 gives
// 33.3.
TEST(VolumeInfo, PercentagesRoundToOneDecimalTiesToEven) {
    EXPECT_FLOAT_EQ(percentOneDecimal(333, 1000), 33.3f);
    EXPECT_FLOAT_EQ(percentOneDecimal(667, 1000), 66.7f);
    EXPECT_FLOAT_EQ(percentOneDecimal(250, 1000), 25.0f);
    EXPECT_FLOAT_EQ(percentOneDecimal(125, 10000), 1.2f); // 1.25: tie to even
    EXPECT_FLOAT_EQ(percentOneDecimal(135, 10000), 1.4f); // 1.35: tie to even
    EXPECT_FLOAT_EQ(percentOneDecimal(1, 3), 33.3f);
}

// The same reader and fake are reused, so changing v between calls changes what the reader sees
// next.
TEST(VolumeInfo, EmptyLetterTouchesNothingAndBadPathsGiveEmptyRecords) {
    const auto v = desk();
    NX_DiskFileInfo_ c;
    c.setVolumeSystem(v);
    EXPECT_EQ(c.GetUnityInfo("").UnityType, "");
    // An empty path returns the empty record before any call to the volume system.
    EXPECT_EQ(v->calls, 0);
    const MediaInfo relative = c.GetUnityInfo("relative/path");
    EXPECT_EQ(relative.UnityType, "");
    EXPECT_FALSE(c.LastError().isEmpty());
    // A size-0 volume is refused with an error rather than reported.
    v->space["/tmp"] = {0, 0}; // a volume of size 0
    EXPECT_EQ(c.GetUnityInfo("/tmp").UnityType, "");
    EXPECT_FALSE(c.LastError().isEmpty());
    v->mountInfo.clear();
    EXPECT_EQ(c.GetUnityInfo("/home").DriveLetter, "");
}

// The garbage and empty lines are dropped, leaving three entries. Optional fields such as
// "shared:12" before the "-" are skipped, and the fields after the "-" give the file system and
// the source.
TEST(VolumeInfo, MountTableParsing) {
    const QByteArray text = "22 1 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
                            "36 22 8:1 / /media/my\\040disk rw master:1 - ext4 /dev/sda1 rw\n"
                            "37 22 8:1 / /media/my\\040disk rw - btrfs /dev/sdz9 rw\n"
                            "garbage line\n\n";
    const QList<MountEntry> mounts = parseMountInfo(text);
    ASSERT_EQ(mounts.size(), 3);
    EXPECT_EQ(mounts[1].MountPoint, "/media/my disk");
    EXPECT_EQ(mounts[1].FileSystem, "ext4");
    EXPECT_EQ(mounts[1].Source, "/dev/sda1");
    // The later of two mounts on one point hides the earlier.
    EXPECT_EQ(mountOf(mounts, "/media/my disk/a").Source, "/dev/sdz9");
    // No entry covers /home, since the table has no "/" mount, so the result is a default entry
    // with a null mount point.
    EXPECT_TRUE(mountOf(mounts, "/home").MountPoint.isNull());
}

namespace {

// Because a folder list is passed, findExecutable searches only these four folders and not PATH;
// an empty result makes the caller skip.
QString tool(const char* name) {
    return QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
}

// True only when the program ends within 60 s, normally and with code 0; a program that fails to
// start makes waitForFinished return false.
bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

// "-C" makes an image file of 1440 KiB, "-n" sets the label and "-i" the volume id. The second
// half mounts that file in the fake with probeImages set, so GetUnityInfo reads the real image,
// and 250 free of 1000 gives 25 and 75 percent.
TEST(VolumeImages, FatImageGivesItsVolumeIdAndLabel) {
    const QString mkfs = tool("mkfs.vfat");
    if (mkfs.isEmpty())
        GTEST_SKIP() << "mkfs.vfat is missing (scripts/setup test installs dosfstools)";
    const QString image = QuorvaneTest::makeTempFolder("qv-img") + "/fat.img";
    ASSERT_TRUE(run(mkfs, {"-C", image, "1440", "-n", "QVSTICK", "-i", "0ABC1234"}));
    const VolumeIdentity id = LinuxVolumeSystem::probe(image);
    EXPECT_EQ(id.Type, "vfat");
    EXPECT_EQ(id.Label, "QVSTICK");
    EXPECT_EQ(serialFromUuid(id.Uuid), "0ABC-1234");

    auto v = std::make_shared<FakeVolumes>();
    v->probeImages = true;
    v->mount(image, "/media/stick", "vfat");
    v->space["/media/stick"] = {1000, 250};
    const MediaInfo m = infoOf(v, "/media/stick/file");
    EXPECT_EQ(m.UnitySerialNumber, "0ABC-1234");
    EXPECT_EQ(m.UnityLabel, "QVSTICK");
    EXPECT_FLOAT_EQ(m.UnityFreeSpacePerc, 25.0f);
    EXPECT_FLOAT_EQ(m.UnityUsedSpacePerc, 75.0f);
}

TEST(VolumeImages, Ext4ImageGivesTheStartOfItsUuid) {
    const QString mkfs = tool("mkfs.ext4");
    if (mkfs.isEmpty())
        GTEST_SKIP() << "mkfs.ext4 is missing (scripts/setup test installs e2fsprogs)";
    const QString image = QuorvaneTest::makeTempFolder("qv-img") + "/ext.img";
    QFile f(image);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // mkfs.ext4 needs an existing file of the wanted size, and "-F" lets it write onto a regular
    // file.
    ASSERT_TRUE(f.resize(4 * 1024 * 1024));
    f.close();
    ASSERT_TRUE(run(mkfs, {"-q", "-F", "-L", "archive disk", "-U",
                           "fedc1234-5678-4abc-8def-0123456789ab", image}));
    const VolumeIdentity id = LinuxVolumeSystem::probe(image);
    EXPECT_EQ(id.Type, "ext4");
    EXPECT_EQ(id.Label, "archive disk");
    EXPECT_EQ(serialFromUuid(id.Uuid), "FEDC-1234");
}

// 64 KiB of zero bytes carries no file-system signature, and a path that does not exist also gives
// empty fields rather than an error.
TEST(VolumeImages, NotAFileSystem) {
    const QString image = QuorvaneTest::makeTempFolder("qv-img") + "/zero.img";
    QFile f(image);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(65536, '\0'));
    f.close();
    const VolumeIdentity id = LinuxVolumeSystem::probe(image);
    EXPECT_EQ(id.Type, "");
    EXPECT_EQ(id.Uuid, "");
    EXPECT_EQ(LinuxVolumeSystem::probe("/nonexistent").Type, "");
}

// No volume system is set here, so the reader's own default is used on the real machine. Each
// percentage is rounded to a tenth, off by at most 0.05, so their sum may miss 100 by up to 0.1;
// the limit of 0.11 leaves room for float error.
TEST(VolumeInfo, ThisMachinesRootVolume) {
    NX_DiskFileInfo_ c;
    const MediaInfo m = c.GetUnityInfo(QDir::currentPath());
    ASSERT_FALSE(m.UnityType.isEmpty()) << c.LastError().toStdString();
    EXPECT_GT(m.UnitySize, 0.0);
    EXPECT_FALSE(m.UnityPartitionType.isEmpty());
    EXPECT_FALSE(m.DriveLetter.isEmpty());
    EXPECT_NEAR(m.UnityFreeSpacePerc + m.UnityUsedSpacePerc, 100.0, 0.11);
}
