#pragma once
// When the environment asks for pictures (QUORVANE_SCREENSHOTS=<folder>),
// the program walks through its windows once, saves a PNG of each screen
// into the folder and ends.

#include <QString>

namespace QuorvaneGui {

class MainWindow;

void runScreenshotTour(MainWindow& window, const QString& folder);

} // namespace QuorvaneGui
