// The real files of catalogued rows in the main window: connected media
// marked in the media bar as mounts come and go, "Open", "Show in folder"
// and "Copy path" from the file grid, the archive list and the find
// results, the notice of a medium to connect that opens the file when the
// medium appears, and the question before opening a file that changed.
// Volumes are ext4 images loop-mounted by the test (root only, skipped
// elsewhere with the reason); media found by their stored path need none.

#include "BrowserFixture.h"

#include "FolderTree.h"
#include "LoopImage.h"
#include "MediaBar.h"
#include "PresenceMonitor.h"
#include "TestEnvironment.h"
#include "WrittenFile.h"
#include "ZipTestWriter.h"

#include "ExplorerBar.h"
#include "catalogue/MediumIdentityStore.h"
#include "common/PopUpNotice.h"
#include "common/ReportGrid.h"
#include "find/Find.h"
#include "opening/DesktopLauncher.h"
#include "opening/FileActions.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace QuorvaneGui;
using QuorvaneSDK::Date;
using QuorvaneSDK::FileQuorvane;

namespace QuorvaneTest {

namespace {

// Notes what it is asked to do instead of starting programs.
class RecordingLauncher : public DesktopLauncher {
public:
    // Each call is stored as "verb path", so tests compare `calls` with lists such as "open
    // <path>".
    void open(const QString& path) override { calls << QStringLiteral("open ") + path; }
    void showInFolder(const QString& path) override { calls << QStringLiteral("show ") + path; }
    void copyPath(const QString& path) override { calls << QStringLiteral("copy ") + path; }
    QStringList calls;
};

// The first action whose text matches exactly; null when the menu has none.
QAction* entry(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// The separators are left out, so mid(0, 3) gives the first three entries.
QStringList entries(QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    return texts;
}

} // namespace

class ConnectedMedia : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The launcher is set before the first window() call, which builds the window from
        // `state`.
        state.launcher = &launcher;
        // Every expected path in these tests is built from this canonical temporary folder.
        places = QDir(makeTempFolder(QStringLiteral("qv-connected"))).canonicalPath();
    }

    // The file at `path` catalogued in `folder` of the medium as a scan
    // records it (its size and modification time).
    qint32 catalogue(qint32 media, const QString& folder, const QString& path,
                     const QString& name = QString()) {
        const QFileInfo info(path);
        // `name` lets the stored name differ from the file on disk, e.g. "../../secret.txt" for
        // secret.txt.
        FileQuorvane f =
            makeFile(media, folder, name.isEmpty() ? info.fileName() : name, double(info.size()));
        const QDateTime t = info.lastModified();
        // The modification time is kept to the second, and the size is the file's size at this
        // moment; the changed-file test depends on that stored size (4 bytes, later 10).
        f.DateModified = Date::fromParts(t.date().year(), t.date().month(), t.date().day(),
                                         t.time().hour(), t.time().minute(), t.time().second());
        main().set_Files(f);
        return main().get_LastIDFile();
    }
    void write(const QString& path, const QByteArray& bytes) {
        ASSERT_TRUE(writeTestFile(path, bytes)) << path.toStdString();
    }
    // The medium is the whole of the image's file system.
    void identify(qint32 media, const LoopImage& image) {
        QuorvaneSDK::MediumIdentity id;
        id.IDMedia = media;
        // The volume's UUID ties the medium to the image wherever it is mounted; the label and
        // file system show up in the notice text.
        id.VolumeUuid = image.uuid();
        id.VolumeLabel = QStringLiteral("HOLIDAYS");
        id.FileSystem = QStringLiteral("ext4");
        ASSERT_TRUE(QuorvaneSDK::MediumIdentityStore(db()).setIdentity(id));
    }
    // The window's presence has looked at the medium.
    void waitForPresence(qint32 media) {
        // The first window() call makes the window; qWaitFor then polls until the presence has a
        // place for the medium.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window().presence()->place(media) != nullptr; }));
    }
    // The file grid shows the files and the one of `id` is selected.
    QMenu* fileMenuFor(const QList<qint32>& shown, qint32 id) {
        // The grid is filled and a row selected directly, so buildFileMenu acts on that selection
        // without running a catalogue job.
        QList<FileQuorvane> files;
        for (qint32 f : shown)
            files << main().get_File(f);
        window().fileGrid()->setFiles(files);
        const int row = window().fileGrid()->rowOfId(id);
        window().fileGrid()->selectRow(row);
        return window().buildFileMenu();
    }
    QPointer<PopUpNotice> waitNotice() {
        // Null when there is no notice; the QPointer also turns null once the notice is deleted,
        // which tests wait for.
        return window().findChild<PopUpNotice*>(QStringLiteral("WaitForMediumNotice"));
    }
    QToolButton* mediumButton(qint32 media) {
        // Buttons are matched by item tag, which holds the media id as text.
        NX_ExplorerBar::ExplorerBar* bar = window().mediaBar()->bar();
        for (int b = 0; b < bar->sectionCount(); ++b)
            for (int i = 0; i < bar->section(b)->itemCount(); ++i)
                if (bar->section(b)->item(i).tag == QString::number(media))
                    return bar->section(b)->itemButton(i);
        return nullptr;
    }

