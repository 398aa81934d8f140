// Which media are connected: the identity rule over described mounts (real
// folders, a mount table of the test's own), the stored-path rule, the
// paths files get, and the real mount table watched while an ext4 image is
// mounted and unmounted (root only).

#include "MediaPresence.h"
#include "FileLocation.h"
#include "LoopImage.h"
#include "TestEnvironment.h"

#include "VolumePlace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <gtest/gtest.h>

using namespace QuorvaneApp;
using namespace QuorvaneSDK;
using NX_DiskFileInfo::MountEntry;
using NX_DiskFileInfo::VolumeIdentity;
using QuorvaneTest::LoopImage;
using QuorvaneTest::makeTempFolder;

namespace {

// The same identifier stands for the test volume in mounts and media alike; the code only compares
// it for equality.
const QString kUuid = QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427");

// Builds one entry of a mount list: a mount-table row plus the identity probed for its device.
// root is the folder of the volume shown at the mount point. It is "/" for a whole volume and some
// other folder for a bind mount.
MountedVolume volume(const QString& point, const QString& uuid, const QString& fs = "ext4",
                     const QString& root = "/", const QString& label = QString()) {
    MountEntry m;
    m.MountPoint = point;
    m.FileSystem = fs;
    m.Source = QStringLiteral("/dev/sdz1");
    m.Root = root;
    return {m, VolumeIdentity{label, uuid, fs}};
}

// Builds medium 7, identified by its volume's id, file system and label plus the folder scanned
// within that volume. It has no stored scan path, so presence can only come from the identity
// rule.
MediumLocation withVolume(const QString& folderInVolume, const QString& uuid = kUuid,
                          const QString& fs = "ext4", const QString& label = QString()) {
    MediumLocation m;
    m.IDMedia = 7;
    m.Label = QStringLiteral("Holidays");
    MediumIdentity id;
    id.IDMedia = 7;
    id.VolumeUuid = uuid;
    id.FileSystem = fs;
    id.VolumeLabel = label;
    id.FolderInVolume = folderInVolume;
    m.Identity = id;
    return m;
}

class Presence : public ::testing::Test {
protected:
    // These folders exist so that connected cases resolve to real paths. usb/photos/2010 is
    // deliberately not created.
    void SetUp() override {
        root = QDir(makeTempFolder(QStringLiteral("qv-presence"))).canonicalPath();
        for (const char* f :
             {"usb/photos/2009", "elsewhere/photos", "bind/2009", "share/docs", "old/letters"})
            QDir().mkpath(root + '/' + f);
    }
    QString root;
};

TEST_F(Presence, TheIdentityRuleFindsTheVolumeWhereverItIsMounted) {
    const struct {
        const char* what;
        MediumLocation medium;
        QList<MountedVolume> mounted;
        bool connected;
        QString folder;
    } cases[] = {
        {"mounted elsewhere",
         withVolume("/photos/"),
         {volume(root + "/other", "x"), volume(root + "/usb", kUuid)},
         true,
         root + "/usb/photos"},
        {"the whole volume", withVolume("/"), {volume(root + "/usb", kUuid)}, true, root + "/usb"},
        {"folder gone from the volume",
         withVolume("/photos/2010/"),
         {volume(root + "/usb", kUuid)},
         false,
         root + "/usb/photos/2010"},
        {"not mounted", withVolume("/photos/"), {volume(root + "/usb", "another")}, false, ""},
        {"mounted through another driver",
         withVolume("/photos/", kUuid, "ntfs3"),
         {volume(root + "/usb", kUuid, "fuseblk")},
         true,
         root + "/usb/photos"},
        {"a bind mount of the folder",
         withVolume("/photos/2009/"),
         {volume(root + "/bind", kUuid, "ext4", "/photos")},
         true,
         root + "/bind/2009"},
        {"a bind mount of another folder",
         withVolume("/photos/"),
         {volume(root + "/bind", kUuid, "ext4", "/music")},
         false,
         ""},
        {"the second of two mounts",
         withVolume("/photos/"),
         {volume(root + "/bind", kUuid, "ext4", "/music"), volume(root + "/elsewhere", kUuid)},
         true,
         root + "/elsewhere/photos"},
        {"a disc with its volume id",
         withVolume("/", "2009-07-14-10-20-30-00", "iso9660", "DISC"),
         {volume(root + "/usb", "2009-07-14-10-20-30-00", "iso9660", "/", "DISC")},
         true,
         root + "/usb"},
        {"another disc of the same moment",
         withVolume("/", "2009-07-14-10-20-30-00", "iso9660", "DISC"),
         {volume(root + "/usb", "2009-07-14-10-20-30-00", "iso9660", "/", "OTHER")},
         false,
         ""},
        {"a stored folder that steps out",
         withVolume("/photos/../../"),
         {volume(root + "/usb", kUuid)},
         false,
         ""},
    };
    // Traced cases: "mounted elsewhere" skips the first mount, whose id differs, and joins /usb
    // with /photos. A ntfs3 medium still matches a fuseblk mount, so the file-system name does not
    // have to match. A bind mount of /photos serving /photos/2009/ maps to /bind/2009, but a bind
    // mount of /music does not serve /photos. For the two discs with equal ids, only the matching
    // label connects.
    for (const auto& c : cases) {
        const MediumPlace p = placeOf(c.medium, c.mounted);
        EXPECT_EQ(p.Rule, PresenceRule::Identity) << c.what;
        EXPECT_EQ(p.Connected, c.connected) << c.what;
        // When the volume is present but the folder is missing, Folder still holds the computed
        // path while Connected is false. In every other unconnected case Folder is empty.
        EXPECT_EQ(p.Folder, c.folder) << c.what;
        EXPECT_EQ(p.IDMedia, 7) << c.what;
        // MountPoint is set exactly when the medium counts as connected.
        EXPECT_EQ(p.MountPoint.isEmpty(), !c.connected) << c.what;
    }
}

TEST_F(Presence, WithoutIdentityTheStoredPathDecides) {
    MediumLocation share;
    share.Label = QStringLiteral("Share");
    MediumIdentity id; // a network share: no volume identity
    id.ScanRoot = root + "/share";
    id.ScannedPath = root + "/share/docs";
    share.Identity = id;
    MediumLocation old;
    old.Label = QStringLiteral("Old");
    old.FirstFolder = root + "/old/letters/";
    MediumLocation oldRoot = old;
    oldRoot.FirstFolder = QStringLiteral("/");
    MediumLocation gone = old;
    gone.FirstFolder = root + "/nowhere/";
    MediumLocation stepping = old;
    stepping.FirstFolder = root + "/old/../old/letters/";
    MediumLocation disc = old;
    // An audio disc is given no presence rule at all, even though it has a stored folder.
    disc.Type = MediaType::AudioCD;

    // The only mount is "/" with an empty id, so no volume identity can match. The stored-path
    // rule decides every case.
    const QList<MountedVolume> mounted{volume("/", "")};
    const struct {
        const char* what;
        MediumLocation medium;
        PresenceRule rule;
        bool connected;
        QString folder;
    } cases[] = {
        {"a share where it was", share, PresenceRule::StoredPath, true, root + "/share/docs"},
        {"an old medium where it was", old, PresenceRule::StoredPath, true, root + "/old/letters"},
        {"an old medium of a whole volume", oldRoot, PresenceRule::StoredPath, false, "/"},
        {"an old medium gone", gone, PresenceRule::StoredPath, false, root + "/nowhere"},
        {"a stored path that steps", stepping, PresenceRule::StoredPath, false,
         root + "/old/../old/letters"},
        {"an audio disc", disc, PresenceRule::None, false, ""},
    };
    for (const auto& c : cases) {
        const MediumPlace p = placeOf(c.medium, mounted);
        EXPECT_EQ(p.Rule, c.rule) << c.what;
        EXPECT_EQ(p.Connected, c.connected) << c.what;
        EXPECT_EQ(p.Folder, c.folder) << c.what;
    }
    EXPECT_EQ(placeOf(share, mounted).MountPoint, "/");
    // For the share, folder names are taken under its scan root: "/docs/sub/" becomes
    // root/share/docs/sub. The old medium's names are already full paths and only lose the
    // trailing slash.
    EXPECT_EQ(placeOf(share, mounted).folderPath("/docs/sub/"), root + "/share/docs/sub");
    EXPECT_EQ(placeOf(old, mounted).folderPath(root + "/old/letters/"), root + "/old/letters");
}

TEST_F(Presence, FolderNamesBecomePathsThroughTheMount) {
    MediumLocation m = withVolume("/photos/");
    // A RootInVolume of "/" means stored folder names start at the volume's root.
    m.Identity->RootInVolume = QStringLiteral("/");
    MediumPlace p = placeOf(m, {volume(root + "/usb", kUuid)});
    ASSERT_TRUE(p.Connected);
    EXPECT_EQ(p.folderPath("/photos/2009/"), root + "/usb/photos/2009");
    EXPECT_EQ(p.folderPath("/"), root + "/usb");

    // Names that started from a folder of the volume (a bind mount then).
    m = withVolume("/photos/2009/");
    // Here stored names start at /photos/, so "/2009/" stands for /photos/2009 in the volume. On
    // the whole-volume mount that gives usb/photos/2009. On a bind mount of /photos/2009 it is the
    // mount point itself, and "/" (that is /photos) lies outside the mount and gives "".
    m.Identity->RootInVolume = QStringLiteral("/photos/");
    p = placeOf(m, {volume(root + "/usb", kUuid)});
    ASSERT_TRUE(p.Connected);
    EXPECT_EQ(p.folderPath("/2009/"), root + "/usb/photos/2009");
    p = placeOf(m, {volume(root + "/bind", kUuid, "ext4", "/photos/2009")});
    ASSERT_TRUE(p.Connected);
    EXPECT_EQ(p.folderPath("/2009/"), root + "/bind");
    EXPECT_EQ(p.folderPath("/"), ""); // not shown by that mount

    // A place that was never resolved gives an empty path for every name.
    EXPECT_EQ(MediumPlace().folderPath("/x/"), ""); // not connected
}

TEST_F(Presence, DescribesWhatIdentifiesAMedium) {
    MediumLocation m = withVolume("/photos/", kUuid, "ext4", "HOLIDAYS");
    EXPECT_EQ(describeIdentity(m), "ext4 \"HOLIDAYS\", UUID " + kUuid + ", folder /photos/");
    m = withVolume("/", "2009-07-14-10-20-30-00", "iso9660", "DISC");
    m.Identity->VolumeCreated = QStringLiteral("2009-07-14 10:20:30");
    // With a creation time recorded, the disc is described by label and time instead of by its id.
    EXPECT_EQ(describeIdentity(m), "iso9660 \"DISC\" of 2009-07-14 10:20:30");
    MediumLocation old;
    old.FirstFolder = QStringLiteral("/a/");
    EXPECT_EQ(describeIdentity(old), "no identity recorded; stored path /a/");
    old.Label = QStringLiteral("Old");
    EXPECT_EQ(notConnectedText(old), "medium Old is not connected (no identity recorded; stored "
                                     "path /a/)");
}

// Identities as the test describes them; counts the probes.
class DescribedVolumes : public NX_DiskFileInfo::VolumeSystem {
public:
    // Identity per device path; a device not in the map gets an empty identity.
    QMap<QString, VolumeIdentity> identities;
    // Counts Identify calls, so a test can check that a device is probed only once.
    int probes = 0;
    // Returns nothing, because the mount table comes from the MountWatch file given to
    // MediaPresence.
    QByteArray MountInfo() override { return {}; }
    bool SpaceOf(const QString&, quint64&, quint64&) override { return false; }
    QString SysfsDirOf(const QString&) override { return {}; }
    QByteArray ReadSysfs(const QString&) override { return {}; }
    VolumeIdentity Identify(const QString& device) override {
        ++probes;
        return identities.value(device);
    }
    // Paths are returned unchanged, so the test's paths are compared exactly as written.
    QString CanonicalPath(const QString& path) override { return path; }
};

TEST_F(Presence, ComputesOnlyWhenSomethingChanged) {
    const QString table = root + "/mountinfo";
    QFile f(table);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Three rows in the kernel's mountinfo layout: the root on /dev/sda1, the test volume on
    // /dev/sdb1 under usb, and a cifs share. Only /dev/sdb1 has an identity here.
    f.write(QStringLiteral("20 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                           "40 20 8:17 / %1/usb rw - ext4 /dev/sdb1 rw\n"
                           "41 20 0:50 / %1/share rw - cifs //server/share rw\n")
                .arg(root)
                .toUtf8());
    f.close();
    auto volumes = std::make_shared<DescribedVolumes>();
    volumes->identities["/dev/sdb1"] = {"USB", kUuid, "ext4"};
    // The volume system is shared, not handed over, so the test can still read its probe count
    // after MediaPresence uses it.
    MediaPresence presence(std::make_unique<MountWatch>(table), volumes);

    MediumLocation usb = withVolume("/photos/");
    MediumLocation other = withVolume("/", "not-mounted");
    other.IDMedia = 8;
    presence.setMedia({usb, other});
    EXPECT_TRUE(presence.refresh());
    ASSERT_NE(presence.place(7), nullptr);
    EXPECT_TRUE(presence.place(7)->Connected);
    EXPECT_EQ(presence.place(7)->MountPoint, root + "/usb");
    EXPECT_FALSE(presence.place(8)->Connected);
    // An id not among the media gives a null place, while medium() returns the stored medium even
    // when it is not connected.
    EXPECT_EQ(presence.place(9), nullptr);
    EXPECT_EQ(presence.medium(8)->Identity->VolumeUuid, "not-mounted");
    EXPECT_EQ(volumes->probes, 2); // the devices only, once each

    // With neither the table nor the media changed, refresh reports no change, and the single
    // computation and table read stay at one.
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(presence.refresh());
    EXPECT_EQ(presence.computations(), 1);
    EXPECT_EQ(presence.tableReads(), 1);

    // New media: computed again from the table already read.
    presence.setMedia({usb});
    // New media are placed again from the table already read, and no device is probed again.
    EXPECT_TRUE(presence.refresh());
    EXPECT_EQ(presence.computations(), 2);
    EXPECT_EQ(presence.tableReads(), 1);
    EXPECT_EQ(volumes->probes, 2);
}

TEST(MountTable, TheRealTableIsWatchedAndMediaComeAndGo) {
    LoopImage image(QStringLiteral("WATCHED"));
    // Mounting a loop image needs root, so the test is skipped where the image cannot be used.
    if (!image.usable())
        GTEST_SKIP() << image.reason().toStdString();
    const QString places = QDir(makeTempFolder(QStringLiteral("qv-watch"))).canonicalPath();
    MountWatch watch;
    ASSERT_TRUE(watch.isValid());
    // A fresh watch reports a change until its first read. readTable resets that.
    EXPECT_TRUE(watch.changed()); // nothing read yet
    const QByteArray before = watch.readTable();
    EXPECT_FALSE(watch.changed());

    MediaPresence presence;
    MediumLocation medium = withVolume("/", image.uuid());
    presence.setMedia({medium});
    // A second refresh computes nothing, unless a test running beside this
    // one changed the table since the first (`others` tells).
    MountWatch others;
    // others reads the table at the same moment as presence, so a later change it sees is one that
    // a test running alongside made.
    others.readTable();
    EXPECT_TRUE(presence.refresh());
    EXPECT_FALSE(presence.place(7)->Connected);
    EXPECT_TRUE(!presence.refresh() || others.changed());

    ASSERT_TRUE(image.mount(places + "/one")) << image.reason().toStdString();
    EXPECT_TRUE(watch.changed());
    // changed() does not consume the change; only readTable does.
    EXPECT_TRUE(watch.changed()); // until it is read
    EXPECT_NE(watch.readTable(), before);
    EXPECT_FALSE(watch.changed());
    others.readTable();
    EXPECT_TRUE(presence.refresh());
    EXPECT_TRUE(presence.place(7)->Connected);
    EXPECT_EQ(presence.place(7)->MountPoint, places + "/one");
    EXPECT_TRUE(!presence.refresh() || others.changed());

    ASSERT_TRUE(image.unmount());
    ASSERT_TRUE(image.mount(places + "/two")) << image.reason().toStdString();
    EXPECT_TRUE(presence.refresh());
    // Remounting elsewhere moves Folder to the new mount point.
    EXPECT_EQ(presence.place(7)->Folder, places + "/two");
    ASSERT_TRUE(image.unmount());
    EXPECT_TRUE(presence.refresh());
    EXPECT_FALSE(presence.place(7)->Connected);
}

} // namespace

