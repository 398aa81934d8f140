// Quorvane: the desktop catalogue browser.

#include "BrowserIcons.h"
#include "MainWindow.h"
#include "Notices.h"
#include "ProgramStart.h"
#include "ProgramState.h"
#include "ProportionalResize.h"
#include "ScreenshotTour.h"
#include "common/GuiPresenter.h"
#include "common/WindowStyle.h"
#include "settings/ControlPanel.h"
#include "settings/StartFailure.h"

#include "CatalogueWorker.h"
#include "ColourSettings.h"
#include "ConnectionSettings.h"
#include "catalogue/Main.h"
#include "engine/Database.h"
#include "foundation/Helpers.h"
#include "foundation/Misc.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

using namespace QuorvaneSDK;
using namespace QuorvaneGui;

namespace {

// Set-up mode: the control panel alone, over the stored settings and the
// stored catalogue (which need not answer: setting it right is what this
// mode is for); closing the panel writes the settings and ends the program.
int runControlPanelOnly(QApplication& app, GuiPresenter& presenter) {
    QuorvaneApp::AppSettings settings(QStringLiteral(QUORVANE_VERSION));
    Database database;
    QuorvaneApp::ConnectionSettings::stored().applyTo(database);
    ControlPanel panel(settings.values(), database);
    panel.set_OnlySetUp();
    presenter.setMainWindow(&panel);
    QObject::connect(&panel, &ControlPanel::endProgramRequested, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    panel.show();
    // The pictures of this mode (both pages): taken, then the panel closes
    // as a user closes it.
    const QString shots = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
    if (!shots.isEmpty()) {
        const auto shoot = [&panel, shots](const QString& name) {
            QDir().mkpath(shots);
            QScreen* screen = QGuiApplication::primaryScreen();
            (screen ? screen->grabWindow(0) : panel.grab())
                .save(QDir(shots).filePath(name + QStringLiteral(".png")));
        };
        QTimer::singleShot(1000, &panel, [&panel, shoot] {
            shoot(QStringLiteral("00-setup-mode"));
            if (auto* tabs = panel.findChild<QTabWidget*>(QStringLiteral("SmartTab_Options")))
                tabs->setCurrentIndex(1);
            QTimer::singleShot(500, &panel, [&panel, shoot] {
                shoot(QStringLiteral("00b-setup-mode-database"));
                panel.close();
            });
        });
    }
    const int status = app.exec();
    presenter.setMainWindow(nullptr);
    installPresenter(nullptr);
    return status;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
    // The desktop entry's name lets the desktop match the windows to it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quorvane.Quorvane"));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("org.quorvane.Quorvane"),
                         QIcon(QStringLiteral(":/quorvane/app/org.quorvane.Quorvane.svg"))));
    BrowserIcons::useFallbackThemeIfNone();
    GuiPresenter presenter;
    installPresenter(&presenter);
    installProportionalResize();
    QuorvaneApp::startSdk();
    setFollowDesktopColours(QuorvaneApp::storedColourChoice() ==
                            QuorvaneApp::ColourChoice::Desktop);

    // The program's own path may hold the word: only its arguments count.
    if (QuorvaneApp::isSetupOnly(app.arguments().mid(1)))
        return runControlPanelOnly(app, presenter);

    QuorvaneApp::ProgramStart program(QStringLiteral(QUORVANE_VERSION));
    const QString shots = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
    std::unique_ptr<QObject> startBoxShots = shots.isEmpty() ? nullptr : shootStartBoxes(shots);
    if (!program.start()) {
        if (program.failure().stage == QuorvaneApp::Stage::Instance) {
            showNotice(QStringLiteral("Quorvane is already running on this computer!"), 10,
                       MessageType::Normal);
            Misc().WaitAndDoEventsMill(5000);
            return 0;
        }
        // Said where it was started from as well: a box may be missed.
        std::fprintf(stderr, "quorvane: %s\n", qPrintable(program.failure().message()));
        showBoxMessage(nullptr, startFailureBox(program.failure()));
        return 1;
    }
    startBoxShots.reset();
    for (const QString& warning : program.session().failure().warnings)
        showNotice(warning, 10, MessageType::Warning);

    // The windows' catalogue jobs run here, on a connection of their own.
    QuorvaneApp::CatalogueWorker worker(
        QuorvaneApp::ConnectionSettings::of(program.session().db()));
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

    int status = 0;
    {
        MainWindow window(state);
        presenter.setMainWindow(&window);
        QObject::connect(&window, &MainWindow::exitRequested, &app, &QApplication::quit,
                         Qt::QueuedConnection);
        // Without a window manager (a bare X server) maximising does nothing.
        if (const QScreen* screen = window.screen())
            window.setGeometry(screen->availableGeometry());
        window.showMaximized();
        if (!shots.isEmpty())
            runScreenshotTour(window, shots);
        status = app.exec();
        presenter.setMainWindow(nullptr);
    }
    // The windows are gone: a box, not a notice, says so.
    if (!program.finish())
        QMessageBox::warning(nullptr, QStringLiteral("Quorvane"),
                             QStringLiteral("The settings could not be written to Quorvane.ini."));
    installPresenter(nullptr);
    return status;
}
