// Where a catalogue file lies decides whether SQLite maps it into memory
// (a read error of a mapped page would end the program) and whether it
// keeps a write-ahead log (which needs memory shared between processes).

#include "engine/FileStorage.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

using namespace QuorvaneSDK;

namespace {

struct StorageCase {
    const char* what;
    qint64 fsType;
    const char* device;
    bool removable;
    FileStorage expected;
};

constexpr qint64 kExt4 = 0xEF53;
constexpr qint64 kVfat = 0x4D44;
constexpr qint64 kNfs = 0x6969;
constexpr qint64 kCifs = 0xFF534D42;
constexpr qint64 kFuse = 0x65735546;

const StorageCase kCases[] = {
    {"internal disk", kExt4, "/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/block/sda/sda2",
     false, FileStorage::LocalFixed},
    {"nvme disk", kExt4, "/sys/devices/pci0000:00/0000:00:1d.0/nvme/nvme0/nvme0n1/nvme0n1p3", false,
     FileStorage::LocalFixed},
    {"memory (no block device)", 0x01021994, "", false, FileStorage::LocalFixed},
    {"USB disk that says it is fixed", kExt4,
     "/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/block/sdb/sdb1", false,
     FileStorage::LocalRemovable},
    {"card reader", kVfat, "/sys/devices/platform/mmc0/mmc_host/mmc0/mmc0:0001/block/mmcblk0",
     false, FileStorage::LocalRemovable},
    {"removable flag", kVfat, "/sys/devices/virtual/block/sdc", true, FileStorage::LocalRemovable},
    {"NFS share", kNfs, "", false, FileStorage::Network},
    {"SMB share", kCifs, "", false, FileStorage::Network},
    {"FUSE mount", kFuse, "", false, FileStorage::Network},
};

} // namespace

TEST(FileStorage, TheKindOfStorageDecidesMapAndLog) {
    for (const StorageCase& c : kCases) {
        const FileStorage s =
            classifyFileStorage(c.fsType, QString::fromLatin1(c.device), c.removable);
        EXPECT_EQ(s, c.expected) << c.what;
        EXPECT_EQ(memoryMapIsSafe(s), c.expected == FileStorage::LocalFixed) << c.what;
        EXPECT_EQ(writeAheadLogIsSafe(s), c.expected != FileStorage::Network) << c.what;
    }
}

// The test's own temporary folder is on a local disk or in memory; a file
// not made yet is judged by its folder; a place that cannot be examined
// gets the most careful answer.
TEST(FileStorage, ATemporaryFolderIsLocal) {
    const QString folder = QuorvaneTest::makeTempFolder(QStringLiteral("qv-storage"));
    EXPECT_NE(fileStorageOf(folder + QStringLiteral("/not-yet.sqlite")), FileStorage::Network);
    EXPECT_EQ(fileStorageOf(folder + QStringLiteral("/no/such/folder/x.sqlite")),
              FileStorage::Network);
}
