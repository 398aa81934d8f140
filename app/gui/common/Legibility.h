#pragma once
// Colours chosen for the background they are drawn on, so that a coloured
// text stays legible in either colour choice and on a dark desktop.

#include <QColor>

namespace QuorvaneGui {

// The contrast ratio of two colours (relative luminance, as the web's
// accessibility guidelines define it): 1 for equal colours, 21 for black on
// white; 4.5 is the least they ask for body text.
double contrastRatio(const QColor& a, const QColor& b);

// A green for a text on the given background: the classic green where it
// reads well, else a lighter or darker one that does.
QColor legibleGreen(const QColor& background);

} // namespace QuorvaneGui
