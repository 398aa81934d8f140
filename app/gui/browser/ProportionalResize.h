#pragma once
// The proportional resize of every window of the program: the common window
// styling carries a resize control on each window, which scales the window
// by the ratio between the screen and the 1024 x 768 the windows were laid
// out for, once, when the window is first shown (its size is only settled
// then). Children in Qt layouts follow their window; fonts keep the
// desktop's size, which already follows the screen's resolution.

#include <QSize>

class QWidget;

namespace QuorvaneGui {

// The screen size the program's windows were designed for.
inline constexpr QSize kDesignScreenSize{1024, 768};

// Adds the resize to the common window styling (applyWindowStyle). A valid
// `screen` replaces the window's own screen size in the ratios (tests,
// pictures of a given screen).
void installProportionalResize(QSize screen = QSize());

// Resizes one window now (what the styling does on its first show). A
// maximised or full-screen window already fills its screen and is left so.
void resizeProportionally(QWidget* window);

} // namespace QuorvaneGui