    RecordingLauncher launcher;
    QString places;
};

TEST_P(ConnectedMedia, TheMediaBarMarksAMediumWhereverItIsMounted) {
    LoopImage image(QStringLiteral("HOLIDAYS"));
    if (!image.usable())
        GTEST_SKIP() << image.reason().toStdString();
    const qint32 media = addMedia(QStringLiteral("Photos"), QString(), QStringLiteral("Pictures"));
    identify(media, image);
    waitForPresence(media);
    QToolButton* button = mediumButton(media);
    ASSERT_NE(button, nullptr);
    // The unmounted tooltip and icon, for comparison once the medium is unmounted again.
    const QString plainTip = button->toolTip();
    const QImage plain = button->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(window().mediaBar()->connectedAt(media), QString());

    const QString first = places + "/first", second = places + "/second";
    ASSERT_TRUE(image.mount(first)) << image.reason().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().mediaBar()->connectedAt(media) == first; }));
    EXPECT_EQ(button->toolTip(), plainTip + "\nConnected, mounted at " + first);
    // A green dot in the icon's lower right corner.
    const QColor dot = button->icon().pixmap(16, 16).toImage().pixelColor(12, 12);
    EXPECT_GT(dot.green(), 120);
    EXPECT_LT(dot.red(), 100);
    EXPECT_NE(button->icon().pixmap(16, 16).toImage(), plain);

    ASSERT_TRUE(image.unmount());
    ASSERT_TRUE(image.mount(second)) << image.reason().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().mediaBar()->connectedAt(media) == second; }));
    EXPECT_EQ(button->toolTip(), plainTip + "\nConnected, mounted at " + second);

    // Rebuilt (Refresh): the marks come back with the items.
    window().refreshMediaBar();
    waitForJobs();
    EXPECT_EQ(window().mediaBar()->connectedAt(media), second);

    ASSERT_TRUE(image.unmount());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().mediaBar()->connectedAt(media).isEmpty(); }));
    // Fetched again because the refresh rebuilt the bar's items.
    button = mediumButton(media);
    EXPECT_EQ(button->toolTip(), plainTip);
    EXPECT_EQ(button->icon().pixmap(16, 16).toImage(), plain);
}

TEST_P(ConnectedMedia, TheNoticeStandsUntilTheMediumAppearsAndThenTheFileOpens) {
    LoopImage image(QStringLiteral("HOLIDAYS"));
    if (!image.usable())
        GTEST_SKIP() << image.reason().toStdString();
    const qint32 media = addMedia(QStringLiteral("Photos"), QString(), QStringLiteral("Pictures"));
    identify(media, image);
    const QString first = places + "/first", later = places + "/plugged in later";
    ASSERT_TRUE(image.mount(first)) << image.reason().toStdString();
    write(first + "/2009/beach.txt", "sand");
    write(first + "/2009/sea.txt", "salt");
    const qint32 beach = catalogue(media, "/2009/", first + "/2009/beach.txt");
    const qint32 sea = catalogue(media, "/2009/", first + "/2009/sea.txt");
    // Unmounted before the window first looks, so the presence starts with the medium
    // disconnected.
    ASSERT_TRUE(image.unmount());
    waitForPresence(media);

    QMenu* menu = fileMenuFor({beach, sea}, beach);
    EXPECT_EQ(entries(menu).mid(0, 3), (QStringList{"Open", "Show in folder", "Copy path"}));
    entry(menu, "Open")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !waitNotice().isNull(); }));
    EXPECT_EQ(waitNotice()->text(),
              QStringLiteral("Connect Photos (ext4 \"HOLIDAYS\", UUID %1) to open this file")
                  .arg(image.uuid()));
    EXPECT_FALSE(waitNotice()->isHidden());
    // Asked again: still one notice.
    fileMenuFor({beach, sea}, beach);
    entry(window().buildFileMenu(), "Open")->trigger();
    QTest::qWait(50);
    EXPECT_EQ(window().findChildren<PopUpNotice*>(QStringLiteral("WaitForMediumNotice")).size(), 1);
    EXPECT_TRUE(launcher.calls.isEmpty());

    // Plugged in somewhere else while the notice stands: opened there.
    ASSERT_TRUE(image.mount(later)) << image.reason().toStdString();
    // The file opens under the new mount point: `later` + "/2009/" + "beach.txt", not the path it
    // was catalogued under.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !launcher.calls.isEmpty(); }));
    EXPECT_EQ(launcher.calls, QStringList{"open " + later + "/2009/beach.txt"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return waitNotice().isNull(); }));

    // Connected: the actions are done at once.
    launcher.calls.clear();
    entry(fileMenuFor({beach, sea}, sea), "Show in folder")->trigger();
    entry(fileMenuFor({beach, sea}, sea), "Copy path")->trigger();
    EXPECT_EQ(launcher.calls,
              (QStringList{"show " + later + "/2009/sea.txt", "copy " + later + "/2009/sea.txt"}));

    // Unplugged again, and the notice closed by a click: nothing waits.
    ASSERT_TRUE(image.unmount());
    // place(media) is known to exist, since waitForPresence already returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().presence()->place(media)->Connected; }));
    launcher.calls.clear();
    entry(fileMenuFor({beach, sea}, sea), "Copy path")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !waitNotice().isNull(); }));
    EXPECT_TRUE(waitNotice()->text().endsWith("to copy this file's path"));
    // Closing the notice by a click drops its action: after the remount and 100 ms there is still
    // no launcher call.
    QTest::mouseClick(waitNotice(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return waitNotice().isNull(); }));
    ASSERT_TRUE(image.mount(first)) << image.reason().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().presence()->place(media)->Connected; }));
    QTest::qWait(100);
    EXPECT_TRUE(launcher.calls.isEmpty()) << launcher.calls.join(", ").toStdString();
}

