// How fast a catalogue run is against what the machine can do, measured in
// one run (warm page cache, median of several runs each):
//   A  a bare walk of the tree with a stat of every entry;
//   B  A plus one prepared SQLite insert per entry, in one transaction;
//   1  `quorvane-cli scan` into a fresh SQLite catalogue, content analysis off;
//   2  the default scan (MP3 tags read, nothing else) into SQLite;
//   3  1 into a scratch PostgreSQL database (QUORVANE_TEST_PG* server);
//   4  `quorvane-cli scan` with archives, words, previews and MP3 tags over
//      the media tree, on SQLite (and PostgreSQL), words and thumbnails made
//      ahead on every core; 4a the same on one thread
//      (QUORVANE_CONTENT_WORKERS=1);
//   6  1 with 20 exclude rules;
//   7  `scan --update ID --changes` of the unchanged tree (1's switches);
//   8  7 after 1% of the files changed, 1% added, 1% removed, 1% moved
//      (its rows compared with a clean scan of the changed tree);
//   9  7 over the media tree with 4's switches (content analysis on).
// Files per second for each, the time per file against B's, the peak memory
// of each scan process, the goal of the row and whether it is met, and
// whether the rows stored are those an earlier build stored (a digest per
// kind of run kept in the data folder; see RowDigest.h).
//
//   bench_scan --cli PATH [--files N] [--folders N] [--runs N] [--data DIR]
//              [--no-postgresql] [--no-analysis] [--analysis-only]
#include "Baselines.h"
#include "BenchCatalogues.h"
#include "CliRun.h"
#include "RowDigest.h"
#include "TreeGenerator.h"
#include "UpdateBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace QuorvaneBench;

