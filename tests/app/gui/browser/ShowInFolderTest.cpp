// "Show in folder" over a private session bus: the file manager's
// org.freedesktop.FileManager1 interface is asked to show the file's URI,
// and where no file manager answers the folder is opened instead.

#include "opening/DesktopLauncher.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace QuorvaneTest {

// The file manager as the bus sees it: notes the items it is asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public slots:
    void ShowItems(const QStringList& uris, const QString& startupId) {
        Q_UNUSED(startupId);
        shown += uris;
    }
};

namespace {

// Opens nothing: notes what it would open.
class OpenRecorder : public QuorvaneGui::DesktopLauncher {
public:
    void open(const QString& path) override { opened << path; }
    QStringList opened;
};

// A dbus-daemon of the test's own, the session bus of this process.
class PrivateBus {
public:
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            reason = QStringLiteral("dbus-daemon is not installed");
            return;
        }
        m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(10000)) {
            reason = QStringLiteral("dbus-daemon did not start");
            return;
        }
        address = QString::fromUtf8(m_daemon.readLine().trimmed());
        // Before the first use of the session bus in this process.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    }
    ~PrivateBus() {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    QString address;
    QString reason;

private:
    QProcess m_daemon;
};

TEST(ShowInFolder, AsksTheFileManagerToSelectTheFileElseOpensItsFolder) {
    PrivateBus bus;
    if (!bus.reason.isEmpty())
        GTEST_SKIP() << bus.reason.toStdString();
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    OpenRecorder launcher;
    QStringList failures;
    QObject::connect(&launcher, &QuorvaneGui::DesktopLauncher::failed,
                     [&](const QString& m) { failures << m; });

    // No file manager on the bus: the folder is opened.
    launcher.showInFolder(QStringLiteral("/media/usb/photos/sea & sand.jpg"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !launcher.opened.isEmpty(); }, 10000));
    EXPECT_EQ(launcher.opened, QStringList{"/media/usb/photos"});

    // A file manager: it selects the file, nothing is opened.
    QDBusConnection manager =
        QDBusConnection::connectToBus(bus.address, QStringLiteral("file-manager"));
    FakeFileManager fake;
    ASSERT_TRUE(manager.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fake,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(manager.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    launcher.opened.clear();
    launcher.showInFolder(QStringLiteral("/media/usb/photos/sea & sand.jpg"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fake.shown.isEmpty(); }, 10000));
    EXPECT_EQ(fake.shown, QStringList{"file:///media/usb/photos/sea%20&%20sand.jpg"});
    QTest::qWait(100);
    EXPECT_TRUE(launcher.opened.isEmpty());
    EXPECT_TRUE(failures.isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
}

} // namespace

} // namespace QuorvaneTest

#include "ShowInFolderTest.moc"
