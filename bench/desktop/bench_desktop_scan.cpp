// Cataloguing from the desktop program against the command line, in one
// run, on the scan benchmark's tree (200,000 files in 10,000 folders by
// default), content analysis off:
//   cli      `quorvane-cli scan` into a fresh catalogue (the baseline);
//   desktop  the same tree started from the main window of the desktop
//            program (offscreen), the scan job on its worker thread, while a
//            10 ms timer ticks on the user-interface thread and the main
//            window opens another medium (2,000 files) every 2 s.
// Per engine: files per second of each (median of --runs), the desktop's
// rate over the command line's (the aim: at least 0.85), the longest gap
// between timer ticks during the run (aim: at most 100 ms) and the slowest
// opening of the other medium (aim: at most 500 ms), each beside the same
// measure taken just before the run without one (the machine's own noise),
// and the window's end steps (the new medium shown in the main window).
//
// --slow-events MS names on stderr every event the user-interface thread
// took longer than MS to handle (receiver, event type, milliseconds): where
// the gaps come from.
//
//   bench_desktop_scan --cli PATH [--files N] [--folders N] [--runs N] [--data DIR]
//                      [--open-every MS] [--slow-events MS] [--no-postgresql]

#include "BenchCatalogues.h"
#include "CliRun.h"
#include "DesktopRun.h"
#include "TreeGenerator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMetaEnum>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace QuorvaneBench;

namespace {

struct Options {
    QString cli, data;
    int files = 200000, folders = 10000, runs = 3;
    int openEveryMs = 2000;
    int slowEventMs = 0;
    bool postgres = true;
};

const QStringList kSwitches{
    "--no-archives", "--no-words", "--no-text-previews", "--no-image-previews", "--mp3",
    "--subfolders",  "--files"};

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

using HomeSetup = std::function<bool(const QString& home, QString& why)>;

struct EngineResult {
    QString failure;
    long files = 0;
    std::vector<double> cli, desktop, desktopWall;
    double longestGapMs = 0, openMaxMs = 0, endStepsMs = 0, idleGapMs = 0, idleOpenMs = 0;
    int opens = 0;
};

EngineResult measure(const Options& o, const QString& tree, const HomeSetup& setup) {
    EngineResult r;
    for (int run = 0; run < o.runs; ++run) {
        {
            QTemporaryDir home(o.data + "/home-XXXXXX");
            QString why;
            if (!setup(home.path(), why)) {
                r.failure = why;
                return r;
            }
            QStringList args{"scan", tree, "--label", "bench", "--json"};
            args += kSwitches;
            const CliResult c = runCli(o.cli, home.path(), args);
            if (c.status != 0) {
                r.failure = QString::fromLocal8Bit(c.err).trimmed();
                return r;
            }
            r.cli.push_back(c.json.value("Seconds").toDouble(c.seconds));
            r.files = c.json.value("Files").toInt();
        }
        QTemporaryDir home(o.data + "/home-XXXXXX");
        QString why;
        if (!setup(home.path(), why)) {
            r.failure = why;
            return r;
        }
        const QByteArray previous = qgetenv("QUORVANE_HOME");
        qputenv("QUORVANE_HOME", home.path().toUtf8());
        const DesktopMeasure d = desktopScan(tree, o.openEveryMs);
        qputenv("QUORVANE_HOME", previous);
        if (!d.ok) {
            r.failure = d.failure;
            return r;
        }
        if (d.files != r.files)
            std::fprintf(stderr, "desktop catalogued %ld files, the command line %ld\n", d.files,
                         r.files);
        r.desktop.push_back(d.seconds);
        r.desktopWall.push_back(d.wallSeconds);
        r.longestGapMs = std::max(r.longestGapMs, d.longestGapMs);
        r.openMaxMs = std::max(r.openMaxMs, d.openMediumMaxMs);
        r.opens += d.mediumOpens;
        r.endStepsMs = std::max(r.endStepsMs, d.endStepsMs);
        r.idleGapMs = std::max(r.idleGapMs, d.idleGapMs);
        r.idleOpenMs = std::max(r.idleOpenMs, d.idleOpenMaxMs);
    }
    return r;
}

void print(const char* engine, const EngineResult& r) {
    if (!r.failure.isEmpty()) {
        std::printf("%-11s failed: %s\n", engine, qPrintable(r.failure));
        return;
    }
    const double cli = median(r.cli), desk = median(r.desktop), wall = median(r.desktopWall);
    const QString gaps =
        QStringLiteral("%1/%2").arg(r.longestGapMs, 0, 'f', 0).arg(r.idleGapMs, 0, 'f', 0);
    const QString opens =
        QStringLiteral("%1/%2").arg(r.openMaxMs, 0, 'f', 0).arg(r.idleOpenMs, 0, 'f', 0);
    std::printf("%-11s %8ld %12.0f %12.0f %12.0f %8.2f %15s %16s %8.0f (%d opens)\n", engine,
                r.files, r.files / cli, r.files / desk, r.files / wall, cli / desk,
                qPrintable(gaps), qPrintable(opens), r.endStepsMs, r.opens);
}

std::optional<Options> parse(const QStringList& args) {
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--cli" && hasValue)
            o.cli = args[++i];
        else if (a == "--files" && hasValue)
            o.files = args[++i].toInt();
        else if (a == "--folders" && hasValue)
            o.folders = args[++i].toInt();
        else if (a == "--runs" && hasValue)
            o.runs = std::max(1, args[++i].toInt());
        else if (a == "--data" && hasValue)
            o.data = args[++i];
        else if (a == "--open-every" && hasValue)
            o.openEveryMs = std::max(10, args[++i].toInt());
        else if (a == "--slow-events" && hasValue)
            o.slowEventMs = std::max(1, args[++i].toInt());
        else if (a == "--no-postgresql")
            o.postgres = false;
        else
            return std::nullopt;
    }
    if (o.cli.isEmpty() || o.files <= 0 || o.folders <= 0)
        return std::nullopt;
    if (o.data.isEmpty())
        o.data = QDir::tempPath() + "/quorvane-bench";
    return o;
}

