#pragma once
// What the resize pass needs to know about one child widget: its kind as the
// pass names kinds, whether its parent places it by hand (only then are its
// position and size ours to scale), and the texts the debug report shows.

#include <QString>
#include <QWidget>

namespace NX_Resize {

// The kind of a widget: its "ControlType" dynamic property when it has one
// (a host marks a view "TDBGrid" that way), otherwise "StatusBar" for a
// status bar, "SSTab" for a tab widget, and its class name for the rest.
QString controlType(const QWidget* w);

bool isTabContainer(const QWidget* w);
bool isStatusBar(const QWidget* w);
bool isMenu(const QWidget* w);

// Inside a tab container: some parent below the window is one.
bool isInsideTabContainer(const QWidget* w, const QWidget* window);
// The nearest tab container above the widget, or none.
QWidget* tabContainerOf(const QWidget* w, const QWidget* window);
// Inside a status bar, or one itself.
bool isPartOfStatusBar(const QWidget* w, const QWidget* window);

// Neither a layout nor a widget that arranges its own parts (tab widgets,
// scroll areas, combo boxes...) decides where it sits.
bool isPlacedByHand(const QWidget* w);

// The caption and the text a widget shows, when it has them.
bool captionOf(const QWidget* w, QString* caption);
bool textOf(const QWidget* w, QString* text);

} // namespace NX_Resize
