#pragma once
// The walk of the screenshot tool: through the program's windows once,
// a PNG of each screen saved into a folder, then the program ends as a
// user ends it.

#include <QObject>
#include <QString>
#include <memory>

namespace QuorvaneGui {

class ControlPanel;
class MainWindow;

// The walk; over a catalogue without media, only the first start's picture.
void runScreenshotTour(MainWindow& window, const QString& folder);
// The boxes a start may show before any window (an error report, the
// start-failure box): each is photographed and closed as it comes, until
// the object returned goes (before the walk, whose own boxes it must leave).
std::unique_ptr<QObject> shootStartBoxes(const QString& folder);
// Set-up mode: both pages of the panel, then the panel closed.
void shootSetUpMode(ControlPanel& panel, const QString& folder);

} // namespace QuorvaneGui