// Waiting for a CPU so far on this thread, in ms (the scheduler's own count).
double runQueueWaitMs() {
    QFile f(QStringLiteral("/proc/thread-self/schedstat"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() / 1e6 : 0;
}

// Times the outermost delivery of each event on the user-interface thread,
// and tells of each gap between the ticks of the run's timer how much of it
// went to events and how much to waiting for a CPU.
class TimingApplication : public QApplication {
public:
    using QApplication::QApplication;
    int slowMs = 0;

    bool notify(QObject* receiver, QEvent* event) override {
        if (slowMs <= 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        const QEvent::Type type = event->type(); // the event may be gone afterwards
        // Ticks inside a handler's own event loop count as well.
        if (type == QEvent::Timer && receiver->objectName() == QLatin1String("ticks"))
            tick();
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        const QString name = QString::fromLatin1(receiver->metaObject()->className()) +
                             QLatin1Char('/') + receiver->objectName();
        m_current = name;
        QElapsedTimer t;
        t.start();
        ++m_depth;
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        const double ms = t.nsecsElapsed() / 1e6;
        m_inEventsMs += ms;
        if (ms >= slowMs)
            std::fprintf(stderr, "slow event: %.0f ms %s %s\n", ms,
                         QMetaEnum::fromType<QEvent::Type>().valueToKey(type), qPrintable(name));
        return handled;
    }

private:
    void tick() {
        const double waiting = runQueueWaitMs();
        if (m_sinceTick.isValid() && m_sinceTick.nsecsElapsed() / 1e6 >= slowMs)
            std::fprintf(stderr, "gap: %.0f ms, in events %.0f ms, waiting for a CPU %.0f ms%s%s\n",
                         m_sinceTick.nsecsElapsed() / 1e6, m_inEventsMs, waiting - m_waitingMs,
                         m_depth > 0 ? ", inside " : "", m_depth > 0 ? qPrintable(m_current) : "");
        m_sinceTick.start();
        m_inEventsMs = 0;
        m_waitingMs = waiting;
    }

    int m_depth = 0;
    QString m_current; // the receiver of the outermost event being handled
    QElapsedTimer m_sinceTick;
    double m_inEventsMs = 0, m_waitingMs = 0;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);
    const std::optional<Options> parsed = parse(app.arguments());
    if (!parsed) {
        std::fprintf(stderr, "usage: bench_desktop_scan --cli PATH [--files N] [--folders N] "
                             "[--runs N] [--data DIR] [--open-every MS] [--slow-events MS] "
                             "[--no-postgresql]\n");
        return 1;
    }
    const Options& o = *parsed;
    app.slowMs = o.slowEventMs;
    QDir().mkpath(o.data);
    const QString tree = QStringLiteral("%1/tree-%2-%3").arg(o.data).arg(o.files).arg(o.folders);
    TreeShape shape;
    shape.files = o.files;
    shape.folders = o.folders;
    std::fprintf(stderr, "bench_desktop_scan: making the tree in %s (kept for later runs)\n",
                 qPrintable(o.data));
    if (makeMetadataTree(tree.toStdString(), shape) < 0) {
        std::fprintf(stderr, "bench_desktop_scan: cannot make the tree\n");
        return 1;
    }

    std::printf("%-11s %8s %12s %12s %12s %8s %15s %16s %8s\n", "engine", "files", "cli files/s",
                "desk files/s", "desk wall/s", "desk/cli", "gap ms run/idle", "open ms run/idle",
                "end ms");
    const HomeSetup sqlite = [&o](const QString& home, QString& why) {
        const CliResult r = runCli(o.cli, home, {"db", "info"});
        why = QString::fromLocal8Bit(r.err).trimmed();
        return r.status == 0;
    };
    print("SQLite", measure(o, tree, sqlite));

    const std::optional<PgServer> server = o.postgres ? testPgServer() : std::nullopt;
    if (!server)
        return 0;
    QStringList scratch;
    const HomeSetup postgres = [&](const QString& home, QString& why) {
        const QString name = createScratchDatabase(*server);
        if (name.isEmpty()) {
            why = "cannot create a scratch database";
            return false;
        }
        scratch << name;
        const CliResult r =
            runCli(o.cli, home,
                   {"db", "use", "postgresql", server->host + ":" + QString::number(server->port),
                    name, server->user, "--password-stdin"},
                   server->password.toUtf8() + "\n");
        why = QString::fromLocal8Bit(r.err).trimmed();
        return r.status == 0;
    };
    print("PostgreSQL", measure(o, tree, postgres));
    for (const QString& name : scratch)
        dropScratchDatabase(*server, name);
    return 0;
}
