#include "DesktopRun.h"

#include "Asker.h"
#include "BenchCatalogues.h"
#include "CatalogueSession.h"
#include "MainWindow.h"
#include "ProgramState.h"

#include "catalogue/Main.h"
#include "cataloguing/CataloguingWindows.h"
#include "cataloguing/Form_Scanning.h"
#include "foundation/BatchScope.h"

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
    const qint32 id = addBenchMedium(main);
    BatchScope batch(main.database());
    for (int f = 0; f < 20; ++f) {
        const QString folder = QStringLiteral("/folder %1/").arg(f);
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
    return main.get_Media(QString(), QString(), id, false);
}

} // namespace

DesktopMeasure desktopScan(const QString& tree, int openEveryMs) {
    DesktopMeasure m;
    QuorvaneApp::CatalogueSession session;
    if (!session.open(QuorvaneApp::ConnectionSettings::stored())) {
        m.failure = session.failure().message();
        return m;
    }
    const Media other = addOtherMedium(session.main());
    SilentAsker asker;
    QuorvaneGui::ProgramState state;
    state.main = &session.main();
    state.asker = &asker;
    state.versionText = QStringLiteral("bench");
    state.settings.ScanSubFolders = true;
    QuorvaneGui::MainWindow window(state);
    window.resize(1200, 800);
    window.show();

    QElapsedTimer sinceTick;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (sinceTick.isValid())
            m.longestGapMs = std::max(m.longestGapMs, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.start();
    });
    QTimer opener;
    opener.setInterval(openEveryMs);
    QObject::connect(&opener, &QTimer::timeout, [&] {
        QElapsedTimer t;
        t.start();
        window.PopulateFirstLevelDirsFiles(other.id);
        m.openMediumMaxMs = std::max(m.openMediumMaxMs, t.nsecsElapsed() / 1e6);
        ++m.mediumOpens;
        sinceTick.start(); // the open's own time is told apart
    });

    QEventLoop loop;
    QElapsedTimer wall;
    QObject::connect(window.cataloguing(), &QuorvaneGui::CataloguingWindows::scanStarted,
                     [&](QuorvaneGui::Form_Scanning* scan) {
                         QObject::connect(scan, &QuorvaneGui::Form_Scanning::runEnded,
                                          [&](const QuorvaneApp::ScanOutcome& o) {
                                              m.wallSeconds = wall.nsecsElapsed() / 1e9;
                                              m.seconds = o.seconds;
                                              m.files = o.counts.files;
                                              m.ok = o.result ==
                                                     QuorvaneApp::ScanOutcome::Result::Done;
                                              if (!m.ok)
                                                  m.failure = o.reason + o.fault;
                                              loop.quit();
                                          });
                     });
    ticks.start();
    opener.start();
    wall.start();
    if (!window.cataloguing()->startScan(QStringLiteral("desk"), QString(), QString(), tree, false,
                                         0)) {
        m.failure = QStringLiteral("the run did not start");
        return m;
    }
    loop.exec();
    ticks.stop();
    opener.stop();
    return m;
}

} // namespace QuorvaneBench
