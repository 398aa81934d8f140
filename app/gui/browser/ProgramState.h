#pragma once
// What the program keeps for its whole run and every window shares: the
// catalogue object, the settings in memory (written back at exit), the
// version text, the sound of a folder click, and the seams tests replace.

#include "FolderSource.h"

#include "foundation/Records.h"

#include <QString>
#include <functional>

namespace QuorvaneSDK {
class Main;
}

namespace QuorvaneApp {
class CatalogueWorker;
}

namespace QuorvaneGui {

class Asker;
class DesktopLauncher;

struct ProgramState {
    QuorvaneSDK::Main* main = nullptr;
    // The thread that runs the windows' catalogue jobs on a connection of
    // its own (the main window makes one when none is given).
    QuorvaneApp::CatalogueWorker* worker = nullptr;
    QuorvaneSDK::SetUp settings;
    QString versionText;
    QString soundFile;
    // The folders of a medium (default: through the catalogue object).
    FolderSource folders;
    // Who answers the questions (default: real boxes).
    Asker* asker = nullptr;
    // Whether the main window opens a medium as it starts (the program
    // does; tests of other things start on an empty view).
    bool showMediumAtStart = false;
    // What opens and shows real files (default: the desktop's programs).
    DesktopLauncher* launcher = nullptr;
    // Takes the settings back at exit (the program writes them to Quorvane.ini).
    std::function<bool(QuorvaneSDK::SetUp&)> saveSettings;
};

// The product's pages.
namespace ProductLinks {
inline const QString homePage = QStringLiteral("https://quorvane.org");
inline const QString supportPage = QStringLiteral("https://quorvane.org/support");
inline const QString mail = QStringLiteral("mailto:support@quorvane.org");
} // namespace ProductLinks

} // namespace QuorvaneGui
