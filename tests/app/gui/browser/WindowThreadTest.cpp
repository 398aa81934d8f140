// The main window's catalogue work runs on the worker, on both engines: a
// watch on the window's own connection fails the test at any statement run
// on the window's thread while the window starts, shows its media bar, is
// browsed, renamed in, deleted from, purged and compacted, and while its
// other windows read (find results, properties, print, export, an update's
// medium).

#include "BrowserFixture.h"

#include "FolderTree.h"
#include "FolderTreeModel.h"
#include "MediaBar.h"
#include "catalogue/Main.h"
#include "cataloguing/CataloguingWindows.h"
#include "cataloguing/DriveInfo.h"
#include "cataloguing/ScanningWindow.h"
#include "common/GroupPicker.h"
#include "common/RecordTableModel.h"
#include "common/ReportGrid.h"
#include "engine/UseWatch.h"
#include "find/Find.h"
#include "find/FindCriteriaPanel.h"
#include "find/QuickSearch.h"
#include "properties/FileProperty.h"
#include "reports/ReportFiles.h"
#include "settings/ControlPanel.h"

#include "ExplorerBar.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QToolButton>

using namespace QuorvaneGui;
using namespace QuorvaneSDK;

namespace QuorvaneTest {

namespace {

class WindowThreadTest : public BrowserTest {
protected:
    // From now on a statement of the window's connection on the window's
    // thread is recorded with the step that ran it.
    void watchWindowThread() {
        BrowserTest::watchWindowThread([this] { statementsIn << step; });
    }
    // One step of the user, and what it read shown.
    void act(const char* name, const std::function<void()>& action) {
        step = QString::fromLatin1(name);
        action();
        waitForJobs();
    }
    QModelIndex node(const QString& key) { return window().folderTree()->model()->indexOfKey(key); }
    void selectRow(int row) {
        window().fileGrid()->selectRow(row);
        waitForJobs();
    }

    QString step;
    QStringList statementsIn; // the step of each statement on the window's thread
};

TEST_P(WindowThreadTest, BrowsingRenamingDeletingPurgingAndCompactingRunNoStatementHere) {
    const qint32 disc = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    const qint32 zip = addFile(disc, QStringLiteral("/docs/letters/"), QStringLiteral("pack.zip"));
    addEntry(zip, QStringLiteral("inner.txt"));
    const qint32 other = addSampleMedium(QStringLiteral("Other"), QStringLiteral("G"));
    const Media medium = main().get_Media(QString(), QString(), disc, false);
    window().show();
    waitForJobs();
    watchWindowThread();

    act("a medium clicked", [&] { emit window().mediaBar()->mediumClicked(disc); });
    ASSERT_EQ(window().currentMedium().id, disc);
    act("a folder opened",
        [&] { window().folderTree()->openNode(node(QStringLiteral("/Disc/docs/letters"))); });
    ASSERT_EQ(window().fileModel()->rowCount(), 3);
    act("a file shown",
        [&] { window().select_File(medium, QStringLiteral("/Disc/docs/letters/"), zip); });
    act("an archive selected", [&] { selectRow(window().fileGrid()->rowOfId(zip)); });
    act("an archive opened", [&] { window().showContainedFiles(zip, true); });
    EXPECT_EQ(window().containedModel()->rowCount(), 1);
    act("the menus", [&] {
        window().buildFileMenu();
        window().buildMediumMenu(disc);
        window().buildContainedMenu();
    });
    act("the caption", [&] { window().UpdateCaption(); });

    act("a medium renamed", [&] {
        asker.texts = {QStringLiteral("Renamed")};
        window().renameMedium(disc);
    });
    act("a file renamed", [&] {
        selectRow(0);
        asker.texts = {QStringLiteral("renamed.txt")};
        window().renameFocusedFile();
    });
    act("a file deleted", [&] {
        selectRow(0);
        asker.yesNo = {true};
        window().deleteSelectedFiles();
    });
    act("all files deleted", [&] {
        selectRow(0);
        asker.yesNo = {true};
        window().deleteAllFiles();
    });
    act("a medium deleted", [&] {
        asker.yesNo = {true};
        window().deleteMedium(other);
    });

    ControlPanel* panel = window().openControlPanel();
    act("previews purged", [&] {
        panel->findChild<QPushButton*>(QStringLiteral("ButtonPlus_DeletePreviewANY"))->click();
    });
    if (!isPostgres()) {
        panel->set_OnlySetUp();
        presenter.answerYes = true;
        act("the catalogue compacted", [&] { panel->Manutenzione(); });
    }
    stopWatchingWindowThread();

    EXPECT_EQ(statementsIn, QStringList()) << "statements on the window's thread";
    // The work was done.
    EXPECT_EQ(main().get_Media(QString(), QString(), disc, false).Label, QStringLiteral("Renamed"));
    EXPECT_EQ(main().get_Media(QString(), QString(), other, false).id, 0);
    EXPECT_EQ(window().fileModel()->rowCount(), 0);
}

// The media bar: the start of the window, a tooltip's counts, a refresh,
// and the changes the scanning, renaming and deleting windows pass on.
TEST_P(WindowThreadTest, TheMediaBarIsReadAndKeptUpToDateWithNoStatementHere) {
    const qint32 disc = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("Games"));
    addMedia(QStringLiteral("Other"), QString(), QStringLiteral("Work"));
    state.showMediumAtStart = true;
    watchWindowThread();

