#include "WindowSteps.h"

#include "Asker.h"
#include "BigCatalogue.h"
#include "BrowserIcons.h"
#include "FolderTree.h"
#include "FolderTreeModel.h"
#include "MainWindow.h"
#include "MediaBar.h"
#include "MemorySampler.h"
#include "ProgramStart.h"
#include "ProgramState.h"
#include "ProportionalResize.h"
#include "catalogue/Main.h"
#include "common/GridSortProxy.h"
#include "common/GuiPresenter.h"
#include "common/RecordTableModel.h"
#include "common/ReportGrid.h"
#include "foundation/ConnectionParameters.h"
#include "settings/ControlPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <limits>
#include <sys/resource.h>
#include <thread>

using namespace QuorvaneSDK;
using namespace QuorvaneGui;

namespace QuorvaneBench {

namespace {

double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void put(const char* key, double value) {
    std::printf("%s=%.1f\n", key, value);
    std::fflush(stdout);
}

// One turn of the window's event loop (2 ms): what was posted is handled.
void turn() {
    QEventLoop loop;
    QTimer::singleShot(2, &loop, &QEventLoop::quit);
    loop.exec();
}

// Turns the event loop until done() (at least once), or the time is up.
bool waitUntil(const std::function<bool()>& done, int seconds) {
    QElapsedTimer t;
    t.start();
    do {
        if (t.elapsed() > seconds * 1000)
            return false;
        turn();
    } while (!done());
    return true;
}

// What the user sees: the reads the window asked the worker for have come,
// what they posted is handled and the window is painted.
void settle(MainWindow& window) {
    waitUntil([&] { return !window.isReading(); }, 600);
    turn();
    window.repaint();
}

// The longest time the window's thread stayed away from its event loop
// (the gaps between the ticks of a 1 ms timer): how long the window did
// not answer the user.
class StallMeter {
public:
    StallMeter() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start(1);
        m_clock.start();
    }
    void restart() {
        m_longest = 0;
        m_clock.restart();
    }
    double longestMs() {
        tick();
        return m_longest;
    }

private:
    void tick() {
        m_longest = std::max(m_longest, m_clock.nsecsElapsed() / 1e6);
        m_clock.restart();
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longest = 0;
};

// Every question answered Yes.
class YesAsker : public Asker {
public:
    bool askYesNo(QWidget*, const QString&, const QString&) override { return true; }
    std::optional<QString> askText(QWidget*, const QString&, const QString&,
                                   const QString& value) override {
        return value;
    }
    std::optional<QString> askSaveFile(QWidget*, const QString&, const QString&,
                                       const QString&) override {
        return std::nullopt;
    }
};

double msSince(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

// The processor time of the process (all its threads) in ms: what a step
// costs whatever else the machine runs meanwhile.
double cpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The plain queries a step needs at the least, on a connection of their own.
class Baseline {
public:
    explicit Baseline(const QStringList& a) {
        const bool sqlite = a.value(0) == QLatin1String("SQLite");
        m_db =
            QSqlDatabase::addDatabase(sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
                                      QStringLiteral("baseline"));
        if (sqlite) {
            m_db.setDatabaseName(a.value(1));
        } else {
            m_db.setHostName(a.value(1));
            m_db.setPort(a.value(2).toInt());
            m_db.setDatabaseName(a.value(3));
            m_db.setUserName(a.value(4));
            m_db.setPassword(a.value(5));
        }
        m_db.open();
    }

    // Every row and value of a query, kept until the end of the step.
    double read(const QStringList& statements) {
        QElapsedTimer t;
        t.start();
        QList<QVariantList> rows;
        for (const QString& sql : statements) {
            QSqlQuery q(m_db);
            q.setForwardOnly(true);
            if (!q.exec(sql))
                std::fprintf(stderr, "baseline: %s\n", qPrintable(q.lastError().text()));
            const int columns = q.record().count();
            while (q.next()) {
                QVariantList row;
                row.reserve(columns);
                for (int i = 0; i < columns; ++i)
                    row << q.value(i);
                rows << std::move(row);
            }
        }
        return msSince(t);
    }

private:
    QSqlDatabase m_db;
};

// The catalogue calls behind the steps, one by one (to stderr: where the
// time of a step goes).
void callTimes(Main& main, qint32 big, qint32 large) {
    auto time = [](const char* what, const std::function<void()>& call) {
        QElapsedTimer t;
        t.start();
        call();
        std::fprintf(stderr, "  call %-40s %8.1f ms\n", what, msSince(t));
    };
    time("get_MediaGroups", [&] { main.get_MediaGroups(); });
    time("get_Medias (no statistics)", [&] { main.get_Medias(false); });
    time("get_QuorvaneTotalCapacity", [&] { main.get_QuorvaneTotalCapacity(); });
    Media medium;
    time("get_Media (big, statistics)",
         [&] { medium = main.get_Media(QString(), QString(), big, true); });
    time("get_MediaFolders (big)", [&] { main.get_MediaFolders(medium); });
    SearchCriteria root;
    root.Media = medium;
    root.FolderName = QStringLiteral("/");
    root.Date.IgnoreThis = root.Size.IgnoreThis = true;
    time("search (big, root)", [&] { main.search(root); });
    SearchCriteria folder = root;
    folder.Media = main.get_Media(QString(), QString(), large, true);
    folder.FolderName = kLargeFolder;
    time("search (large folder)", [&] { main.search(folder); });
    const QString sql =
        QStringLiteral("SELECT Files.* FROM Files INNER JOIN Media ON Files.IDMedia = "
                       "Media.IDMedia WHERE Files.FileName <> '##nullfile##' AND Files.FolderName "
                       "= '%1' AND Files.IDMedia = %2 ORDER BY Media.MediaName, Files.FolderName, "
                       "Files.FileName, Files.IDFile")
            .arg(kLargeFolder)
            .arg(large);
    time("  its statement as a recordset",
         [&] { main.database().get_Recordset(sql, QStringLiteral("bench")); });
    time("  get_Media (large, statistics)",
         [&] { main.get_Media(QString(), QString(), large, true); });
}

void storeConnection(const QStringList& a) {
    using QuorvaneSDK::ConnectionParameters;
    const QuorvaneSDK::ConnectionParameters settings =
        a.value(0) == QLatin1String("SQLite")
            ? QuorvaneSDK::ConnectionParameters::sqlite(a.value(1))
            : QuorvaneSDK::ConnectionParameters::postgresql(
                  a.value(1) + QLatin1Char(':') + a.value(2), a.value(3), a.value(4), a.value(5));
    settings.store();
}

// A step that changes the catalogue, run by the window on its worker: its
// wall time until done() and the longest stall of the window's thread.
void changingStep(const char* key, StallMeter& stall, const std::function<void()>& start,
                  const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    stall.restart();
    start();
    const bool finished = waitUntil(done, 1800);
    put(QByteArray(key).append("_ms").constData(), finished ? msSince(t) : -1);
    put(QByteArray(key).append("_stall_ms").constData(), stall.longestMs());
}

// The baseline of the sort's stall, same run: the same sort done on the
// window's thread, as the grids sorted every list before.
void sortAtOnce(MainWindow& window, int column) {
    ReportGrid* grid = window.fileGrid();
    GridSortProxy* proxy = grid->sortProxy();
    grid->sortByColumn(-1, Qt::AscendingOrder); // back to the listing's order
    settle(window);
    const int backgroundFrom = proxy->backgroundFrom();
    proxy->setBackgroundFrom(std::numeric_limits<int>::max());
    StallMeter stall;
    QElapsedTimer t;
    t.start();
    grid->sortByColumn(column, Qt::DescendingOrder);
    settle(window);
    put("sort_sync_ms", msSince(t));
    put("sort_sync_stall_ms", stall.longestMs());
    proxy->setBackgroundFrom(backgroundFrom);
}

// The steps that change the catalogue, on two media added for them (the
// catalogue holds the same files afterwards): a folder of 30,000 files
// emptied with "Delete all", a medium of 200,000 files deleted, and on
// SQLite the file compacted.
void changingSteps(MainWindow& window, GuiPresenter& presenter, Main& main, bool sqlite) {
    for (const char* serial : {"BENCH-901", "BENCH-902"}) // left by a run that was stopped
        if (const qint32 old = main.get_Media(QString::fromLatin1(serial), QString(), 0, false).id)
            main.delete_Media(old);
    const qint32 folderMedium = addScratchMedium(main.database(), QStringLiteral("Delete all"), 901,
                                                 QStringLiteral("/many/"), 30000);
    const qint32 bigMedium = addScratchMedium(main.database(), QStringLiteral("Deleted medium"),
                                              902, QStringLiteral("/all/"), 200000);
    if (!folderMedium || !bigMedium) {
        std::fprintf(stderr, "the media to delete could not be added\n");
        return;
    }
    window.refreshMediaBar();
    settle(window);
    emit window.mediaBar()->mediumClicked(folderMedium);
    settle(window);
    window.folderTree()->selectFolder(QStringLiteral("/many/"));
    settle(window);
    put("delete_all_rows", window.fileModel()->rowCount());

    StallMeter stall;
    bool deleted = false;
    const QMetaObject::Connection watch =
        QObject::connect(&window, &MainWindow::deleteFinished, &window, [&] { deleted = true; });
    changingStep(
        "delete_all", stall, [&] { window.deleteAllFiles(); }, [&] { return deleted; });
    deleted = false;
    changingStep(
        "delete_medium", stall, [&] { window.deleteMedium(bigMedium); }, [&] { return deleted; });
    QObject::disconnect(watch);
    main.delete_Media(folderMedium);
    if (!sqlite)
        return;
    ControlPanel* panel = window.openControlPanel();
    panel->set_OnlySetUp();
    panel->setMessageShower([](QWidget*, const BoxMessage&) {});
    presenter.setAsker([](QWidget*, const QString&, const QString&) { return true; });
    changingStep(
        "compact", stall, [&] { panel->Manutenzione(); }, [&] { return !panel->busy(); });
    panel->set_OnlySetUp(false); // closing it must not end the program
    panel->close();
}

} // namespace

int runWindowSteps(const QStringList& a) {
    MemorySampler memory;
    storeConnection(a);
    QElapsedTimer sinceStart;
    sinceStart.start();

    int argc = 1;
    char name[] = "quorvane";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    BrowserIcons::useFallbackThemeIfNone();
    GuiPresenter presenter;
    installPresenter(&presenter);
    installProportionalResize();
    QuorvaneApp::startSdk();
    QuorvaneApp::ProgramStart program(QStringLiteral("0.0.0"));
    if (!program.start()) {
        std::fprintf(stderr, "the program could not start: %s\n",
                     qPrintable(program.failure().message()));
        return 2;
    }
    ProgramState state;
    YesAsker yes;
    state.asker = &yes;
    state.main = &program.session().main();
    state.versionText = QStringLiteral("0.0.0");
    state.settings = program.settings().values();
    MainWindow window(state);
    presenter.setMainWindow(&window);
    window.showMaximized();
    settle(window);
    put("shown_ms", msSince(sinceStart));
    put("shown_cpu_ms", cpuMs());
    put("rss_shown_mb", residentMegabytes());

    Main& main = *state.main;
    const qint32 big = main.get_Media(QStringLiteral("BENCH-1"), QString(), 0, false).id;
    const qint32 large = main.get_Media(QStringLiteral("BENCH-2"), QString(), 0, false).id;
    StallMeter stall;
    QElapsedTimer t;
    t.start();
    double cpu = cpuMs();
    memory.step("open");
    stall.restart();
    emit window.mediaBar()->mediumClicked(big);
    settle(window);
    put("open_ms", msSince(t));
    put("open_stall_ms", stall.longestMs());
    put("open_cpu_ms", cpuMs() - cpu);
    put("open_root_rows", window.fileModel()->rowCount());
    put("open_nodes", window.folderTree()->model()->nodeCount());

    memory.step("folder");
    emit window.mediaBar()->mediumClicked(large);
    settle(window);
    t.restart();
    cpu = cpuMs();
    stall.restart();
    const bool found = window.folderTree()->selectFolder(kLargeFolder);
    settle(window);
    put("folder_ms", msSince(t));
    put("folder_stall_ms", stall.longestMs());
    put("folder_cpu_ms", cpuMs() - cpu);
    put("folder_rows", found ? window.fileModel()->rowCount() : -1);
    put("rss_listed_mb", residentMegabytes());

    ReportGrid* grid = window.fileGrid();
    const int sizeColumn = window.fileModel()->columnOf(ColumnId::Size);
    t.restart();
    memory.step("sort");
    stall.restart();
    grid->sortByColumn(sizeColumn, Qt::DescendingOrder);
    // Long lists are sorted on a pool thread: the step ends when the rows
    // show the new order.
    waitUntil([&] { return !grid->isSorting(); }, 600);
    settle(window);
    put("sort_ms", msSince(t));
    put("sort_stall_ms", stall.longestMs());
    t.restart();
    grid->scrollToBottom();
    settle(window);
    put("scroll_ms", msSince(t));
    sortAtOnce(window, sizeColumn);
    // Names: a text key per row, folded to one letter case, on the pool.
    t.restart();
    stall.restart();
    grid->sortByColumn(window.fileModel()->columnOf(ColumnId::Name), Qt::AscendingOrder);
    waitUntil([&] { return !grid->isSorting(); }, 600);
    settle(window);
    put("sort_name_ms", msSince(t));
    put("sort_name_stall_ms", stall.longestMs());
    put("peak_mb", peakMegabytes());
    put("peak_anon_mb", memory.peakAnonMb());
    put("peak_file_mb", memory.peakFileMb());
    std::fprintf(stderr, "  private memory peaked during: %s\n", memory.peakStep());

    // The same data read plainly, after the window's steps.
    Baseline plain(a);
    // The media and the catalogue's total from the totals kept per medium.
    put("shown_base_ms", plain.read({QStringLiteral("SELECT * FROM Media"),
                                     QStringLiteral("SELECT Sum(Bytes) FROM MediaTotals")}));
    const QString null = QStringLiteral("'##nullfile##'");
    put("open_base_ms",
        plain.read({QStringLiteral("SELECT * FROM Media WHERE IDMedia = %1").arg(big),
                    QStringLiteral("SELECT DISTINCT FolderName FROM Files WHERE IDMedia = %1 ORDER "
                                   "BY FolderName")
                        .arg(big),
                    QStringLiteral("SELECT * FROM Files WHERE IDMedia = %1 AND FolderName = '/' "
                                   "AND FileName <> %2")
                        .arg(big)
                        .arg(null)}));
    put("folder_base_ms",
        plain.read({QStringLiteral("SELECT * FROM Files WHERE IDMedia = %1 AND FolderName = '%2' "
                                   "AND FileName <> %3")
                        .arg(large)
                        .arg(kLargeFolder, null)}));
    callTimes(main, big, large);
    if (a.contains(QStringLiteral("--deletes"))) {
        memory.step("deletes");
        changingSteps(window, presenter, main, a.value(0) == QLatin1String("SQLite"));
    }
    presenter.setMainWindow(nullptr);
    installPresenter(nullptr);
    return 0;
}

} // namespace QuorvaneBench
