// The find window and the printed catalogue as the main window opens them:
// the menu entries, the task items and the context menus.

#include "BrowserFixture.h"

#include "ExplorerBar.h"
#include "MediaBar.h"
#include "catalogue/Main.h"
#include "common/RecordTableModel.h"
#include "common/ReportGrid.h"
#include "common/RowTag.h"
#include "find/Find.h"
#include "reports/ReportFiles.h"

#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace QuorvaneGui;
using NX_ExplorerBar::ExplorerBarSection;

namespace QuorvaneTest {

namespace {

// Only the menu's own entries are searched, by exact text, first match; sub-menus are not, and
// nullptr is returned when nothing matches.
QAction* entry(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Only direct children of the owner are counted, so a Find window with another parent is left out.
QList<Find*> findWindows(QWidget& owner) {
    return owner.findChildren<Find*>(Qt::FindDirectChildrenOnly);
}

} // namespace

// The report viewer is replaced by a recorder, so printing is checked through printed and
// printedLines; a printedLines of -1 means no report reached the viewer.
class FindPrintTest : public BrowserTest {
protected:
    // The window over the media added so far, its reports recorded instead of previewed.
    MainWindow& win() {
        MainWindow& w = window();
        // The viewer is installed on the first call only, so every later report adds one label to
        // printed and overwrites printedLines.
        if (!m_viewerSet) {
            w.setReportViewer([this](const ReportFiles& report) {
                printed << report.rows().Label;
                printedLines = report.rows().Lines.size();
            });
            m_viewerSet = true;
        }
        return w;
    }
    void clickTask(const QString& key) {
        // The task items sit in the "Main" section of the media bar; a missing key fails with the
        // key in the message.
        ExplorerBarSection* tasks = win().mediaBar()->bar()->sectionByKey(QStringLiteral("Main"));
        ASSERT_NE(tasks, nullptr);
        const int index = tasks->indexOfKey(key);
        ASSERT_GE(index, 0) << key.toStdString();
        tasks->itemButton(index)->click();
        // What the task reads comes from the worker.
        waitForJobs();
    }
    QStringList printed;
    qsizetype printedLines = -1;

private:
    bool m_viewerSet = false;
};

TEST_P(FindPrintTest, TheFindMenuEntryHasCtrlFAndOpensIndependentWindows) {
    QAction* find = win().findAction();
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->text(), QStringLiteral("Find"));
    EXPECT_EQ(find->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    // The menu entry, the task item and the file menu's Search are each used once; each must open
    // a window of its own.
    find->trigger();
    clickTask(QStringLiteral("Find"));
    QMenu* files = win().buildFileMenu();
    entry(files, QStringLiteral("Search"))->trigger();
    const QList<Find*> opened = findWindows(win());
    // Three windows in all: none of the routes raised a window that was already open.
    ASSERT_EQ(opened.size(), 3);
    EXPECT_TRUE(opened.first()->isVisible());
    EXPECT_NE(opened[0], opened[1]);
    for (Find* f : opened)
        f->close();
}

TEST_P(FindPrintTest, AChosenResultLandsOnItsRowEvenWithTheGroupCollapsed) {
    const qint32 disc = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("Docs"));
    addSampleMedium(QStringLiteral("Other"), QStringLiteral("Games"));
    const qint32 three =
        addFile(disc, QStringLiteral("/docs/letters/"), QStringLiteral("three.txt"), 10);
    win().show();
    // The medium's group is closed, another is open.
    ExplorerBarSection* docs = win().mediaBar()->bar()->sectionByKey(QStringLiteral("Docs"));
    ASSERT_NE(docs, nullptr);
    // The medium's group is closed and another is opened, so that showing the result has to open
    // Docs again.
    docs->setExpanded(false);
    ASSERT_TRUE(win().mediaBar()->expandGroupTitled(QStringLiteral("Games")));
    ASSERT_FALSE(docs->isExpanded());

    Find* find = win().openFind();
    const QuorvaneSDK::Media medium = main().get_Media(QString(), QString(), disc, false);
    // The signal is emitted directly, as the Find window does when a result is chosen.
    emit find->fileChosen(medium, QStringLiteral("/Disc/docs/letters/"), three);
    waitForJobs();

    EXPECT_TRUE(docs->isExpanded());
    EXPECT_EQ(win().currentMedium().id, disc);
    QTableView* grid = win().fileGrid();
    const QModelIndex current = grid->currentIndex();
    ASSERT_TRUE(current.isValid());
    // The current row's tag holds the file's id, which must be three.txt's.
    EXPECT_EQ(idFromRowTag(current.data(RecordTableModel::RowTagRole).toString()), three);
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(current.row(), current.parent()));
    EXPECT_EQ(grid->model()->rowCount(), 3); // the folder's files are listed
    find->close();
}

TEST_P(FindPrintTest, PrintEntriesFollowTheCurrentMedium) {
    const qint32 disc = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("Docs"));
    // No medium shown: the file list's entry is off; the others warn.
    EXPECT_FALSE(entry(win().buildFileMenu(), QStringLiteral("Print"))->isEnabled());
    EXPECT_EQ(win().printAction()->text(), QStringLiteral("Print"));
    win().printAction()->trigger();
    clickTask(QStringLiteral("Print"));
    waitForJobs();
    EXPECT_TRUE(printed.isEmpty());
    ASSERT_EQ(presenter.popUps.size(), 2);
    EXPECT_EQ(presenter.popUps.first().text, QStringLiteral("Please select at least one drive!"));

    const QuorvaneSDK::Media medium = main().get_Media(QString(), QString(), disc, false);
    ASSERT_TRUE(win().select_Folder(medium, QStringLiteral("/Disc/docs/letters/")));
    waitForJobs();
    QAction* filePrint = entry(win().buildFileMenu(), QStringLiteral("Print"));
    ASSERT_TRUE(filePrint->isEnabled());
    filePrint->trigger();
    win().printAction()->trigger();
    clickTask(QStringLiteral("Print"));
    waitForJobs();
    // Once a folder is shown, each of the three routes prints the current medium once.
    EXPECT_EQ(printed, QStringList(3, QStringLiteral("Disc")));
    EXPECT_EQ(printedLines, 3); // every file of the medium, no folder rows
}

TEST_P(FindPrintTest, TheMediumMenuPrintsThatMedium) {
    addSampleMedium(QStringLiteral("Disc"), QStringLiteral("Docs"));
    const qint32 other = addMedia(QStringLiteral("Empty"), QString(), QStringLiteral("Docs"));
    // The entry's text is built from the medium's label, so it reads "Print Empty".
    QAction* print = entry(win().buildMediumMenu(other), QStringLiteral("Print Empty"));
    ASSERT_NE(print, nullptr);
    print->trigger();
    waitForJobs();
    EXPECT_EQ(printed, QStringList{QStringLiteral("Empty")});
    // A medium with no files is still printed, with no lines.
    EXPECT_EQ(printedLines, 0);
}

QUORVANE_ENGINE_TEST_SUITE(FindPrintTest);

} // namespace QuorvaneTest