    act("the main window started", [&] {
        window().show();
        // While the list is read the bar says so; then it shows the media.
    });
    EXPECT_EQ(window().mediaBar()->mediaIds().size(), 2);
    EXPECT_EQ(window().mediaBar()->bar()->sectionByKey(QLatin1String(MediaBar::kStatusKey)),
              nullptr);
    EXPECT_NE(window().currentMedium().id, 0);

    act("a tooltip's counts", [&] {
        NX_ExplorerBar::ExplorerBarSection* games =
            window().mediaBar()->bar()->sectionByKey(QStringLiteral("Games"));
        QToolButton* item = games->itemButton(0);
        QHelpEvent ask(QEvent::ToolTip, QPoint(2, 2), item->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(item, &ask);
    });
    EXPECT_EQ(
        window().mediaBar()->bar()->sectionByKey(QStringLiteral("Games"))->itemButton(0)->toolTip(),
        QStringLiteral("click here to see the 6 file(s) contained in 3 dir(s)"));

    act("the media bar refreshed", [&] { window().refreshMediaBar(); });

    // Another window wrote these; its own connection is not the window's.
    stopWatchingWindowThread();
    const qint32 scanned = addMedia(QStringLiteral("Scanned"), QString(), QStringLiteral("Games"));
    const QuorvaneSDK::Media made = main().get_Media(QString(), QString(), scanned, false);
    QuorvaneSDK::Media renamed = main().get_Media(QString(), QString(), disc, false);
    renamed.Label = QStringLiteral("Disc two");
    ASSERT_TRUE(main().set_Media(renamed));
    watchWindowThread();

    act("a scan's end", [&] { window().Bar_CreateSub(made); });
    EXPECT_TRUE(window().mediaBar()->mediaIds(QStringLiteral("Games")).contains(scanned));
    act("a medium renamed in its window", [&] { window().Bar_ChangeLabelSub(disc); });
    EXPECT_EQ(window().mediaBar()->labelOf(disc), QStringLiteral("Disc two"));
    act("a medium deleted", [&] {
        asker.yesNo = {true};
        window().deleteMedium(scanned);
    });
    // A find window lists the media the bar shows, without a read of its own.
    Find* find = window().openFind();
    LookInCombo* lookIn = find->criteria()->lookIn();
    act("the find window's Look in list", [&] {
        lookIn->showPopup();
        lookIn->hidePopup();
    });
    EXPECT_EQ(lookIn->count(), 3); // every medium, Disc two, Other
    EXPECT_EQ(lookIn->findText(QStringLiteral("Disc two")), 1);
    find->close();
    EXPECT_FALSE(window().mediaBar()->mediaIds().contains(scanned));
    act("the media bar refreshed after them", [&] { window().refreshMediaBar(); });
    EXPECT_EQ(window().mediaBar()->mediaIds().size(), 2);
    EXPECT_EQ(window().mediaBar()->labelOf(disc), QStringLiteral("Disc two"));
    stopWatchingWindowThread();

    EXPECT_EQ(statementsIn, QStringList()) << "statements on the window's thread";
}

TEST_P(WindowThreadTest, DriveInfoIsReadAndSavedWithNoStatementHere) {
    const qint32 disc = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    addMedia(QStringLiteral("Other"), QString(), QStringLiteral("Work"));
    window().show();
    waitForJobs();
    watchWindowThread();

    DriveInfo* info = nullptr;
    act("Drive info opened", [&] { info = window().openDriveInfo(disc); });
    ASSERT_NE(info, nullptr);
    auto* label = info->findChild<QLineEdit*>(QStringLiteral("TextProperty(0)"));
    EXPECT_EQ(label->text(), QStringLiteral("Disc"));
    auto* picker = info->findChild<GroupPicker*>(QStringLiteral("UserControl_Gruppi1"));
    act("its groups listed", [&] { picker->fillMenu(); });
    EXPECT_EQ(picker->menu()->actions().size(), 2);
    act("Drive info saved", [&] {
        label->setText(QStringLiteral("Saved label"));
        info->save();
    });
    stopWatchingWindowThread();

    EXPECT_EQ(statementsIn, QStringList()) << "statements on the window's thread";
    EXPECT_EQ(main().get_Media(QString(), QString(), disc, false).Label,
              QStringLiteral("Saved label"));
    EXPECT_EQ(window().mediaBar()->labelOf(disc), QStringLiteral("Saved label"));
}

// The other windows' reads: a find result and a typed search's result
// opened, file properties shown, the printed list and the CSV export.
TEST_P(WindowThreadTest, FindResultsPropertiesPrintAndExportRunNoStatementHere) {
    const qint32 disc = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    const qint32 zip = addFile(disc, QStringLiteral("/docs/letters/"), QStringLiteral("pack.zip"));
    const qint32 entry = addEntry(zip, QStringLiteral("inner.txt"));
    QStringList printed;
    window().setReportViewer(
        [&printed](const ReportFiles& report) { printed << report.rows().Label; });
    window().show();
    waitForJobs();
    QSignalSpy browsed(&window(), &MainWindow::browsed);
    // Its "Look in" list is read as it opens.
    Find* find = window().openFind();
    waitForJobs();
    watchWindowThread();

    act("a find result opened", [&] {
        QSignalSpy finished(find, &Find::searchFinished);
        find->criteria()->fileNameBox()->setText(QStringLiteral("pack"));
        find->searchNow();
        ASSERT_TRUE(finished.wait(10000));
        ASSERT_EQ(find->results()->rowsShown(), 1);
        QSignalSpy chosen(find, &Find::fileChosen);
        find->chooseRow(0);
        ASSERT_TRUE(chosen.wait(10000));
    });
    waitForJobs();
    ASSERT_EQ(browsed.size(), 1);
    EXPECT_TRUE(browsed.last().first().toBool());
    EXPECT_EQ(window().fileGrid()->focusedId(), zip);

    auto* quick = window().findChild<QuickSearch*>();
    ASSERT_NE(quick, nullptr);
    act("a typed search's result opened", [&] {
        QSignalSpy shown(quick, &QuickSearch::resultsShown);
        quick->field()->setText(QStringLiteral("inner"));
        quick->archivesBox()->setChecked(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty() && shown.last().at(1).toBool(); },
                                    10000));
        ASSERT_GE(quick->results()->rowsShown(), 1);
        QSignalSpy chosen(quick, &QuickSearch::fileChosen);
        quick->chooseRow(0);
        ASSERT_TRUE(chosen.wait(10000));
    });
    EXPECT_EQ(window().fileGrid()->focusedId(), zip);