TEST_P(ConnectedMedia, AMediumFoundByItsStoredPathIsMarkedAndItsFilesOpen) {
    const qint32 media = addMedia(QStringLiteral("Letters"), QString(), QStringLiteral("Docs"));
    write(places + "/letters/dear.txt", "dear reader");
    write(places + "/letters/secret.txt", "x");
    const qint32 dear = catalogue(media, places + "/letters/", places + "/letters/dear.txt");
    // The stored name climbs out of the medium's folder, though the file on disk is secret.txt.
    const qint32 hostile =
        catalogue(media, places + "/letters/", places + "/letters/secret.txt", "../../secret.txt");
    waitForPresence(media);
    ASSERT_TRUE(window().presence()->place(media)->Connected);
    // A medium found by its stored path gets a mount point, and its tooltip also names places +
    // "/letters" as the medium.
    const QString mount = window().presence()->place(media)->MountPoint;
    EXPECT_FALSE(mount.isEmpty());
    EXPECT_EQ(window().mediaBar()->connectedAt(media), mount);
    EXPECT_TRUE(mediumButton(media)->toolTip().endsWith(
        QStringLiteral("\nConnected, mounted at %1 (the medium is %2/letters)").arg(mount, places)))
        << mediumButton(media)->toolTip().toStdString();

    entry(fileMenuFor({dear, hostile}, dear), "Open")->trigger();
    EXPECT_EQ(launcher.calls, QStringList{"open " + places + "/letters/dear.txt"});

    // A stored name that steps out is never followed.
    launcher.calls.clear();
    presenter.popUps.clear();
    // Refused with one pop-up and no launcher call.
    entry(fileMenuFor({dear, hostile}, hostile), "Open")->trigger();
    EXPECT_TRUE(launcher.calls.isEmpty());
    ASSERT_EQ(presenter.popUps.size(), 1);
    EXPECT_EQ(presenter.popUps.first().text,
              "The catalogued name \"../../secret.txt\" would lead outside the medium's folder; it "
              "is not opened.");

    // Nothing selected: the entries are there, disabled.
    window().fileGrid()->clearSelection();
    QMenu* menu = window().buildFileMenu();
    // With nothing selected, all three entries are still built but disabled.
    for (const char* text : {"Open", "Show in folder", "Copy path"})
        EXPECT_FALSE(entry(menu, text)->isEnabled()) << text;
}

