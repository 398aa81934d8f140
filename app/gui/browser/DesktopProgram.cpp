#include "DesktopProgram.h"

#include "BrowserIcons.h"
#include "MainWindow.h"
#include "Notices.h"
#include "ProgramState.h"
#include "ProportionalResize.h"
#include "common/GuiPresenter.h"
#include "common/WindowStyle.h"
#include "settings/ControlPanel.h"
#include "settings/StartFailure.h"

#include "CatalogueWorker.h"
#include "ColourSettings.h"
#include "ProgramStart.h"
#include "catalogue/Main.h"
#include "engine/Database.h"
#include "foundation/ConnectionParameters.h"
#include "foundation/Helpers.h"
#include "foundation/Misc.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>
#include <cstdio>

using namespace QuorvaneSDK;

namespace QuorvaneGui {

namespace {

// Set-up mode: the control panel alone, over the stored settings and the
// stored catalogue (which need not answer: setting it right is what this
// mode is for); closing the panel writes the settings and ends the program.
int runControlPanelOnly(QApplication& app, GuiPresenter& presenter, const ProgramHooks& hooks) {
    QuorvaneApp::AppSettings settings(QStringLiteral(QUORVANE_VERSION));
    Database database;
    QuorvaneSDK::ConnectionParameters::stored().applyTo(database);
    ControlPanel panel(settings.values(), database);
    panel.set_OnlySetUp();
    presenter.setMainWindow(&panel);
    QObject::connect(&panel, &ControlPanel::endProgramRequested, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    panel.show();
    if (hooks.setUpPanelShown)
        hooks.setUpPanelShown(panel);
    const int status = app.exec();
    presenter.setMainWindow(nullptr);
    installPresenter(nullptr);
    return status;
}

void setUpApplication() {
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
    // The desktop entry's name lets the desktop match the windows to it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quorvane.Quorvane"));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("org.quorvane.Quorvane"),
                         QIcon(QStringLiteral(":/quorvane/app/org.quorvane.Quorvane.svg"))));
    BrowserIcons::useFallbackThemeIfNone();
}

// The start failed: said where it was started from as well (a box may be
// missed), then in a box. The program's status.
int reportStartFailure(const QuorvaneApp::ProgramStart& program) {
    if (program.failure().stage == QuorvaneApp::Stage::Instance) {
        showNotice(QStringLiteral("Quorvane is already running on this computer!"), 10,
                   MessageType::Normal);
        Misc().WaitAndDoEventsMill(5000);
        return 0;
    }
    std::fprintf(stderr, "quorvane: %s\n", qPrintable(program.failure().message()));
    showBoxMessage(nullptr, startFailureBox(program.failure()));
    return 1;
}

// The main window over the opened catalogue, until the user leaves.
int runMainWindow(QApplication& app, GuiPresenter& presenter, QuorvaneApp::ProgramStart& program,
                  const ProgramHooks& hooks) {
    // The windows' catalogue jobs run here, on a connection of their own.
    QuorvaneApp::CatalogueWorker worker(
        QuorvaneSDK::ConnectionParameters::of(program.session().db()));
    ProgramState state;
    state.main = &program.session().main();
    state.worker = &worker;
    state.versionText = QStringLiteral(QUORVANE_VERSION);
    state.soundFile = get_AppFolder(AppFolder::Sound) + QStringLiteral("s1.wav");
    state.settings = program.settings().values();
    state.showMediumAtStart = true;
    // The window's record goes back through the program's settings, written at finish().
    state.saveSettings = [&program](SetUp& values) {
        program.settings().values() = values;
        return true;
    };
    MainWindow window(state);
    presenter.setMainWindow(&window);
    QObject::connect(&window, &MainWindow::exitRequested, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    // Without a window manager (a bare X server) maximising does nothing.
    if (const QScreen* screen = window.screen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    if (hooks.mainWindowShown)
        hooks.mainWindowShown(window);
    const int status = app.exec();
    presenter.setMainWindow(nullptr);
    return status;
}

} // namespace

int runDesktopProgram(int argc, char* argv[], const ProgramHooks& hooks) {
    QApplication app(argc, argv);
    setUpApplication();
    GuiPresenter presenter;
    installPresenter(&presenter);
    installProportionalResize();
    QuorvaneApp::startSdk();
    setFollowDesktopColours(QuorvaneApp::storedColourChoice() ==
                            QuorvaneApp::ColourChoice::Desktop);

    // The program's own path may hold the word: only its arguments count.
    if (QuorvaneApp::isSetupOnly(app.arguments().mid(1)))
        return runControlPanelOnly(app, presenter, hooks);

    QuorvaneApp::ProgramStart program(QStringLiteral(QUORVANE_VERSION));
    std::unique_ptr<QObject> starting = hooks.whileStarting ? hooks.whileStarting() : nullptr;
    if (!program.start())
        return reportStartFailure(program);
    starting.reset();
    for (const QString& warning : program.session().failure().warnings)
        showNotice(warning, 10, MessageType::Warning);

    const int status = runMainWindow(app, presenter, program, hooks);
    // The windows are gone: a box, not a notice, says so.
    if (!program.finish())
        QMessageBox::warning(nullptr, QStringLiteral("Quorvane"),
                             QStringLiteral("The settings could not be written to Quorvane.ini."));
    installPresenter(nullptr);
    return status;
}

} // namespace QuorvaneGui