// One volume unmounted and another mounted at the same place before the
// table is read again: the kernel may give the new mount the old one's ID
// and loop device, and the identity probed for the old volume must not be
// taken for the new one.
TEST(MountTable, AVolumeSwappedBetweenTwoReadsIsProbedAgain) {
    LoopImage first(QStringLiteral("FIRST"));
    LoopImage second(QStringLiteral("SECOND"));
    if (!first.usable() || !second.usable())
        GTEST_SKIP() << (first.usable() ? second : first).reason().toStdString();
    const QString place = QDir(makeTempFolder(QStringLiteral("qv-swap"))).canonicalPath() + "/at";
    MediumLocation one = withVolume("/", first.uuid());
    one.IDMedia = one.Identity->IDMedia = 1;
    MediumLocation two = withVolume("/", second.uuid());
    two.IDMedia = two.Identity->IDMedia = 2;
    MediaPresence presence;
    presence.setMedia({one, two});

    ASSERT_TRUE(first.mount(place)) << first.reason().toStdString();
    // This refresh probes the first image's device at place and connects medium 1.
    presence.refresh();
    ASSERT_TRUE(presence.place(1)->Connected);
    ASSERT_TRUE(first.unmount());
    ASSERT_TRUE(second.mount(place)) << second.reason().toStdString();
    // The new mount sits at the same place and may reuse the old device. The probe has to run
    // again so that medium 1 drops and medium 2 connects.
    presence.refresh();
    EXPECT_FALSE(presence.place(1)->Connected);
    EXPECT_TRUE(presence.place(2)->Connected);
    EXPECT_EQ(presence.place(2)->MountPoint, place);
}
