// The keys of the main window, the find window and the About window, used
// the way a user without a mouse uses them: mnemonics, F10, Enter, Escape,
// the Menu key, Ctrl+Tab.

#include "KeyboardWalk.h"

#include "AboutWindow.h"
#include "ExplorerBar.h"
#include "MediaBar.h"

#include "FolderTree.h"

#include "common/RecordTableModel.h"
#include "common/ReportGrid.h"
#include "find/Find.h"
#include "find/FindCriteriaPanel.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace QuorvaneTest {
namespace {

using QuorvaneGui::Find;
using QuorvaneGui::MainWindow;

// Looks through each section of the media bar for the item whose tag is the id as decimal text. It
// expands that section so the item's button can be reached with Tab, and returns the button, or
// null if no item has that tag.
QToolButton* mediumItem(MainWindow& w, qint32 id) {
    NX_ExplorerBar::ExplorerBar* bar = w.mediaBar()->bar();
    for (int i = 0; i < bar->sectionCount(); ++i) {
        NX_ExplorerBar::ExplorerBarSection* s = bar->section(i);
        for (int item = 0; item < s->itemCount(); ++item)
            if (s->item(item).tag == QString::number(id)) {
                s->setExpanded(true);
                return s->itemButton(item);
            }
    }
    return nullptr;
}

// Returns the first visible Find among the top-level windows, or null, so a hidden Find window is
// not counted.
Find* openFindWindow() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* find = qobject_cast<Find*>(top); find && find->isVisible())
            return find;
    return nullptr;
}

class KeyboardKeysTest : public KeyboardTest {};

TEST_P(KeyboardKeysTest, TheMnemonicsOfTheTaskItemsRunTheirTasks) {
    int reports = 0;
    // The report viewer is replaced with a counter, so Alt+P is seen as one report without a
    // preview opening.
    window().setReportViewer([&reports](const QuorvaneGui::ReportFiles&) { ++reports; });
    // A mnemonic clicks its button the way a mouse does, after the press shows.
    QTest::keyClick(&window(), Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&reports] { return reports == 1; }, 2000));
    // Nothing is found before Alt+F, so a Find window found later was opened by that key.
    ASSERT_EQ(openFindWindow(), nullptr);
    QTest::keyClick(&window(), Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return openFindWindow() != nullptr; }, 2000));
}

TEST_P(KeyboardKeysTest, F10OpensTheFirstMenuOfTheMenuBar) {
    QStringList entries;
    // popupOpenedBy returns the object name of the popup that F10 opened, and collects its
    // entries.
    const QString menu = popupOpenedBy(
        [this] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10); }, &entries);
    EXPECT_EQ(menu, QStringLiteral("menu_Manager"));
    EXPECT_TRUE(entries.contains(QStringLiteral("Find")));
}

TEST_P(KeyboardKeysTest, EnterOnAMediumItemOpensTheMedium) {
    QToolButton* item = mediumItem(window(), manuals);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(tabTo(&window(), item));
    QTest::keyClick(item, Qt::Key_Return);
    // Lets the background work of opening the medium finish before the current medium is checked.
    waitForJobs();
    EXPECT_EQ(window().currentMedium().id, manuals);
}

TEST_P(KeyboardKeysTest, TheArrowKeysWalkTheFolderTreeAndShowEachFoldersFiles) {
    QTreeView* tree = window().findChild<QTreeView*>(QStringLiteral("TreeViewFolder"));
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tabTo(&window(), tree));
    // Right opens a folder's branch, then moves into it: "/", "docs", "letters".
    for (int step = 0; step < 8 && !window().folderTree()->currentFolderName().contains(
                                       QStringLiteral("letters"));
         ++step) {
        QTest::keyClick(tree, Qt::Key_Right);
        waitForJobs();
    }
    EXPECT_TRUE(window().folderTree()->currentFolderName().contains(QStringLiteral("letters")))
        << window().folderTree()->currentFolderName().toStdString();
    // The file grid must then show two files, those of the folder reached.
    EXPECT_EQ(window().fileModel()->rowCount(), 2);
}

TEST_P(KeyboardKeysTest, TheMenuKeyOnAMediumItemOpensItsMenu) {
    QToolButton* item = mediumItem(window(), manuals);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(tabTo(&window(), item));
    QStringList entries;
    EXPECT_EQ(popupOpenedBy([item] { QTest::keyClick(item, Qt::Key_Menu); }, &entries),
              QStringLiteral("menu_popup"));
    EXPECT_TRUE(entries.contains(QStringLiteral("Print Manuals")));
}

