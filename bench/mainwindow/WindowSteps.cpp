#include "WindowSteps.h"

#include "BigCatalogue.h"
#include "BrowserIcons.h"
#include "ConnectionSettings.h"
#include "FolderTree.h"
#include "FolderTreeModel.h"
#include "MainWindow.h"
#include "MediaBar.h"
#include "ProgramStart.h"
#include "ProgramState.h"
#include "ProportionalResize.h"
#include "catalogue/Main.h"
#include "common/GuiPresenter.h"
#include "common/RecordTableModel.h"
#include "common/ReportGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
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

// The process's private memory (RssAnon) and the pages of mapped files it
// holds (RssFile: the SQLite catalogue is read through a memory map, whose
// pages are the page cache's, not the program's), sampled every 5 ms on a
// thread of its own, with the step during which the private peak came.
class MemorySampler {
public:
    MemorySampler() : m_thread([this] { run(); }) {}
    ~MemorySampler() {
        m_stop = true;
        m_thread.join();
    }
    void step(const char* name) { m_step = name; }
    double peakAnonMb() const { return m_peakAnon / 1024.0; }
    double peakFileMb() const { return m_peakFile / 1024.0; }
    const char* peakStep() const { return m_peakStep; }

private:
    void run() {
        while (!m_stop) {
            QFile status(QStringLiteral("/proc/self/status"));
            if (status.open(QIODevice::ReadOnly)) {
                for (const QByteArray& line : status.readAll().split('\n')) {
                    const long kb = line.mid(8).trimmed().split(' ').first().toLong();
                    if (line.startsWith("RssAnon:") && kb > m_peakAnon) {
                        m_peakAnon = kb;
                        m_peakStep = m_step.load();
                    } else if (line.startsWith("RssFile:") && kb > m_peakFile) {
                        m_peakFile = kb;
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<const char*> m_step{"start"};
    std::atomic<long> m_peakAnon{0}, m_peakFile{0};
    std::atomic<const char*> m_peakStep{"start"};
    std::thread m_thread;
};

// What the user sees: pending events handled and the window painted.
void settle(QWidget& window) {
    QCoreApplication::processEvents();
    window.repaint();
}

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
    using QuorvaneApp::ConnectionSettings;
    const ConnectionSettings settings =
        a.value(0) == QLatin1String("SQLite")
            ? ConnectionSettings::sqlite(a.value(1))
            : ConnectionSettings::postgresql(a.value(1) + QLatin1Char(':') + a.value(2), a.value(3),
                                             a.value(4), a.value(5));
    settings.store();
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
    QElapsedTimer t;
    t.start();
    double cpu = cpuMs();
    memory.step("open");
    emit window.mediaBar()->mediumClicked(big);
    settle(window);
    put("open_ms", msSince(t));
    put("open_cpu_ms", cpuMs() - cpu);
    put("open_root_rows", window.fileModel()->rowCount());
    put("open_nodes", window.folderTree()->model()->nodeCount());

    memory.step("folder");
    emit window.mediaBar()->mediumClicked(large);
    settle(window);
    t.restart();
    cpu = cpuMs();
    const bool found = window.folderTree()->selectFolder(kLargeFolder);
    settle(window);
    put("folder_ms", msSince(t));
    put("folder_cpu_ms", cpuMs() - cpu);
    put("folder_rows", found ? window.fileModel()->rowCount() : -1);
    put("rss_listed_mb", residentMegabytes());

    ReportGrid* grid = window.fileGrid();
    int sizeColumn = 0;
    for (int c = 0; c < window.fileModel()->columnCount(); ++c)
        if (window.fileModel()->columnDef(c).caption == QLatin1String("Size"))
            sizeColumn = c;
    t.restart();
    memory.step("sort");
    grid->sortByColumn(sizeColumn, Qt::DescendingOrder);
    settle(window);
    put("sort_ms", msSince(t));
    t.restart();
    grid->scrollToBottom();
    settle(window);
    put("scroll_ms", msSince(t));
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
    presenter.setMainWindow(nullptr);
    installPresenter(nullptr);
    return 0;
}

} // namespace QuorvaneBench
