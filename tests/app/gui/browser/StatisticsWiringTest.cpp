// The statistics windows opened from the main window (the task, the Manager
// menu, the medium's menu), and what is double clicked there shown here.

#include "BrowserFixture.h"
#include "ExplorerBar.h"
#include "FolderTree.h"
#include "MediaBar.h"
#include "catalogue/Main.h"
#include "statistics/SpaceMap.h"
#include "statistics/StatisticsWindow.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>

using namespace QuorvaneGui;
using namespace QuorvaneTest;

namespace {

class StatisticsWiringTest : public BrowserTest {
protected:
    // The statistics windows open now.
    static QList<StatisticsWindow*> openWindows() {
        // Scans the top-level widgets and keeps only visible statistics windows, so a closed
        // window no longer counts even before it is deleted.
        QList<StatisticsWindow*> out;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<StatisticsWindow*>(top); s && s->isVisible())
                out.append(s);
        return out;
    }
    static void closeAll() {
        for (StatisticsWindow* s : openWindows())
            s->close();
        // Processes pending deferred deletions so no closed window lingers into the next step's
        // count.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QAction* managerAction(const QString& name) {
        // The menu and then the action are both found by object name; if either is missing the
        // result is nullptr, and the callers assert on it.
        QMenu* manager = window().menuBar()->findChild<QMenu*>(QStringLiteral("menu_Manager"));
        return manager ? manager->findChild<QAction*>(name) : nullptr;
    }
};

TEST_P(StatisticsWiringTest, TheTaskAndTheMenusOpenTheWindows) {
    const qint32 disc = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("Docs"));
    window().show();
    NX_ExplorerBar::ExplorerBarSection* tasks =
        window().mediaBar()->bar()->sectionByKey(QStringLiteral("Main"));
    // No medium shown: the task gives the catalogue's statistics.
    tasks->itemButton(tasks->indexOfKey(QStringLiteral("Statistics")))->click();
    waitForJobs();
    ASSERT_EQ(openWindows().size(), 1);
    EXPECT_EQ(openWindows().first()->windowTitle(), QStringLiteral("Statistics of the catalogue"));
    closeAll();

    QAction* ofMedium = managerAction(QStringLiteral("action_MediumStatistics"));
    ASSERT_TRUE(ofMedium);
    ofMedium->trigger(); // none shown: a warning only
    EXPECT_TRUE(openWindows().isEmpty());
    // The warning reaches the fixture's presenter as a pop-up notice.
    ASSERT_FALSE(presenter.popUps.isEmpty());

    // The medium is read by its id alone, with an empty serial number and an empty second string.
    const QuorvaneSDK::Media medium = main().get_Media(QString(), QString(), disc, false);
    ASSERT_TRUE(window().select_Media(medium));
    waitForJobs();
    ofMedium->trigger();
    waitForJobs();
    ASSERT_EQ(openWindows().size(), 1);
    EXPECT_EQ(openWindows().first()->windowTitle(), QStringLiteral("Statistics of Disc"));
    closeAll();

    QAction* ofCatalogue = managerAction(QStringLiteral("action_CatalogueStatistics"));
    ASSERT_TRUE(ofCatalogue);
    ofCatalogue->trigger();
    waitForJobs();
    ASSERT_EQ(openWindows().size(), 1);
    // After waitForJobs the catalogue window has finished its read.
    EXPECT_FALSE(openWindows().first()->isReading());
    closeAll();

    QMenu* menu = window().buildMediumMenu(disc);
    QAction* fromMenu = nullptr;
    // If several entries had this text, the last one would be kept.
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Statistics of Disc"))
            fromMenu = a;
    ASSERT_TRUE(fromMenu);
    fromMenu->trigger();
    // The count is checked without waiting for jobs, so this menu entry must show its window at
    // once.
    ASSERT_EQ(openWindows().size(), 1);
    closeAll();
}

TEST_P(StatisticsWiringTest, AFolderChosenThereIsShownHere) {
    const qint32 disc = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("Docs"));
    window().show();
    StatisticsWindow* stats = window().openStatistics(disc);
    ASSERT_TRUE(stats);
    // Emitted as the statistics window would emit it; the main window is expected to browse to
    // that medium and folder.
    emit stats->folderChosen(disc, QStringLiteral("/docs/letters/"));
    waitForJobs();
    EXPECT_EQ(window().currentMedium().id, disc);
    EXPECT_EQ(window().folderTree()->currentFolderName(), QStringLiteral("/docs/letters/"));
    // A folder no longer catalogued: the medium's root, and the window says so.
    QSignalSpy browsed(&window(), &MainWindow::browsed);
    // A known medium with an uncatalogued folder still returns true, shows the root, and emits
    // browsed once with false as its first argument.
    EXPECT_TRUE(window().showInBrowser(disc, QStringLiteral("/no such/")));
    waitForJobs();
    ASSERT_EQ(browsed.size(), 1);
    EXPECT_FALSE(browsed.first().first().toBool());
    EXPECT_EQ(window().folderTree()->currentFolderName(), QStringLiteral("/"));
    // An unknown medium id returns false.
    EXPECT_FALSE(window().showInBrowser(9999, QStringLiteral("/docs/")));
    closeAll();
}

QUORVANE_ENGINE_TEST_SUITE(StatisticsWiringTest);

} // namespace