    QList<FileProperty*> properties;
    QObject::connect(&window(), &MainWindow::propertiesShown,
                     [&properties](FileProperty* w) { properties << w; });
    act("file properties shown", [&] { window().showProperties(zip, false); });
    act("an entry's properties shown", [&] { window().showProperties(entry, true); });
    act("a file gone since", [&] { window().showProperties(987654, false); });
    ASSERT_EQ(properties.size(), 2);
    EXPECT_EQ(properties[0]->windowTitle(), QStringLiteral("pack.zip Properties"));
    EXPECT_EQ(properties[1]->windowTitle(), QStringLiteral("inner.txt Properties"));
    qDeleteAll(properties);
    ASSERT_FALSE(presenter.popUps.isEmpty());
    EXPECT_EQ(presenter.popUps.last().text,
              QStringLiteral("This file is no longer in the catalogue."));

    act("the printed list", [&] { window().printMedium(disc); });
    EXPECT_EQ(printed, QStringList{QStringLiteral("Disc")});

    const QString csv = makeTempFolder() + QStringLiteral("/disc.csv");
    asker.files = {csv};
    act("the export", [&] { window().exportMedium(disc); });
    stopWatchingWindowThread();

    EXPECT_EQ(statementsIn, QStringList()) << "statements on the window's thread";
    QFile written(csv);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(written.readAll()).contains(QStringLiteral("pack.zip")));
}

