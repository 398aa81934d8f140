// Where the main window offers the cataloguing windows: the "Manager"
// menu, the task items, the file list's and the medium's context menus.
#include "CataloguingFixture.h"

#include "MediaBar.h"
#include "cataloguing/DriveInfo.h"
#include "cataloguing/NewCatalogueDialog.h"

#include <QApplication>
#include <QMenu>

using namespace QuorvaneGui;
using QuorvaneTest::CataloguingTest;

namespace {

class EntriesTest : public CataloguingTest {
protected:
    // Walks every top-level widget and returns the first DriveInfo that is visible, so a hidden
    // DriveInfo left from an earlier step is skipped; it returns null when none is shown, which is
    // why the tests assert before they dereference it.
    static DriveInfo* shownDriveInfo() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<DriveInfo*>(top); w && w->isVisible())
                return w;
        return nullptr;
    }
    // Compares the whole action text exactly and returns the first match or null, so the text
    // asked for must be the menu's text word for word, as in "Show properties for Props" with the
    // medium's name in it.
    static QAction* entry(QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
};

TEST_P(EntriesTest, ManagerMenuHasNewUpdateAndInfo) {
    ASSERT_NE(managerAction(QStringLiteral("New")), nullptr);
    // New must carry Ctrl+N and Update Ctrl+U; Info only has to exist.
    EXPECT_EQ(managerAction(QStringLiteral("New"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    ASSERT_NE(managerAction(QStringLiteral("Update")), nullptr);
    EXPECT_EQ(managerAction(QStringLiteral("Update"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_U));
    ASSERT_NE(managerAction(QStringLiteral("Info")), nullptr);
}

TEST_P(EntriesTest, TaskItemsOpenTheWindows) {
    const qint32 id = addSampleMedium(QStringLiteral("Disk"), QStringLiteral("G"));
    // Emits the media bar's task signal directly, the same path a click on the task item takes.
    emit window().mediaBar()->taskClicked(QStringLiteral("New"));
    ASSERT_NE(shownDialog(), nullptr);
    // No medium is selected yet, so New opens the dialog for a new disk and not in update mode.
    EXPECT_FALSE(shownDialog()->updating());
    shownDialog()->close();
    // Update and Info act on the selected medium, so the sample medium is selected first;
    // waitForJobs lets that selection finish on the worker before Update asks for it.
    ASSERT_TRUE(
        window().select_Media(window().catalogue().get_Media(QString(), QString(), id, false)));
    waitForJobs();
    emit window().mediaBar()->taskClicked(QStringLiteral("Update"));
    ASSERT_NE(shownDialog(), nullptr);
    EXPECT_TRUE(shownDialog()->updating());
    emit window().mediaBar()->taskClicked(QStringLiteral("Info"));
    ASSERT_NE(shownDriveInfo(), nullptr);
    waitForJobs(); // the medium is read on the worker
    EXPECT_EQ(shownDriveInfo()->medium().id, id);
}

TEST_P(EntriesTest, FileListMenuAddsANewDisk) {
    // The built menu belongs to the test, which deletes it at the end.
    QMenu* menu = window().buildFileMenu();
    QAction* add = entry(menu, QStringLiteral("Add new disk"));
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isEnabled());
    add->trigger();
    ASSERT_NE(shownDialog(), nullptr);
    EXPECT_FALSE(shownDialog()->updating());
    delete menu;
}

TEST_P(EntriesTest, MediumMenuShowsItsProperties) {
    const qint32 id = addSampleMedium(QStringLiteral("Props"), QStringLiteral("G"));
    // The properties entry names the medium, so its text is built from the label "Props" given
    // above.
    QMenu* menu = window().buildMediumMenu(id);
    QAction* show = entry(menu, QStringLiteral("Show properties for Props"));
    ASSERT_NE(show, nullptr);
    show->trigger();
    ASSERT_NE(shownDriveInfo(), nullptr);
    waitForJobs();
    EXPECT_EQ(shownDriveInfo()->medium().id, id);
    delete menu;
}

QUORVANE_ENGINE_TEST_SUITE(EntriesTest);

} // namespace
