// The journey over the new medium: it is opened from the media bar, a
// folder from the folder tree, a file's properties from the file list's
// context menu; then a word is searched for in the find window and the
// file found is double-clicked, which shows it in the main window.

#include "Itinerary.h"
#include "JourneyParts.h"
#include "Ui.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

namespace EndToEnd {

namespace {

// The main window's folder tree, found by its object name.
QTreeView* folderTree(const SeenPtr& seen) {
    return part<QTreeView>(seen->main, QStringLiteral("TreeViewFolder"));
}

void openMediumAndFolder(Journey& j, const SeenPtr& seen, const Itinerary& way) {
    j.step(
        QStringLiteral("the new medium is in its group of the media bar; open it"),
        [seen, way](QString& missing) {
            return need(barItem(seen->main, way.group, way.label) != nullptr, missing,
                        QStringLiteral("no item %1 in group %2").arg(way.label, way.group));
        },
        [seen, way] {
            QToolButton* item = barItem(seen->main, way.group, way.label);
            // The item can be hidden inside a collapsed group, so the group's header is clicked
            // first to show it.
            if (!item->isVisible())
                click(part(seen->main, QStringLiteral("header:") + way.group));
            click(item);
        });
    j.step(
        QStringLiteral("the folder tree shows the folder; open it"),
        [seen, way](QString& missing) {
            QTreeView* tree = folderTree(seen);
            // The tree is checked before its model is used, because it may not exist yet.
            return need(tree && cellShowing(tree->model(), way.folder).isValid(), missing,
                        QStringLiteral("no node %1 in the folder tree").arg(way.folder));
        },
        [seen, way] {
            QTreeView* tree = folderTree(seen);
            const QModelIndex node = cellShowing(tree->model(), way.folder);
            // Every ancestor of the node is expanded, from its parent up to the root, so the node
            // is laid out before it is clicked.
            for (QModelIndex above = node.parent(); above.isValid(); above = above.parent())
                tree->expand(above);
            clickCell(tree, node);
        });
}

// The row of the main window's file list that shows `name` (-1 when none).
int mainRowOf(const SeenPtr& seen, const QString& name) {
    // Returns -1 both when there is no list and when no row shows the name.
    QTableView* list = mainFileList(seen);
    if (!list)
        return -1;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        if (rowShows(list->model(), row, name))
            return row;
    return -1;
}

void openProperties(Journey& j, const SeenPtr& seen, const Itinerary& way) {
    j.step(
        QStringLiteral("the folder's files are listed; select the file"),
        [seen, way](QString& missing) {
            auto* tabs = part<QTabWidget>(seen->main, QStringLiteral("SmartTab_Files"));
            // For example, a tab titled `Files in "letters"` together with a row showing
            // report.txt passes this check.
            const QString title = tabs ? tabs->tabText(0) : QString();
            return need(title.startsWith(QLatin1String("Files in \"")) &&
                            title.contains(way.folder) && mainRowOf(seen, way.file) >= 0,
                        missing, QStringLiteral("tab \"%1\" without %2").arg(title, way.file));
        },
        [seen, way] {
            QTableView* list = mainFileList(seen);
            // The row is looked up again when the step acts, not taken from the check.
            clickCell(list, list->model()->index(mainRowOf(seen, way.file), 0));
        });
    j.step(
        QStringLiteral("the file is selected; ask for the context menu"),
        [seen, way](QString& missing) {
            QTableView* list = mainFileList(seen);
            const QModelIndexList rows = list->selectionModel()->selectedRows();
            // Exactly one row may be selected, and it must be the file's row.
            return need(rows.size() == 1 && rows.first().row() == mainRowOf(seen, way.file),
                        missing, QStringLiteral("the file is not the one row selected"));
        },
        [seen, way] {
            QTableView* list = mainFileList(seen);
            requestContextMenu(list, list->model()->index(mainRowOf(seen, way.file), 0));
        });
    j.step(
        QStringLiteral("the context menu offers Properties; choose it"),
        [](QString& missing) {
            // The context menu is the active popup. The check also requires the menu's object name
            // and an enabled Properties entry.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QAction* entry = actionTexted(menu, QStringLiteral("Properties"));
            return need(menu && menu->objectName() == QLatin1String("menu_popup_view") && entry &&
                            entry->isEnabled(),
                        missing, QStringLiteral("no file menu with Properties enabled"));
        },
        [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            clickMenuEntry(menu, actionTexted(menu, QStringLiteral("Properties")));
        });
    j.step(
        QStringLiteral("the properties window shows the file and its text; OK"),
        [way](QString& missing) {
            QWidget* window = shownWindow(QStringLiteral("FileProperty"));
            auto* name = part<QLineEdit>(window, QStringLiteral("Text_name"));
            auto* text = part<QPlainTextEdit>(window, QStringLiteral("Text_PreviewText"));
            // The name box must hold exactly the file's name, while the preview only has to
            // contain the expected text.
            return need(name && name->text() == way.file && text &&
                            text->toPlainText().contains(way.fileText),
                        missing,
                        QStringLiteral("no properties window of %1 with \"%2\"")
                            .arg(way.file, way.fileText));
        },
        [] {
            click(part(shownWindow(QStringLiteral("FileProperty")), QStringLiteral("Command_OK")));
        });
    // This step has only a check: it waits for the properties window to be gone.
    j.step(QStringLiteral("the properties window is closed"),
           windowClosed(QStringLiteral("FileProperty")));
}

// The Find window's result table; it is null when there is no Find window.
QTableView* results() {
    return part<QTableView>(shownWindow(QStringLiteral("Find")),
                            QStringLiteral("ReportControl_Files"));
}

void findByWord(Journey& j, const SeenPtr& seen, const Itinerary& way) {
    j.step(QStringLiteral("open the find window"), taskReady(seen, QStringLiteral("Find")),
           clickTask(seen, QStringLiteral("Find")));
    j.step(
        QStringLiteral("type the word it contains; Search now"),
        [](QString& missing) {
            QWidget* find = shownWindow(QStringLiteral("Find"));
            // Both the criteria box and the Search button must exist before anything is typed.
            return need(part<QLineEdit>(find, QStringLiteral("txtContains")) &&
                            part(find, QStringLiteral("CommandButton_Search")),
                        missing, QStringLiteral("no find window with its criteria"));
        },
        [way] {
            QWidget* find = shownWindow(QStringLiteral("Find"));
            typeInto(part<QLineEdit>(find, QStringLiteral("txtContains")), way.word);
            click(part(find, QStringLiteral("CommandButton_Search")));
        });
    j.step(
        QStringLiteral("the one result is the file; double-click it"),
        [way](QString& missing) {
            QTableView* grid = results();
            // There must be exactly one result, and it must show the word's file. Otherwise the
            // missing text gives the row count, or -1 when there is no grid.
            return need(
                grid && grid->model()->rowCount() == 1 && rowShows(grid->model(), 0, way.wordFile),
                missing,
                QStringLiteral("%1 result rows").arg(grid ? grid->model()->rowCount() : -1));
        },
        [seen] {
            // The Find window is kept in seen, so the next step can test that this same window is
            // no longer visible.
            seen->find = shownWindow(QStringLiteral("Find"));
            QTableView* grid = results();
            doubleClickCell(grid, grid->model()->index(0, 0));
        });
    j.step(QStringLiteral("the find window closes; the main window shows the file chosen"),
           [seen, way](QString& missing) {
               QTableView* list = mainFileList(seen);
               const QModelIndex current = list->selectionModel()->currentIndex();
               // The step passes when the Find window is hidden and the main list's current row is
               // both selected and shows the word's file.
               return need(
                   !(seen->find && seen->find->isVisible()) && current.isValid() &&
                       list->selectionModel()->isRowSelected(current.row()) &&
                       rowShows(list->model(), current.row(), way.wordFile),
                   missing,
                   QStringLiteral("%1 is not the current, selected file").arg(way.wordFile));
           });
}

} // namespace

// The steps are added in order: the medium and its folder, then the file's properties, then the
// word search.
void planBrowsing(Journey& j, const SeenPtr& seen, const Itinerary& way) {
    openMediumAndFolder(j, seen, way);
    openProperties(j, seen, way);
    findByWord(j, seen, way);
}

} // namespace EndToEnd