namespace {

struct Options {
    QString cli;
    int files = 200000;
    int folders = 10000;
    int runs = 3;
    QString data;
    bool postgres = true;
    bool analysis = true;
    bool analysisOnly = false; // only the rows over the media tree (4a, 4, 5, 9)
};

struct Measure {
    double seconds = 0; // median
    double walk = 0;    // median of the scan's own walk phase, when told
    double index = 0;   // median of its index phase, when told
    double cpu = 0;     // median CPU seconds (user + system) of the scan process, when measured
    long peakKb = 0;    // highest seen
    long files = 0;
    bool ok = false;
    QString failure;
    QString rows; // how the stored rows compare with the kept ones
};

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename Fn>
Measure timed(int runs, Fn body) {
    Measure m;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        m.files = body();
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    m.seconds = median(times);
    m.ok = m.files > 0;
    return m;
}

const QStringList kMetadataOnly{
    "--no-archives", "--no-words", "--no-text-previews", "--no-image-previews", "--no-mp3",
    "--subfolders",  "--files"};
const QStringList kDefault{"--no-archives",       "--no-words",   "--no-text-previews",
                           "--no-image-previews", "--subfolders", "--files"};
const QStringList kAnalysis{"--archives",       "--words",      "--text-previews",
                            "--image-previews", "--subfolders", "--files"};

// Twenty rules of the kinds people write, which pass over nothing in the tree.
QStringList withTwentyRules(QStringList switches) {
    for (const char* rule :
         {"*.bak",        "*.swp", "*~",        "node_modules/", ".git/",     "**/.cache", "/build",
          "__pycache__/", "*.o",   "*.obj",     "Thumbs.db",     ".DS_Store", "*.tmp",     "/tmp/",
          "**/dist/**",   "*.iso", "!keep.iso", "core.[0-9]*",   "target/",   "*.class"})
        switches << "--exclude" << rule;
    return switches;
}

Measure fromUpdate(const UpdateRun& u) {
    Measure m;
    m.seconds = u.seconds;
    m.files = u.files;
    m.peakKb = u.peakKb;
    m.failure = u.failure;
    m.rows = u.rows;
    m.ok = u.failure.isEmpty() && u.files > 0;
    return m;
}

// Sets up a fresh home on the engine (not timed); returns false with a reason.
using HomeSetup = std::function<bool(const QString& home, QString& why)>;
// The digest of what the run just made stored, read from its catalogue.
using Digest = std::function<RowDigest(const QString& home)>;

// Every run must store the same rows, and those of the kept digest.
QString compareRuns(const Options& o, const QString& kind, const std::vector<RowDigest>& runs) {
    for (const RowDigest& d : runs)
        if (d.digest != runs.front().digest)
            return QStringLiteral("ROWS DIFFER between the runs");
    return compareWithKept(o.data + "/rows-" + kind + ".digest", runs.front());
}

Measure cliScans(const Options& o, const QString& tree, const QStringList& switches,
                 const HomeSetup& setup, const Digest& digest, const QString& kind) {
    Measure m;
    std::vector<double> times, walks, indexes, cpus;
    std::vector<RowDigest> digests;
    for (int i = 0; i < o.runs; ++i) {
        QTemporaryDir home(o.data + "/home-XXXXXX");
        if (!setup(home.path(), m.failure))
            return m;
        QStringList args{"scan", tree, "--label", "bench", "--json"};
        args += switches;
        const CliResult r = runCli(o.cli, home.path(), args);
        if (r.status != 0) {
            m.failure = QString::fromLocal8Bit(r.err).trimmed();
            return m;
        }
        times.push_back(r.seconds);
        cpus.push_back(r.cpuSeconds);
        walks.push_back(r.json.value("WalkSeconds").toDouble(r.json.value("Seconds").toDouble()));
        indexes.push_back(r.json.value("IndexSeconds").toDouble());
        m.peakKb = std::max(m.peakKb, r.peakKb);
        m.files = r.json.value("Files").toInt();
        digests.push_back(digest(home.path()));
    }
    m.rows = compareRuns(o, kind, digests);
    m.seconds = median(times);
    m.walk = median(walks);
    m.index = median(indexes);
    m.cpu = median(cpus);
    m.ok = true;
    return m;
}

// A fresh catalogue as an installation has it, tables made (as "db use" makes
// them for PostgreSQL): the timed scan does not make the schema.
bool sqliteHome(const Options& o, const QString& home, QString& why) {
    const CliResult r = runCli(o.cli, home, {"db", "upgrade"});
    why = QString::fromLocal8Bit(r.err).trimmed();
    return r.status == 0;
}

RowDigest sqliteDigest(const QString& home) {
    return sqliteRowDigest(home + "/Database/Dati.sqlite");
}

HomeSetup postgresHome(const Options& o, const PgServer& server, QStringList& scratch) {
    return [&o, server, &scratch](const QString& home, QString& why) {
        const QString name = createScratchDatabase(server);
        if (name.isEmpty()) {
            why = "cannot create a scratch database";
            return false;
        }
        scratch << name;
        const CliResult r =
            runCli(o.cli, home,
                   {"db", "use", "postgresql", server.host + ":" + QString::number(server.port),
                    name, server.user, "--password-stdin"},
                   server.password.toUtf8() + "\n");
        why = QString::fromLocal8Bit(r.err).trimmed();
        return r.status == 0;
    };
}

// The goal of a row: at least `minRate` files/s and at most `maxRatio`
// times the time per file of `against` (B, or another row); 0: none.
struct Goal {
    double minRate = 0;
    double maxRatio = 0;
    const Measure* against = nullptr;
    const char* againstName = "";
    double minSpeedup = 0; // at least this many times the rate of `against`
};

double perFileRatio(const Measure& m, const Measure& base) {
    return (m.seconds / double(m.files)) / (base.seconds / double(base.files));
}

void printRow(const char* label, const Measure& m, const Measure* b, const Goal& goal = {}) {
    if (!m.ok) {
        std::printf("%-42s  failed: %s\n", label, qPrintable(m.failure));
        return;
    }
    std::printf("%-42s %7ld %9.0f %8.3f", label, m.files, m.files / m.seconds, m.seconds);
    if (m.peakKb > 0)
        std::printf(" %7.1f", m.peakKb / 1024.0);
    else
        std::printf(" %7s", "-");
    if (b && b->ok)
        std::printf(" %7.2fx", perFileRatio(m, *b));
    else
        std::printf(" %8s", "");
    if (goal.minRate > 0 || goal.maxRatio > 0 || goal.minSpeedup > 0) {
        QString text;
        bool met = true;
        if (goal.minRate > 0) {
            text = QStringLiteral(">=%1/s").arg(goal.minRate, 0, 'f', 0);
            met = m.files / m.seconds >= goal.minRate;
        }
        if (goal.maxRatio > 0 && goal.against && goal.against->ok) {
            if (!text.isEmpty())
                text += QLatin1Char(',');
            text += QStringLiteral("<=%1x %2").arg(goal.maxRatio, 0, 'f', 1).arg(goal.againstName);
            const double ratio = perFileRatio(m, *goal.against);
            if (goal.against != b)
                text += QStringLiteral(" (%1x)").arg(ratio, 0, 'f', 2);
            met = met && ratio <= goal.maxRatio;
        }
        if (goal.minSpeedup > 0 && goal.against && goal.against->ok) {
            if (!text.isEmpty())
                text += QLatin1Char(',');
            const double speedup = 1.0 / perFileRatio(m, *goal.against);
            text += QStringLiteral(">=%1x %2 (%3x)")
                        .arg(goal.minSpeedup, 0, 'f', 1)
                        .arg(goal.againstName)
                        .arg(speedup, 0, 'f', 2);
            met = met && speedup >= goal.minSpeedup;
        }
        std::printf("  %-26s %-4s", qPrintable(text), met ? "met" : "NOT");
    }
    if (m.index > 0)
        std::printf("  walk %.3f s, index %.3f s", m.walk, m.index);
    if (m.cpu > 0)
        std::printf(m.index > 0 ? ", cpu %.2f s" : "  cpu %.2f s", m.cpu);
    std::printf("\n");
    if (!m.rows.isEmpty())
        std::printf("%42s   %s\n", "", qPrintable(m.rows));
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
        else if (a == "--no-postgresql")
            o.postgres = false;
        else if (a == "--no-analysis")
            o.analysis = false;
        else if (a == "--analysis-only")
            o.analysisOnly = true;
        else
            return std::nullopt;
    }
    if (o.cli.isEmpty() || o.files <= 0 || o.folders <= 0)
        return std::nullopt;
    if (o.data.isEmpty())
        o.data = QDir::tempPath() + "/quorvane-bench";
    return o;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::optional<Options> parsed = parse(app.arguments());
    if (!parsed) {
        std::fprintf(stderr, "usage: bench_scan --cli PATH [--files N] [--folders N] [--runs N] "
                             "[--data DIR] [--no-postgresql] [--no-analysis] [--analysis-only]\n");
        return 1;
    }
    const Options& o = *parsed;
    QDir().mkpath(o.data);
    const QString tree = QStringLiteral("%1/tree-%2-%3").arg(o.data).arg(o.files).arg(o.folders);
    const QString media = o.data + "/media";
    std::fprintf(stderr, "bench_scan: making the trees in %s (kept for later runs)\n",
                 qPrintable(o.data));
    TreeShape shape;
    shape.files = o.files;
    shape.folders = o.folders;
    if ((!o.analysisOnly && makeMetadataTree(tree.toStdString(), shape) < 0) ||
        (o.analysis && makeMediaTree(media.toStdString()) < 0)) {
        std::fprintf(stderr, "bench_scan: cannot make the trees in %s\n", qPrintable(o.data));
        return 1;
    }
    const bool wholeTree = !o.analysisOnly;
    if (wholeTree)
        rawWalk(tree.toStdString()); // warms the page cache

