#pragma once
// When the environment asks for pictures (QUORVANE_SCREENSHOTS=<folder>),
// the program walks through its windows once, saves a PNG of each screen
// into the folder and ends.

#include <QObject>
#include <QString>
#include <memory>

namespace QuorvaneGui {

class MainWindow;

// The walk; over a catalogue without media, only the first start's picture.
void runScreenshotTour(MainWindow& window, const QString& folder);
// The boxes a start may show before any window (an error report, the
// start-failure box): each is photographed and closed as it comes, until
// the object returned goes (before the walk, whose own boxes it must leave).
std::unique_ptr<QObject> shootStartBoxes(const QString& folder);

} // namespace QuorvaneGui
