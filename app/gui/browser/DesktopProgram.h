#pragma once
// The desktop program from its start to its end: the application set up,
// the catalogue opened (or the control panel alone in set-up mode), the
// main window run, the settings written back. The shipped program calls it
// with no hooks; a tool that must see the real start and windows (the
// screenshot tool) passes its own.

#include <QObject>
#include <functional>
#include <memory>

namespace QuorvaneGui {

class ControlPanel;
class MainWindow;

struct ProgramHooks {
    // Set-up mode: the panel, shown.
    std::function<void(ControlPanel&)> setUpPanelShown;
    // Made before the catalogue is opened and kept until it is (or, when the
    // start fails, while its boxes are shown).
    std::function<std::unique_ptr<QObject>()> whileStarting;
    // The main window, shown.
    std::function<void(MainWindow&)> mainWindowShown;
};

int runDesktopProgram(int argc, char* argv[], const ProgramHooks& hooks = {});

} // namespace QuorvaneGui