    Measure a, b;
    if (wholeTree) {
        a = timed(o.runs, [&] { return rawWalk(tree.toStdString()).files; });
        const std::string scratch = (o.data + "/baseline.sqlite").toStdString();
        b = timed(o.runs, [&] { return walkIntoSqlite(tree.toStdString(), scratch).files; });
        std::remove(scratch.c_str());
    }

    auto sqlite = [&o](const QString& home, QString& why) { return sqliteHome(o, home, why); };
    Measure scanSqlite, defaultSqlite;
    if (wholeTree) {
        scanSqlite = cliScans(o, tree, kMetadataOnly, sqlite, sqliteDigest, "metadata");
        defaultSqlite = cliScans(o, tree, kDefault, sqlite, sqliteDigest, "default");
    }

    const std::optional<PgServer> server = o.postgres ? testPgServer() : std::nullopt;
    QStringList scratchDatabases;
    // The scratch database of the run just made (the last one created).
    auto pgDigest = [&](const QString&) {
        return postgresRowDigest(*server, scratchDatabases.last());
    };
    Measure scanPg, analysisPg;
    if (server && wholeTree)
        scanPg = cliScans(o, tree, kMetadataOnly, postgresHome(o, *server, scratchDatabases),
                          pgDigest, "metadata-postgresql");
    Measure analysisSqlite, analysisOneWorker;
    if (o.analysis) {
        analysisSqlite = cliScans(o, media, kAnalysis, sqlite, sqliteDigest, "analysis");
        qputenv("QUORVANE_CONTENT_WORKERS", "1");
        analysisOneWorker = cliScans(o, media, kAnalysis, sqlite, sqliteDigest, "analysis");
        qunsetenv("QUORVANE_CONTENT_WORKERS");
        if (server)
            analysisPg = cliScans(o, media, kAnalysis, postgresHome(o, *server, scratchDatabases),
                                  pgDigest, "analysis-postgresql");
    }
    for (const QString& name : scratchDatabases)
        dropScratchDatabase(*server, name);

