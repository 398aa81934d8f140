// quorvane-screenshots: the desktop program started as it always starts,
// then walked through its windows while a picture of each screen is saved.
//
//     QUORVANE_SCREENSHOTS=FOLDER quorvane-screenshots [-SetUp]
//
// QUORVANE_SCREENSHOT_TREE names the folder the tour catalogues,
// QUORVANE_SCREENSHOT_CHANGED a catalogued folder changed since (its update
// report is shown). The program's own environment (QUORVANE_HOME, ...)
// holds as for the program.

#include "DesktopProgram.h"
#include "ScreenshotTour.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
    if (folder.isEmpty()) {
        std::fprintf(stderr, "quorvane-screenshots: set QUORVANE_SCREENSHOTS to the folder of "
                             "the pictures\n");
        return 1;
    }
    QuorvaneGui::ProgramHooks hooks;
    hooks.setUpPanelShown = [folder](QuorvaneGui::ControlPanel& panel) {
        QuorvaneGui::shootSetUpMode(panel, folder);
    };
    hooks.whileStarting = [folder] { return QuorvaneGui::shootStartBoxes(folder); };
    hooks.mainWindowShown = [folder](QuorvaneGui::MainWindow& window) {
        QuorvaneGui::runScreenshotTour(window, folder);
    };
    return QuorvaneGui::runDesktopProgram(argc, argv, hooks);
}
