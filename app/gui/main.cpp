// Quorvane: the desktop catalogue browser.

#include "BrowserIcons.h"
#include "MainWindow.h"
#include "Notices.h"
#include "ProgramState.h"
#include "ScreenshotTour.h"
#include "common/GuiPresenter.h"

#include "catalogue/Main.h"
#include "foundation/BaseFolder.h"
#include "foundation/Database.h"
#include "foundation/DatabaseConnection.h"
#include "foundation/FirstStart.h"
#include "foundation/Helpers.h"
#include "foundation/Impostazioni.h"
#include "foundation/Misc.h"
#include "foundation/SchemaUpgrade.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QMessageBox>
#include <QScreen>

using namespace QuorvaneSDK;
using namespace QuorvaneGui;

namespace {

bool asksForSetUp(const QStringList& arguments) {
    return arguments.mid(1)
        .join(QLatin1Char(' '))
        .trimmed()
        .toLower()
        .contains(QLatin1String("-setup"));
}

void connectionFailed() {
    QMessageBox::critical(
        nullptr, QStringLiteral("Database connection critical problem!"),
        QStringLiteral("Database connection critical problem.\nPlease access to Quorvane from "
                       "icon 'SetUp' and check manually the database connection property!"));
}

// The junk clean-up: every 60 days; a first start only sets the date.
void cleanJunk(SetUp& settings) {
    if (settings.CleanJunk.isNull()) {
        settings.CleanJunk = Date::today();
        return;
    }
    if (settings.CleanJunk.toDateTime().daysTo(QDateTime::currentDateTime()) > 60) {
        settings.CleanJunk = Date::now();
        Misc().clean_EmptyFiles();
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
    BrowserIcons::useFallbackThemeIfNone();
    GuiPresenter presenter;
    installPresenter(&presenter);

    if (asksForSetUp(app.arguments())) {
        QMessageBox::information(nullptr, QStringLiteral("Quorvane"),
                                 QStringLiteral("The control panel is not available in this "
                                                "version of Quorvane yet."));
        return 0;
    }

    QDir().mkpath(baseFolder());
    QLockFile instance(QDir(baseFolder()).filePath(QStringLiteral("Quorvane.lock")));
    if (!instance.tryLock(0)) {
        showNotice(QStringLiteral("Quorvane is already running on this computer!"), 10,
                   MessageType::Normal);
        Misc().WaitAndDoEventsMill(5000);
        return 0;
    }

    Database database;
    DatabaseConnection().set_DBParameters(database);
    createDefaultCatalogueIfMissing(database);
    // A fresh catalogue has no tables for the test query until its upgrades ran.
    if (!database.get_EmptyRecordSet(true)) {
        connectionFailed();
        return 1;
    }
    SchemaUpgrade(database).run();
    if (!database.test_Connection()) {
        connectionFailed();
        return 1;
    }

    Main catalogue(database);
    ProgramState state;
    state.main = &catalogue;
    state.versionText = QStringLiteral(QUORVANE_VERSION);
    state.soundFile = get_AppFolder(AppFolder::Sound) + QStringLiteral("s1.wav");
    Impostazioni settings;
    state.settings = settings.get_Values(true);
    state.settings.VersioneQuorvane = state.versionText;
    cleanJunk(state.settings);
    settings.set_Values(state.settings, false);
    state.saveSettings = [](SetUp& values) { return Impostazioni().set_Values(values, true); };

    MainWindow window(state);
    presenter.setMainWindow(&window);
    QObject::connect(&window, &MainWindow::exitRequested, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    // Without a window manager (a bare X server) maximising does nothing.
    if (const QScreen* screen = window.screen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    const QString shots = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
    if (!shots.isEmpty())
        runScreenshotTour(window, shots);
    const int status = app.exec();
    installPresenter(nullptr);
    return status;
}
