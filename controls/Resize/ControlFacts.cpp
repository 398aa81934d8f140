/*
 * Answers the resize pass's questions about one widget from its class, its dynamic "ControlType"
 * property and its chain of parents up to, but not including, the given window. The kind from
 * controlType feeds the tab-container and status-bar tests; isPlacedByHand looks at the parent's
 * layout and at self-arranging parents; captionOf and textOf only read what the report prints.
 */
#include "ControlFacts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolBox>

namespace NX_Resize {

QString controlType(const QWidget* w) {
    // A set property wins over every class test, so a tab widget marked with another kind is not a
    // tab container here.
    const QVariant marked = w->property("ControlType");
    if (marked.isValid())
        return marked.toString();
    if (qobject_cast<const QStatusBar*>(w))
        return QStringLiteral("StatusBar");
    if (qobject_cast<const QTabWidget*>(w))
        return QStringLiteral("SSTab");
    // An unmarked push button reports its class name, "QPushButton".
    return QString::fromLatin1(w->metaObject()->className());
}

bool isTabContainer(const QWidget* w) {
    const QString type = controlType(w);
    // "SmartTab" never comes from a class, only from a widget's ControlType property.
    return type == QLatin1String("SSTab") || type == QLatin1String("SmartTab");
}

bool isStatusBar(const QWidget* w) {
    return controlType(w) == QLatin1String("StatusBar");
}

bool isMenu(const QWidget* w) {
    return qobject_cast<const QMenu*>(w) || qobject_cast<const QMenuBar*>(w);
}

QWidget* tabContainerOf(const QWidget* w, const QWidget* window) {
    // Starts at the parent, so a tab container is never its own container, and stops before the
    // window; if the window is not among the parents the walk runs to the top.
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (isTabContainer(p))
            return p;
    }
    return nullptr;
}

bool isInsideTabContainer(const QWidget* w, const QWidget* window) {
    return tabContainerOf(w, window) != nullptr;
}

bool isPartOfStatusBar(const QWidget* w, const QWidget* window) {
    // Unlike tabContainerOf this starts at the widget itself, so a status bar counts as part of
    // one.
    for (const QWidget* p = w; p && p != window; p = p->parentWidget()) {
        if (isStatusBar(p))
            return true;
    }
    return false;
}

namespace {

bool layoutHolds(const QLayout* layout, const QWidget* w) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w)
            return true;
        // Nested layouts are searched as well, so a widget in a sub-layout of its parent's layout
        // still counts as held.
        if (item->layout() && layoutHolds(item->layout(), w))
            return true;
    }
    return false;
}

// Widgets that place their own parts in code, without a layout.
bool arrangesItsParts(const QWidget* p) {
    return qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QTabWidget*>(p) ||
           qobject_cast<const QTabBar*>(p) || qobject_cast<const QComboBox*>(p) ||
           qobject_cast<const QSplitter*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
           qobject_cast<const QToolBar*>(p) || qobject_cast<const QToolBox*>(p) ||
           qobject_cast<const QStatusBar*>(p) || qobject_cast<const QMenuBar*>(p) ||
           qobject_cast<const QMainWindow*>(p) || qobject_cast<const QDockWidget*>(p) ||
           qobject_cast<const QAbstractButton*>(p) || qobject_cast<const QLineEdit*>(p) ||
           qobject_cast<const QLabel*>(p) || qobject_cast<const QAbstractSlider*>(p) ||
           qobject_cast<const QProgressBar*>(p);
}

} // namespace

bool isPlacedByHand(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    // A window or a parentless widget is never counted as placed by hand.
    if (!parent || w->isWindow())
        return false;
    if (parent->layout() && layoutHolds(parent->layout(), w))
        return false;
    // The viewport of a list, table or tree places its editors itself.
    const auto* view = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
    if (view && view->viewport() == parent && qobject_cast<const QAbstractItemView*>(view))
        return false;
    // What is left is placed by hand only when its parent is none of the self-arranging kinds, so
    // a scroll area's viewport or a button's own child stays untouched.
    return !arrangesItsParts(parent);
}

bool captionOf(const QWidget* w, QString* caption) {
    // Buttons are tested before labels; a widget of none of these kinds leaves caption untouched
    // and returns false.
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        *caption = b->text();
    else if (auto* l = qobject_cast<const QLabel*>(w))
        *caption = l->text();
    else if (auto* g = qobject_cast<const QGroupBox*>(w))
        *caption = g->title();
    else if (auto* d = qobject_cast<const QDockWidget*>(w))
        *caption = d->windowTitle();
    else
        return false;
    return true;
}

bool textOf(const QWidget* w, QString* text) {
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        *text = e->text();
    else if (auto* c = qobject_cast<const QComboBox*>(w))
        *text = c->currentText();
    else if (auto* t = qobject_cast<const QPlainTextEdit*>(w))
        *text = t->toPlainText();
    else if (auto* t = qobject_cast<const QTextEdit*>(w))
        *text = t->toPlainText();
    else if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        *text = s->text();
    else
        return false;
    return true;
}

} // namespace NX_Resize
