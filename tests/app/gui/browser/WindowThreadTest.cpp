// The main window's catalogue work runs on the worker, on both engines: a
// watch on the window's own connection fails the test at any statement run
// on the window's thread while the window is browsed, renamed in, deleted
// from, purged and compacted.

#include "BrowserFixture.h"

#include "FolderTree.h"
#include "FolderTreeModel.h"
#include "MediaBar.h"
#include "catalogue/Main.h"
#include "common/RecordTableModel.h"
#include "common/ReportGrid.h"
#include "engine/UseWatch.h"
#include "find/Find.h"
#include "find/FindCriteriaPanel.h"
#include "find/QuickSearch.h"
#include "properties/FileProperty.h"
#include "reports/ReportFiles.h"
#include "settings/ControlPanel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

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
    ASSERT_EQ(properties.size(), 2);
    EXPECT_EQ(properties[0]->windowTitle(), QStringLiteral("pack.zip Properties"));
    EXPECT_EQ(properties[1]->windowTitle(), QStringLiteral("inner.txt Properties"));
    qDeleteAll(properties);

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

QUORVANE_ENGINE_TEST_SUITE(WindowThreadTest);

} // namespace

} // namespace QuorvaneTest
