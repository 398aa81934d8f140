#pragma once
// What makes a window usable without a mouse and readable by screen readers
// and automation tools, for every window that takes the common styling:
//
// - every control has an accessible name: when none is set, it is taken
//   from the label that names the control (its buddy, the label beside it
//   in a form, or the label just before it in its layout, which then
//   becomes its buddy), else from its own text or tooltip;
// - tool bar buttons are reached with the Tab key like other buttons;
// - Tab leaves a multi-line text box (it types no tab character there);
// - the context menu of the focused control opens from the keyboard (Menu
//   key, Shift+F10) at the focused row or control, not at the mouse pointer;
// - F10 opens the first menu of the window's menu bar.

#include <QString>

class QWidget;

namespace QuorvaneGui {

// Gives the window and its children the keyboard and naming rules above
// (applyWindowStyle calls it). Controls made later in the window are named
// when they are first shown.
void applyKeyboardAccess(QWidget* window);

// Names one control when it has no accessible name (see above); the text of
// labels loses its "&" marks and markup.
void nameControl(QWidget* control);

// What a screen reader reads as the control's name.
QString accessibleNameOf(QWidget* control);

// A control the user works with (button, box, list, tab bar, link label),
// as opposed to labels, frames and scroll bars.
bool isInteractiveControl(const QWidget* widget);

} // namespace QuorvaneGui
