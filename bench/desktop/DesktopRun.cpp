/*
 * Runs one scan from an offscreen main window on the catalogue that the stored connection
 * parameters open, and measures how well the user-interface thread keeps up. A 10 ms timer records
 * the longest gap between its ticks, and an opener timer reopens a second medium in the window and
 * records how long that takes. Both timers write through the pointers gap and open, which point
 * first at the idle fields during 3 s without a scan and then at the run's fields. The scan
 * window's runEnded signal fills in the outcome and quits the event loop. The function returns
 * early, with failure set, when the session cannot open or the scan does not start.
 */
#include "DesktopRun.h"

#include "Asker.h"
#include "BenchCatalogues.h"
#include "CatalogueSession.h"
#include "MainWindow.h"
#include "ProgramState.h"

#include "catalogue/Main.h"
#include "cataloguing/CataloguingWindows.h"
#include "cataloguing/ScanningWindow.h"
#include "engine/BatchScope.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace QuorvaneBench {

using namespace QuorvaneSDK;

namespace {

// Answers every question No without a box.
class SilentAsker : public QuorvaneGui::Asker {
public:
    bool askYesNo(QWidget*, const QString&, const QString&) override { return false; }
    std::optional<QString> askText(QWidget*, const QString&, const QString&,
                                   const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> askSaveFile(QWidget*, const QString&, const QString&,
                                       const QString&) override {
        return std::nullopt;
    }
};

// A medium of 2,000 files in 20 folders that the main window opens during the run.
Media addOtherMedium(Main& main) {
    // The medium is created first because each row needs its key; all rows are committed together
    // in one batch.
    const qint32 id = addBenchMedium(main);
    BatchScope batch(main.database());
    for (int f = 0; f < 20; ++f) {
        const QString folder = QStringLiteral("/folder %1/").arg(f);
        // i runs from 0 to 100, so each folder gets 101 rows: first one named "##nullfile##" with
        // no extension and size 0, then file 1 to file 100 with sizes 100 to 10,000; 20 folders
        // give 2,020 rows.
        for (int i = 0; i <= 100; ++i) {
            FileQuorvane row;
            row.Media.id = id;
            row.FolderName = folder;
            row.Name =
                i == 0 ? QStringLiteral("##nullfile##") : QStringLiteral("file %1.txt").arg(i);
            row.Extension = i == 0 ? QString() : QStringLiteral("txt");
            row.Size = i * 100;
            main.set_Files(row);
        }
    }
    batch.commit();
    // The medium is read back by key, and the opener passes its id to the window.
    return main.get_Media(QString(), QString(), id, false);
}

} // namespace

DesktopMeasure desktopScan(const QString& tree, int openEveryMs) {
    DesktopMeasure m;
    QuorvaneApp::CatalogueSession session;
    if (!session.open(QuorvaneSDK::ConnectionParameters::stored())) {
        m.failure = session.failure().message();
        return m;
    }
    const Media other = addOtherMedium(session.main());
    SilentAsker asker;
    QuorvaneGui::ProgramState state;
    // The window reads through the session's Main, so it sees the medium that was just added.
    state.main = &session.main();
    state.asker = &asker;
    state.versionText = QStringLiteral("bench");
    state.settings.ScanSubFolders = true;
    QuorvaneGui::MainWindow window(state);
    window.resize(1200, 800);
    window.show();

    // Ticks of 10 ms on the user-interface thread; a gap is the time since
    // the previous tick, opening the other medium not counted (ticks that
    // the database layer lets through while it opens only restart the clock).
    QElapsedTimer sinceTick;
    double* gap = &m.idleGapMs;
    double* open = &m.idleOpenMaxMs;
    bool opening = false;
    // The run's end steps are told apart from the run: the window holds the
    // run's outcome from their start (ticks come through during them).
    QuorvaneGui::ScanningWindow* running = nullptr;
    const auto endSteps = [&] {
        return running && (!running->ScanningInProcess() || running->outcome().started);
    };
    QTimer ticks;
    ticks.setObjectName(QStringLiteral("ticks"));
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        // A gap is recorded only when the clock has been started, the opener is not inside its
        // call and the run has not reached its end steps.
        if (sinceTick.isValid() && !opening && !endSteps())
            *gap = std::max(*gap, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.start();
    });
    QTimer opener;
    opener.setObjectName(QStringLiteral("opener"));
    QObject::connect(&opener, &QTimer::timeout, [&] {
        QElapsedTimer t;
        t.start();
        // While the window populates, ticks that fire inside the call only restart the clock; the
        // clock restarts again once the call returns.
        opening = true;
        window.PopulateFirstLevelDirsFiles(other.id);
        opening = false;
        *open = std::max(*open, t.nsecsElapsed() / 1e6);
        // Opens are counted only after open points at the run's field.
        if (open == &m.openMediumMaxMs)
            ++m.mediumOpens;
        sinceTick.start();
    });

    // The machine's own noise first: 3 s without a run, opening every 500 ms.
    QEventLoop idle;
    ticks.start();
    opener.start(500);
    QTimer::singleShot(3000, &idle, &QEventLoop::quit);
    idle.exec();
    opener.stop();
    // The clock is invalidated so that the pause between the idle phase and the run is not
    // recorded as a gap.
    sinceTick.invalidate();

    QEventLoop loop;
    QElapsedTimer wall, lastTickWhileRunning;
    gap = &m.longestGapMs;
    open = &m.openMediumMaxMs;
    // This slot is connected after the gap slot, so it runs second on each tick. It keeps the time
    // of the last tick before the end steps, so endStepsMs at runEnded is the time since that
    // tick.
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (!endSteps())
            lastTickWhileRunning.start();
    });
    QObject::connect(window.cataloguing(), &QuorvaneGui::CataloguingWindows::scanStarted,
                     [&](QuorvaneGui::ScanningWindow* scan) {
                         // running is set here so that endSteps() can query this scan window from
                         // now on.
                         running = scan;
                         QObject::connect(
                             scan, &QuorvaneGui::ScanningWindow::runEnded,
                             [&](const QuorvaneApp::ScanOutcome& o) {
                                 m.wallSeconds = wall.nsecsElapsed() / 1e9;
                                 m.endStepsMs = lastTickWhileRunning.nsecsElapsed() / 1e6;
                                 m.seconds = o.seconds;
                                 m.files = o.counts.files;
                                 m.ok = o.result == QuorvaneApp::ScanOutcome::Result::Done;
                                 if (!m.ok)
                                     m.failure = o.reason + o.fault;
                                 loop.quit();
                             });
                     });
    // The opener restarts with the run's interval in place of the idle phase's 500 ms.
    opener.start(openEveryMs);
    wall.start();
    QuorvaneApp::ScanRequest request;
    request.path = tree;
    request.label = QStringLiteral("desk");
    if (!window.cataloguing()->startScan(request)) {
        m.failure = QStringLiteral("the run did not start");
        return m;
    }
    loop.exec();
    ticks.stop();
    opener.stop();
    return m;
}

} // namespace QuorvaneBench
