/*
 * Finds windows and parts of the running program and drives them with synthetic input. Clicks go
 * through QTest to the top-level QWindow at the mapped point, so Qt routes them as it routes real
 * pointer events. Typing goes through QTest key clicks to the focused widget. Lookup helpers
 * search top-level widgets, model cells and actions by their text, and saveScreen grabs the
 * primary screen for failure reports.
 */
#include "Ui.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QWindow>

namespace EndToEnd {

QWidget* shownWindow(const QString& objectName) {
    // A hidden window with the same name is skipped, so a window that was closed but not deleted
    // does not count.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == objectName && top->isVisible())
            return top;
    return nullptr;
}

namespace {

// A press and release (twice for a double click) of `button` at `at` of the
// widget, handed to the window as the window system hands them over: the
// window finds the widget under the pointer, opens context menus, closes
// popups and makes double clicks out of two clicks, as it does for a user.
void press(QWidget* widget, QPoint at, Qt::MouseButton button, bool twice) {
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    // QPoint(0,0) is null, so asking for the top-left corner clicks the centre instead.
    const QPoint where = widget->mapTo(top, at.isNull() ? widget->rect().center() : at);
    if (twice)
        QTest::mouseDClick(window, button, Qt::NoModifier, where);
    else
        QTest::mouseClick(window, button, Qt::NoModifier, where);
}

QPoint cellCentre(QAbstractItemView* view, const QModelIndex& index) {
    // Scrolling first matters because a cell scrolled out of view has a visual rectangle outside
    // the viewport.
    view->scrollTo(index);
    return view->visualRect(index).center();
}

} // namespace

void click(QWidget* widget, QPoint at) {
    press(widget, at, Qt::LeftButton, false);
}

void clickCell(QAbstractItemView* view, const QModelIndex& index) {
    press(view->viewport(), cellCentre(view, index), Qt::LeftButton, false);
}

void doubleClickCell(QAbstractItemView* view, const QModelIndex& index) {
    press(view->viewport(), cellCentre(view, index), Qt::LeftButton, true);
}

void requestContextMenu(QAbstractItemView* view, const QModelIndex& index) {
    press(view->viewport(), cellCentre(view, index), Qt::RightButton, false);
}

void typeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus(Qt::MouseFocusReason);
    // Ctrl+A then Delete clears the old text first: with "old" in the field, typing "new" leaves
    // "new", not "oldnew".
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void typeKeys(QWidget* widget, const QString& text) {
    widget->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(widget, text);
}

void clickMenuEntry(QMenu* menu, QAction* entry) {
    click(menu, menu->actionGeometry(entry).center());
}

QModelIndex cellShowing(const QAbstractItemModel* model, const QString& text,
                        const QModelIndex& parent) {
    if (!model)
        return {};
    // Depth first: this row's cells are checked, then the children under its column 0, before the
    // next row. Children under other columns are never searched.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            if (index.data(Qt::DisplayRole).toString() == text)
                return index;
        }
        const QModelIndex below = cellShowing(model, text, model->index(row, 0, parent));
        if (below.isValid())
            return below;
    }
    return {};
}

QAction* actionTexted(QWidget* owner, const QString& text) {
    if (!owner)
        return nullptr;
    // Mnemonic ampersands are dropped, so "&Print" matches "Print".
    const auto plain = [](QString t) { return t.remove(QLatin1Char('&')); };
    // The owner's own actions are searched before actions among its descendants.
    for (QAction* action : owner->actions())
        if (plain(action->text()) == text)
            return action;
    for (QAction* action : owner->findChildren<QAction*>())
        if (plain(action->text()) == text)
            return action;
    return nullptr;
}

QToolButton* barItem(QWidget* mainWindow, const QString& sectionKey, const QString& text) {
    QWidget* section = part(mainWindow, QStringLiteral("section:") + sectionKey);
    if (!section)
        return nullptr;
    for (QToolButton* button : section->findChildren<QToolButton*>())
        if (button->objectName().startsWith(QLatin1String("item:")) && button->text() == text)
            return button;
    return nullptr;
}

QToolButton* taskItem(QWidget* mainWindow, const QString& key) {
    return part<QToolButton>(mainWindow, QStringLiteral("item:") + key);
}

bool saveScreen(const QString& path) {
    QScreen* screen = QGuiApplication::primaryScreen();
    // grabWindow(0) takes the whole screen; the result is false when there is no screen or the
    // image cannot be saved.
    return screen && screen->grabWindow(0).save(path);
}

} // namespace EndToEnd
