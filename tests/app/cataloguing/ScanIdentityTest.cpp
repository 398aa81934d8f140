// The identity a run records for its medium: where the scanned folder and
// the folder names lie inside the volume, whatever it is mounted on; kept
// on both engines, renewed by updates.

#include "ScanIdentity.h"
#include "ScanFixture.h"

#include "catalogue/MediumIdentityStore.h"

#include <QDir>

using namespace QuorvaneSDK;
using namespace QuorvaneCataloguing;
using NX_DiskFileInfo::MountEntry;
using NX_DiskFileInfo::VolumePlace;

namespace QuorvaneTest {
namespace {

// mountPoint is where the volume is mounted, root is the folder of the volume that appears there
// (a bind mount shows a subfolder), and source is the device or share. The identity gets the label
// "LABEL", the given uuid and file system, and a capacity of 1000.
VolumePlace placeOn(const QString& mountPoint, const QString& root, const QString& source,
                    const QString& uuid, const QString& fs = QStringLiteral("ext4")) {
    VolumePlace p;
    p.Mount.MountPoint = mountPoint;
    p.Mount.Root = root;
    p.Mount.Source = source;
    p.Mount.FileSystem = fs;
    p.Identity = {QStringLiteral("LABEL"), uuid, fs};
    p.Capacity = 1000;
    return p;
}

// RootInVolume is the mount's root with a trailing slash, and FolderInVolume is the start folder
// made relative to the mount point and placed under that root: a bind of "/photos" on "/srv/pics"
// and a start of "/srv/pics/2009" give "/photos/2009/".
TEST(ScanIdentity, PlacesTheScannedFolderInsideItsVolume) {
    const VolumePlace usb = placeOn("/media/usb", "/", "/dev/sdb1", "U-1");
    const VolumePlace bind = placeOn("/srv/pics", "/photos", "/dev/sdb1", "U-1");
    const VolumePlace share = placeOn("/mnt/share", "/", "//server/share", "");
    // When names are taken from the system root, or no mount is found, there is no uuid and the
    // folder is "/". A share keeps its relative folder but has no uuid.
    const struct {
        const char* what;
        VolumePlace place;
        QString catalogueRoot, start;
        QString uuid, root, folder;
    } cases[] = {
        {"the whole volume", usb, "/media/usb", "/media/usb", "U-1", "/", "/"},
        {"a folder of it", usb, "/media/usb", "/media/usb/a b/c", "U-1", "/", "/a b/c/"},
        {"names from the root of the system", usb, "/", "/media/usb/c", "", "/", "/"},
        {"through a bind mount", bind, "/srv/pics", "/srv/pics/2009", "U-1", "/photos/",
         "/photos/2009/"},
        {"a share has no identity", share, "/mnt/share", "/mnt/share/docs", "", "/", "/docs/"},
        {"no mount found", VolumePlace(), "/", "/x", "", "/", "/"},
    };
    // Each field is checked, and the case's description is printed with any failure.
    for (const auto& c : cases) {
        const MediumIdentity id = scanIdentity(c.place, c.catalogueRoot, c.start);
        EXPECT_EQ(id.VolumeUuid, c.uuid) << c.what;
        EXPECT_EQ(id.RootInVolume, c.root) << c.what;
        EXPECT_EQ(id.FolderInVolume, c.folder) << c.what;
        EXPECT_EQ(id.ScanRoot, c.catalogueRoot) << c.what;
        EXPECT_EQ(id.ScannedPath, c.start) << c.what;
    }
    // Label, file system and capacity are copied from the place as they are.
    const MediumIdentity id = scanIdentity(usb, "/media/usb", "/media/usb");
    EXPECT_EQ(id.VolumeLabel, "LABEL");
    EXPECT_EQ(id.FileSystem, "ext4");
    EXPECT_EQ(id.Capacity, 1000);
}

TEST(ScanIdentity, ADiscGivesItsCreationTime) {
    // Only iso9660 gives a time. Dash-separated fields become "date time", dropping any trailing
    // hundredths field; text that does not parse, or another file system, gives an empty result.
    EXPECT_EQ(isoCreationTime("iso9660", "2009-07-14-10-20-30-00"), "2009-07-14 10:20:30");
    EXPECT_EQ(isoCreationTime("iso9660", "2009-07-14-10-20-30"), "2009-07-14 10:20:30");
    EXPECT_EQ(isoCreationTime("iso9660", "not a date"), "");
    EXPECT_EQ(isoCreationTime("udf", "2009-07-14-10-20-30-00"), "");
    // On a disc, the uuid given to placeOn is the source of VolumeCreated.
    const MediumIdentity disc =
        scanIdentity(placeOn("/media/cd", "/", "/dev/sr0", "2009-07-14-10-20-30-00", "iso9660"),
                     "/media/cd", "/media/cd");
    EXPECT_EQ(disc.VolumeCreated, "2009-07-14 10:20:30");
}

// On the same volume the folders merge to their common ancestor: "/photos/2009/" and
// "/photos/2010/" give "/photos/". ScannedPath merges the same way while ScanRoot is unchanged.
TEST(ScanIdentity, AnAppendingUpdateKeepsBothScansFolders) {
    MediumIdentity before;
    before.VolumeUuid = QStringLiteral("U-1");
    before.FolderInVolume = QStringLiteral("/photos/2009/");
    before.ScanRoot = QStringLiteral("/media/usb");
    before.ScannedPath = QStringLiteral("/media/usb/photos/2009");
    MediumIdentity now = before;
    now.FolderInVolume = QStringLiteral("/photos/2010/");
    now.ScannedPath = QStringLiteral("/media/usb/photos/2010");
    MediumIdentity merged = mergedIdentity(before, now);
    EXPECT_EQ(merged.FolderInVolume, "/photos/");
    EXPECT_EQ(merged.ScannedPath, "/media/usb/photos");

    // With a different ScanRoot, the volume-relative folder still merges, but ScannedPath becomes
    // the new one.
    now.ScanRoot = QStringLiteral("/run/media/usb"); // mounted elsewhere this time
    now.ScannedPath = QStringLiteral("/run/media/usb/photos/2010");
    merged = mergedIdentity(before, now);
    EXPECT_EQ(merged.FolderInVolume, "/photos/");
    EXPECT_EQ(merged.ScannedPath, now.ScannedPath);

    // A different uuid means a different volume, so nothing of before is kept.
    now.VolumeUuid = QStringLiteral("U-2"); // another volume: the new one alone
    EXPECT_EQ(mergedIdentity(before, now), now);
}

class ScanIdentityRun : public ScanTest {
protected:
    // Reads back what the run stored for the medium; empty when nothing was stored.
    std::optional<MediumIdentity> stored(qint32 media) {
        return MediumIdentityStore(db()).identity(media);
    }
};

TEST_P(ScanIdentityRun, EveryRunRecordsTheMediumsIdentity) {
    writeFile(root + "/2009/a.txt", "a");
    writeFile(root + "/2010/b.txt", "b");
    // Taken as a canonical path, so that the mount point that the fixture and the place source
    // report is the same string that the scanned paths begin with.
    const QString start = QDir(root).canonicalPath();
    mountPoint = start;
    volumePlace = [start](const QString&) {
        VolumePlace p = placeOn(start, "/", "/dev/sdb1", "U-1");
        p.Identity.Label = QStringLiteral("STICK");
        return p;
    };
    // Only the folder 2009 first.
    const QString whole = root;
    // The scan starts in a subfolder while the volume is mounted on the whole tree, so
    // FolderInVolume is "/2009/" and not "/".
    root = whole + "/2009";
    scan(QStringLiteral("Stick"));
    const qint32 media = engine().media().id;
    ASSERT_GT(media, 0);
    std::optional<MediumIdentity> id = stored(media);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->VolumeUuid, "U-1");
    EXPECT_EQ(id->VolumeLabel, "STICK");
    EXPECT_EQ(id->FolderInVolume, "/2009/");
    EXPECT_EQ(id->RootInVolume, "/");
    EXPECT_EQ(id->ScanRoot, start);

    // Appending 2010: the medium's folder holds both.
    host().answerYes = false;
    // With the answer false, the update appends, and "/2009/" merged with "/2010/" gives "/".
    root = whole + "/2010";
    scan(QString(), true, media);
    EXPECT_EQ(stored(media)->FolderInVolume, "/");
    // Cleaned and scanned again: the new folder alone.
    host().answerYes = true;
    // With the answer true, the update cleans the medium first, so the identity comes from this
    // scan alone.
    scan(QString(), true, media);
    EXPECT_EQ(stored(media)->FolderInVolume, "/2010/");
    // Three runs on one medium still leave a single identity row.
    EXPECT_EQ(scalar("SELECT count(*) FROM MediaIdentity"), 1);
}

// Instantiates the parameterised tests of this fixture; without it their bodies never run.
QUORVANE_ENGINE_TEST_SUITE(ScanIdentityRun);

} // namespace
} // namespace QuorvaneTest
