// The main window's way to the control panel: the "Options" task item
// opens one panel over the program's settings record, and a new database
// setting made there ends the program through the exit sequence.
#include "BrowserFixture.h"

#include "ExplorerBar.h"
#include "MediaBar.h"
#include "settings/ControlPanel.h"
#include "settings/LampButton.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace QuorvaneGui;
using namespace QuorvaneTest;
using NX_ExplorerBar::ExplorerBarSection;

namespace {

class ControlPanelWiringTest : public BrowserTest {
protected:
    void clickOptions() {
        ExplorerBarSection* tasks =
            window().mediaBar()->bar()->sectionByKey(QStringLiteral("Main"));
        ASSERT_NE(tasks, nullptr);
        const int index = tasks->indexOfKey(QStringLiteral("Options"));
        ASSERT_GE(index, 0);
        ASSERT_TRUE(tasks->itemButton(index)->isEnabled());
        tasks->itemButton(index)->click();
    }
    QList<ControlPanel*> panels() { return window().findChildren<ControlPanel*>(); }
};

TEST_P(ControlPanelWiringTest, OptionsOpensOnePanelOverTheProgramsSettings) {
    window().show();
    clickOptions();
    ASSERT_EQ(panels().size(), 1);
    ControlPanel* panel = panels().first();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->onlySetUp());
    clickOptions(); // the open panel is raised, not doubled
    EXPECT_EQ(panels().size(), 1);

    const bool before = state.settings.ScanCompressedFiles;
    panel->findChild<LampButton*>(QStringLiteral("ButtonPlus_Options_1"))->click();
    EXPECT_EQ(state.settings.ScanCompressedFiles, !before);
    // Closing it leaves the browser running.
    QSignalSpy exits(&window(), &MainWindow::exitRequested);
    panel->close();
    QTest::qWait(50);
    EXPECT_EQ(exits.count(), 0);
    EXPECT_TRUE(window().isVisible());
}

TEST_P(ControlPanelWiringTest, ANewDatabaseSettingEndsTheProgram) {
    window().show();
    ControlPanel* panel = window().openControlPanel();
    panel->setDatabaseDialogRunner([](QWidget*, QuorvaneSDK::DatabaseEngine) { return true; });
    QStringList told;
    panel->setMessageShower([&](QWidget*, const BoxMessage& m) { told << m.text; });
    QSignalSpy exits(&window(), &MainWindow::exitRequested);
    panel->chooseDatabase(QuorvaneSDK::DatabaseEngine::Sqlite);
    EXPECT_EQ(told, QStringList{QStringLiteral("Quorvane will now close: please open it again!")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return exits.count() == 1; }, 5000));
    EXPECT_GE(settingsSaved, 1);
}

QUORVANE_ENGINE_TEST_SUITE(ControlPanelWiringTest);

} // namespace
