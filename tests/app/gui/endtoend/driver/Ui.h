#pragma once
// What a user sees and does, for the journey: windows found by their object
// names, clicks and typing delivered as input events to the real widgets.

#include <QApplication>
#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <QWidget>

class QAbstractItemModel;
class QAbstractItemView;
class QAction;
class QLineEdit;
class QMenu;
class QToolButton;

namespace EndToEnd {

// The visible top-level window of that object name, else nullptr.
QWidget* shownWindow(const QString& objectName);
// The visible top-level window of that class, else nullptr.
template <class T>
T* shownWindowOf() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (T* window = qobject_cast<T*>(top); window && window->isVisible())
            return window;
    return nullptr;
}
// A descendant of `root` of that name and class, else nullptr.
template <class T = QWidget>
T* part(QWidget* root, const QString& objectName) {
    return root ? root->findChild<T*>(objectName) : nullptr;
}

// A left click at `at` (the centre when null).
void click(QWidget* widget, QPoint at = QPoint());
// A click on the cell, scrolled into view first.
void clickCell(QAbstractItemView* view, const QModelIndex& index);
void doubleClickCell(QAbstractItemView* view, const QModelIndex& index);
// The context menu a right click on the cell asks for.
void requestContextMenu(QAbstractItemView* view, const QModelIndex& index);
// Replaces the text of a line edit as typed: everything selected, then the keys.
void typeInto(QLineEdit* edit, const QString& text);
// Types into any widget that takes keys (a plain text box).
void typeKeys(QWidget* widget, const QString& text);
// Clicks the entry of an open menu.
void clickMenuEntry(QMenu* menu, QAction* entry);

// The first cell (any column, depth first below `parent`) showing exactly `text`.
QModelIndex cellShowing(const QAbstractItemModel* model, const QString& text,
                        const QModelIndex& parent = QModelIndex());
// The action of `owner` (or its children) whose text without "&" is `text`.
QAction* actionTexted(QWidget* owner, const QString& text);
// The item of the media bar's section `sectionKey` whose text is `text`.
QToolButton* barItem(QWidget* mainWindow, const QString& sectionKey, const QString& text);
// The item of a task (objectName "item:KEY") of the media bar's task section.
QToolButton* taskItem(QWidget* mainWindow, const QString& key);

// A picture of the whole screen.
bool saveScreen(const QString& path);

} // namespace EndToEnd