TEST_P(KeyboardKeysTest, EnterOnAnArchiveRowShowsItsEntriesAndCtrlTabSwitchesTabs) {
    QuorvaneGui::ReportGrid* grid = window().fileGrid();
    // The archive has to be a row of the file grid before Enter can be pressed on it.
    const int row = grid->rowOfId(archive);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(tabTo(&window(), grid));
    grid->setCurrentIndex(grid->model()->index(row, 0));
    QTest::keyClick(grid, Qt::Key_Return);
    waitForJobs();
    // Enter switches to the second tab, which shows the archive's one entry.
    EXPECT_EQ(window().tabs()->currentIndex(), 1);
    EXPECT_EQ(window().containedGrid()->rowsShown(), 1);
    // Ctrl+Tab goes back and forth between the two tabs.
    QTest::keyClick(window().tabs(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(window().tabs()->currentIndex(), 0);
    QTest::keyClick(window().tabs(), Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(window().tabs()->currentIndex(), 1);
    QuorvaneGui::ReportGrid* contained = window().containedGrid();
    ASSERT_TRUE(tabTo(&window(), contained));
    // On the contained grid, the Menu key opens the menu named "menu_hidden".
    EXPECT_EQ(popupOpenedBy([contained] { QTest::keyClick(contained, Qt::Key_Menu); }),
              QStringLiteral("menu_hidden"));
}

TEST_P(KeyboardKeysTest, TheMenuKeyOpensTheFileMenuAtTheFocusedRowNotAtThePointer) {
    QuorvaneGui::ReportGrid* grid = window().fileGrid();
    ASSERT_GE(grid->model()->rowCount(), 2);
    ASSERT_TRUE(tabTo(&window(), grid));
    const QModelIndex second = grid->model()->index(1, 0);
    grid->setCurrentIndex(second);
    // The pointer is put near the window's corner, away from the row, so a menu found at the row
    // shows that the menu follows the focus and not the pointer.
    QCursor::setPos(window().mapToGlobal(QPoint(2, 2)));
    const QPoint rowCentre = grid->viewport()->mapToGlobal(grid->visualRect(second).center());
    QRect shownAt;
    // The geometry is read inside the action, while the popup is still open; popupOpenedBy closes
    // it afterwards.
    const QString menu = popupOpenedBy([&] {
        QTest::keyClick(grid, Qt::Key_Menu);
        if (QWidget* popup = QApplication::activePopupWidget())
            shownAt = popup->geometry();
    });
    EXPECT_EQ(menu, QStringLiteral("menu_popup_view"));
    // At the row: a menu that does not fit beside the point opens on its other side.
    EXPECT_TRUE(shownAt.adjusted(-1, -1, 1, 1).contains(rowCentre))
        << shownAt.x() << "," << shownAt.y() << " " << shownAt.width() << "x" << shownAt.height()
        << " row " << rowCentre.x() << "," << rowCentre.y();
}

TEST_P(KeyboardKeysTest, FindRunsWithEnterAndEnterOnAResultShowsTheFile) {
    QTest::keyClick(&window(), Qt::Key_F, Qt::ControlModifier);
    Find* find = openFindWindow();
    ASSERT_NE(find, nullptr);
    ASSERT_TRUE(activate(find));
    auto* name = find->findChild<QLineEdit*>(QStringLiteral("txtFileName"));
    ASSERT_TRUE(tabTo(find, name));
    QTest::keyClicks(name, QStringLiteral("photos"));
    QSignalSpy finished(find, &Find::searchFinished);
    QTest::keyClick(name, Qt::Key_Return);
    // The signal may already have been sent during the key click; count is checked first so that
    // wait is not left waiting for a second one.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(20000));
    // The first argument of the first searchFinished signal must be 1.
    ASSERT_EQ(finished.first().first().toInt(), 1);

    QPointer<Find> alive(find);
    QSignalSpy chosen(find, &Find::fileChosen);
    ASSERT_TRUE(tabTo(find, find->results()));
    QTest::keyClick(find->results(), Qt::Key_Down);
    QTest::keyClick(find->results(), Qt::Key_Return);
    ASSERT_TRUE(chosen.count() > 0 || chosen.wait(10000));
    ASSERT_EQ(chosen.count(), 1);
    QApplication::processEvents();
    // Choosing a result closes or hides the Find window.
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    EXPECT_EQ(window().currentMedium().id, holiday);
    // The main window then shows the holiday medium with the archive's row focused.
    EXPECT_EQ(window().fileGrid()->focusedId(), archive);
}

// Ctrl+F is for typing a name at once: the new find window's name box has
// the focus, not its first group's header.
TEST_P(KeyboardKeysTest, CtrlFPutsTheFocusInTheNameBox) {
    ASSERT_TRUE(activate(&window()));
    // Ctrl+F is sent to whatever has the focus, as a user would press it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    Find* find = openFindWindow();
    ASSERT_NE(find, nullptr);
    // The window's own focus, which it takes when it is activated.
    EXPECT_EQ(find->focusWidget(), find->criteria()->fileNameBox());
    ASSERT_TRUE(activate(find));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName(), QStringLiteral("txtFileName"));
    // Typing straight away fills the name box.
    QTest::keyClicks(focus, QStringLiteral("report"));
    EXPECT_EQ(find->criteria()->fileNameBox()->text(), QStringLiteral("report"));
    find->close();
}

TEST_P(KeyboardKeysTest, TheSearchMnemonicStartsASearchFromAnywhereInTheFindWindow) {
    Find* find = window().openFind();
    ASSERT_TRUE(activate(find));
    QSignalSpy finished(find, &Find::searchFinished);
    // Alt+S is pressed on whatever widget has the focus just after activation.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(finished.count() > 0 || finished.wait(20000));
}

TEST_P(KeyboardKeysTest, AboutClosesWithEnterAndItsLinksOpenWithTheKeyboard) {
    auto* about = new QuorvaneGui::AboutWindow(QStringLiteral("1.2.3"), &window());
    about->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> alive(about);
    ASSERT_TRUE(activate(about));
    // The first Tab stop after OK is the first link; Enter opens it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // presenter records each URL it is asked to open, so exactly one link was opened.
    ASSERT_EQ(presenter.urls.size(), 1);
    EXPECT_TRUE(about->isVisible());
    // Back on OK, Enter closes the window.
    auto* ok = about->findChild<QPushButton*>();
    for (QPushButton* b : about->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("OK") || b->text() == QLatin1String("&OK"))
            ok = b;
    ASSERT_TRUE(tabTo(about, ok));
    QTest::keyClick(ok, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
}

INSTANTIATE_TEST_SUITE_P(SQLite, KeyboardKeysTest, ::testing::Values(Engine::SQLite), engineName);

} // namespace
} // namespace QuorvaneTest
