// The presence kept up to date on a thread of its own: places come back by
// signal when a real mount comes and goes (an ext4 image, root only), when
// media are set or added, and when a recheck finds a folder that appeared
// without any mount; nothing is computed while nothing changes.

#include "PresenceMonitor.h"
#include "MountWatch.h"

#include "LoopImage.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace QuorvaneApp;
using namespace QuorvaneSDK;
using QuorvaneTest::LoopImage;
using QuorvaneTest::makeTempFolder;

namespace {

MediumLocation onVolume(qint32 id, const QString& uuid, const QString& folderInVolume) {
    MediumLocation m;
    m.IDMedia = id;
    m.Label = QStringLiteral("Medium %1").arg(id);
    MediumIdentity identity;
    identity.IDMedia = id;
    identity.VolumeUuid = uuid;
    identity.FileSystem = QStringLiteral("ext4");
    identity.FolderInVolume = folderInVolume;
    m.Identity = identity;
    return m;
}

// A medium catalogued before identities were kept, from `folder`.
MediumLocation storedAt(qint32 id, const QString& folder) {
    MediumLocation m;
    m.IDMedia = id;
    m.Label = QStringLiteral("Old %1").arg(id);
    m.FirstFolder = folder + QLatin1Char('/');
    return m;
}

// A mount or unmount made meanwhile by another process (a test running
// beside this one) rightly wakes the monitor, so "nothing computed" is only
// checked over a wait in which the mount table did not change at all.
// A change from just before it was made has a moment to be taken first.
class QuietTable {
public:
    QuietTable() {
        m_watch.readTable();
        QTest::qWait(50);
    }
    bool stayed() { return m_watch.isValid() && !m_watch.changed(); }

private:
    MountWatch m_watch;
};

bool connectedAt(const PresenceMonitor& monitor, qint32 id, const QString& mountPoint) {
    const MediumPlace* p = monitor.place(id);
    return p && p->Connected && p->MountPoint == mountPoint;
}

bool notConnected(const PresenceMonitor& monitor, qint32 id) {
    const MediumPlace* p = monitor.place(id);
    return p && !p->Connected;
}

TEST(PresenceMonitor, FollowsARealVolumeWhereverItIsMountedWithoutWorkInBetween) {
    LoopImage image(QStringLiteral("FOLLOWED"));
    if (!image.usable())
        GTEST_SKIP() << image.reason().toStdString();
    const QString places = QDir(makeTempFolder(QStringLiteral("qv-follow"))).canonicalPath();
    PresenceMonitor monitor;
    monitor.setMedia({onVolume(1, image.uuid(), QStringLiteral("/"))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return notConnected(monitor, 1); }));

    // Only the mount table's own signal wakes the monitor: nobody asks.
    ASSERT_TRUE(image.mount(places + "/one")) << image.reason().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return connectedAt(monitor, 1, places + "/one"); }));
    QuietTable table;
    const int updates = monitor.updates();
    QTest::qWait(300);
    if (table.stayed()) {
        EXPECT_EQ(monitor.updates(), updates); // the table stays: nothing computed
    }

    ASSERT_TRUE(image.unmount());
    ASSERT_TRUE(image.mount(places + "/two")) << image.reason().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return connectedAt(monitor, 1, places + "/two"); }));
    EXPECT_EQ(monitor.place(1)->Folder, places + "/two");
    EXPECT_EQ(monitor.place(1)->Rule, PresenceRule::Identity);

    ASSERT_TRUE(image.unmount());
    EXPECT_TRUE(QTest::qWaitFor([&] { return notConnected(monitor, 1); }));
}

TEST(PresenceMonitor, MediaAddedAndFoldersThatAppearWithoutAMount) {
    const QString root = QDir(makeTempFolder(QStringLiteral("qv-follow"))).canonicalPath();
    QDir().mkpath(root + "/here");
    PresenceMonitor monitor;
    EXPECT_EQ(monitor.place(1), nullptr);
    monitor.setMedia({storedAt(1, root + "/here")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.place(1) && monitor.place(1)->Connected; }));
    EXPECT_EQ(monitor.place(1)->Rule, PresenceRule::StoredPath);
    EXPECT_EQ(monitor.place(1)->Folder, root + "/here");
    EXPECT_EQ(monitor.medium(1)->Label, "Old 1");

    // A medium more, whose folder is not there yet.
    monitor.addMedium(storedAt(2, root + "/later"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notConnected(monitor, 2); }));
    EXPECT_TRUE(monitor.place(1)->Connected);
    EXPECT_EQ(monitor.medium(2)->Label, "Old 2");

    // The folder appears: no mount changed, so only a recheck sees it.
    QDir().mkpath(root + "/later");
    QuietTable table;
    const int updates = monitor.updates();
    QTest::qWait(200);
    if (table.stayed()) {
        EXPECT_EQ(monitor.updates(), updates);
        EXPECT_FALSE(monitor.place(2)->Connected);
    }
    monitor.recheck();
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.place(2)->Connected; }));

    // A newer record of a medium replaces the one followed.
    MediumLocation renamed = storedAt(2, root + "/later");
    renamed.Label = QStringLiteral("Renamed");
    monitor.addMedium(renamed);
    EXPECT_EQ(monitor.medium(2)->Label, "Renamed");
    monitor.setMedia({});
    EXPECT_EQ(monitor.medium(1), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return monitor.places().isEmpty(); }));
}

} // namespace