    Measure rules, unchanged, changed;
    if (wholeTree) {
        rules = cliScans(o, tree, withTwentyRules(kMetadataOnly), sqlite, sqliteDigest,
                         "metadata-rules");
        std::fprintf(stderr, "bench_scan: updates by changes\n");
        unchanged = fromUpdate(unchangedUpdate(o.cli, o.data, tree, kMetadataOnly, o.runs));
        changed = fromUpdate(changedUpdate(o.cli, o.data, tree, kMetadataOnly, 1));
    }
    Measure analysisUnchanged;
    if (o.analysis)
        analysisUnchanged = fromUpdate(unchangedUpdate(o.cli, o.data, media, kAnalysis, o.runs));

    std::printf("\nScan: %d files in %d folders (depth 1-8), warm page cache, median of %d runs\n",
                o.files, o.folders, o.runs);
    std::printf("%-42s %7s %9s %8s %7s %8s  %-26s %-4s\n", "run", "files", "files/s", "seconds",
                "peak MB", "vs B", "goal", "");
    if (wholeTree) {
        printRow("A  walk + stat (openat/readdir/fstatat)", a, nullptr);
        printRow("B  A + prepared SQLite INSERT, one tx", b, nullptr);
        printRow("1  metadata-only scan, SQLite", scanSqlite, &b, {200000, 1.5, &b, "B"});
        printRow("2  default scan (MP3 tags), SQLite", defaultSqlite, &b,
                 {100000, 2.0, &scanSqlite, "1"});
        if (server)
            printRow("3  metadata-only scan, PostgreSQL", scanPg, &b, {100000, 2.0, &b, "B"});
        else
            std::printf("%-42s  skipped: no QUORVANE_TEST_PG* server\n",
                        "3  metadata-only scan, PostgreSQL");
    }
    if (o.analysis) {
        printRow("4a content analysis, SQLite, one thread", analysisOneWorker, &b);
        printRow("4  content analysis, SQLite (media)", analysisSqlite, &b,
                 {1000, 0, &analysisOneWorker, "4a", 1.8});
        if (server)
            printRow("5  content analysis, PostgreSQL (media)", analysisPg, &b, {400});
    }
    if (wholeTree) {
        printRow("6  1 + 20 exclude rules, SQLite", rules, &b, {0, 1.05, &scanSqlite, "1"});
        printRow("7  update by changes, unchanged, SQLite", unchanged, &b,
                 {0, 1.5, &scanSqlite, "1"});
        printRow("8  update by changes, 4% changed, SQLite", changed, &b,
                 {0, 2.0, &unchanged, "7"});
    }
    if (o.analysis)
        printRow("9  update by changes, media, analysis on", analysisUnchanged, &b,
                 {0, 0.2, &analysisSqlite, "4"});
    std::printf("(vs B: time per file over baseline B's (rows 4-5 run on the media tree); "
                "files/s counts files, not folders)\n");
    return 0;
}
