#pragma once
// The look every window and dialog of the program shares: the blue
// background, Verdana (or the desktop's sans-serif where Verdana is not
// installed), black tab texts, and text boxes that select their whole text
// when they get the focus. The colours may follow the desktop instead.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <functional>

class QWidget;

namespace QuorvaneGui {

// RGB(138, 168, 228).
QColor windowBackground();
// The program's own colours: a light palette on the blue background, the
// same whatever the desktop's (a dark desktop palette would otherwise put
// light texts on the light blue).
QPalette quorvanePalette();
// Whether the windows take the desktop's palette (dark ones included)
// rather than the program's own; the windows open now change at once.
void setFollowDesktopColours(bool follow);
bool followsDesktopColours();

// Verdana in the given point size when installed, else the desktop's font.
QFont windowFont(qreal pointSize = -1);

// Applies the common styling to a window and its children; call it once
// when the window is built. Text boxes created later in the window select
// their text on focus too.
void applyWindowStyle(QWidget* window);

// A step run by applyWindowStyle after its own, for what lives outside
// this library (the proportional resize of the window's controls).
void setWindowStyleExtension(std::function<void(QWidget* window)> extension);

} // namespace QuorvaneGui