TEST_P(ConnectedMedia, AFileThatChangedIsOpenedOnlyWhenTheUserSaysSo) {
    const qint32 media = addMedia(QStringLiteral("Notes"));
    write(places + "/notes/todo.txt", "milk");
    const qint32 todo = catalogue(media, places + "/notes/", places + "/notes/todo.txt");
    // Rewritten after cataloguing: the stored size is 4 bytes, the file now 10.
    write(places + "/notes/todo.txt", "milk, eggs");
    waitForPresence(media);

    // One No answer: the file is asked about and not opened.
    asker.yesNo = {false};
    entry(fileMenuFor({todo}, todo), "Open")->trigger();
    ASSERT_EQ(asker.questions.size(), 1);
    EXPECT_TRUE(asker.questions.first().startsWith(
        "Quorvane|" + places +
        "/notes/todo.txt\n\nThe file changed since it was catalogued (size 4 bytes, now 10"))
        << asker.questions.first().toStdString();
    EXPECT_TRUE(asker.questions.first().endsWith(".\n\nOpen it anyway?"));
    EXPECT_TRUE(launcher.calls.isEmpty());

    asker.yesNo = {true};
    entry(fileMenuFor({todo}, todo), "Open")->trigger();
    EXPECT_EQ(launcher.calls, QStringList{"open " + places + "/notes/todo.txt"});
    // Copying its path or showing it asks nothing.
    entry(fileMenuFor({todo}, todo), "Copy path")->trigger();
    // Copy path asks nothing, so the count stays at 2 (the No and the Yes questions).
    EXPECT_EQ(asker.questions.size(), 2);
}

TEST_P(ConnectedMedia, AnArchiveEntryIsExtractedToATemporaryFolderAndOpened) {
    const qint32 media = addMedia(QStringLiteral("Packs"));
    write(places + "/docs/pack.zip",
          makeRawZip({rawEntry("inner/letter.txt", "dear reader"), rawEntry("other.txt", "x")}));
    const qint32 pack = catalogue(media, places + "/docs/", places + "/docs/pack.zip");
    // The entry sits in the archive's "inner/" folder, matching the zip's "inner/letter.txt".
    const qint32 letter = addEntry(pack, QStringLiteral("letter.txt"), QStringLiteral("inner/"));
    addEntry(pack, QStringLiteral("other.txt"));
    waitForPresence(media);

    window().fileGrid()->setFiles({main().get_File(pack)});
    window().showContainedFiles(pack, true);
    waitForJobs();
    ReportGrid* contained = window().containedGrid();
    contained->selectRow(contained->rowOfId(letter));
    QMenu* menu = window().buildContainedMenu();
    EXPECT_EQ(entries(menu).mid(0, 2), (QStringList{"Open", "Show the archive in its folder"}));
    entry(menu, "Open")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !launcher.calls.isEmpty(); }));
    // mid(5) drops the "open " prefix.
    const QString opened = launcher.calls.first().mid(5);
    EXPECT_TRUE(opened.contains("/Temp/open-")) << opened.toStdString();
    EXPECT_TRUE(opened.endsWith("/letter.txt"));
    QFile copy(opened);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "dear reader");
    // The extracted copy has no owner write permission.
    EXPECT_FALSE(QFileInfo(opened).permissions() & QFile::WriteOwner);

    launcher.calls.clear();
    entry(window().buildContainedMenu(), "Show the archive in its folder")->trigger();
    EXPECT_EQ(launcher.calls, QStringList{"show " + places + "/docs/pack.zip"});
}

TEST_P(ConnectedMedia, FindResultsOfferTheSameActions) {
    const qint32 media = addMedia(QStringLiteral("Found"));
    write(places + "/found/a.txt", "a");
    const qint32 a = catalogue(media, places + "/found/", places + "/found/a.txt");
    waitForPresence(media);
    Find* find = window().openFind();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(find));
    find->results()->setFiles({main().get_File(a)});
    // The centre of row 0 stands for a right-click on the one result.
    const QRect row = find->results()->visualRect(find->results()->model()->index(0, 0));
    QMenu* menu = find->buildResultMenu(row.center());
    EXPECT_EQ(entries(menu).mid(0, 3), (QStringList{"Open", "Show in folder", "Copy path"}));
    entry(menu, "Copy path")->trigger();
    EXPECT_EQ(launcher.calls, QStringList{"copy " + places + "/found/a.txt"});
    // Below the rows: nothing to act on.
    menu = find->buildResultMenu(QPoint(row.center().x(), row.bottom() + 200));
    EXPECT_FALSE(entry(menu, "Open")->isEnabled());
    find->close();
}

QUORVANE_ENGINE_TEST_SUITE(ConnectedMedia);

TEST(DesktopLauncherTest, CopyPathPutsThePathOnTheClipboard) {
    DesktopLauncher launcher;
    launcher.copyPath(QStringLiteral("/media/x/a b.txt"));
    // The real launcher writes to the system clipboard; the space in the path is kept as is.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("/media/x/a b.txt"));
}

} // namespace QuorvaneTest