// An update: the medium to update is read on the worker before the question
// and the run (whose own connection is not the window's); a medium gone
// since is said so and the scanning window closes without a run.
TEST_P(WindowThreadTest, AnUpdatesCheckOfItsMediumRunsNoStatementHere) {
    const qint32 disc = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    const QString tree = makeTempFolder();
    QFile note(tree + QStringLiteral("/note.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("updated\n");
    note.close();
    window().show();
    waitForJobs();
    const auto update = [&tree](qint32 id) {
        QuorvaneApp::ScanRequest request;
        request.path = tree;
        request.updateId = id;
        return request;
    };
    watchWindowThread();

    QPointer<ScanningWindow> scan;
    act("an update started", [&] {
        asker.yesNo = {true}; // clean the medium first
        scan = window().cataloguing()->startScan(update(disc));
        ASSERT_NE(scan, nullptr);
        EXPECT_TRUE(scan->isChecking());
        EXPECT_TRUE(asker.questions.isEmpty()) << "asked before the medium was read";
    });
    ASSERT_FALSE(scan.isNull());
    ASSERT_EQ(asker.questions.size(), 1);
    EXPECT_TRUE(asker.questions[0].contains(QLatin1String("The unity Disc is already archived")));
    // The run (on a connection of its own) may have ended already.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scan->ScanningInProcess(); }, 30000));
    scan->clickButton();
    waitForJobs();

    act("an update of a medium gone since",
        [&] { scan = window().cataloguing()->startScan(update(987654)); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(scan.isNull() || !scan->isVisible());
    stopWatchingWindowThread();

    EXPECT_EQ(statementsIn, QStringList()) << "statements on the window's thread";
    ASSERT_FALSE(presenter.popUps.isEmpty());
    EXPECT_EQ(presenter.popUps.last().text,
              QStringLiteral("Please select a catalog before updating"));
    EXPECT_EQ(asker.questions.size(), 1);
    EXPECT_EQ(fileCount(disc), 1); // cleaned, then the one file of the tree
}

QUORVANE_ENGINE_TEST_SUITE(WindowThreadTest);

} // namespace

} // namespace QuorvaneTest
