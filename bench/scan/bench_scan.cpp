// How fast a catalogue run is against what the machine can do, measured in
// one run (warm page cache, median of several runs each):
//   A  a bare walk of the tree with a stat of every entry;
//   B  A plus one prepared SQLite insert per entry, in one transaction;
//   1  `quorvane-cli scan` into a fresh SQLite catalogue, content analysis off;
//   2  the same into a scratch PostgreSQL database (QUORVANE_TEST_PG* server);
//   3  `quorvane-cli scan` with archives, words, previews and MP3 tags over
//      the media tree, on SQLite (and PostgreSQL).
// Files per second for each, the ratios 1/B and 2/B (time against time) and
// the peak memory of each scan process.
//
//   bench_scan --cli PATH [--files N] [--folders N] [--runs N] [--data DIR]
#include "Baselines.h"
#include "BenchCatalogues.h"
#include "CliRun.h"
#include "TreeGenerator.h"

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
};

struct Measure {
    double seconds = 0; // median
    double walk = 0;    // median of the scan's own walk phase, when told
    double index = 0;   // median of its index phase, when told
    long peakKb = 0;    // highest seen
    long files = 0;
    bool ok = false;
    QString failure;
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
const QStringList kAnalysis{"--archives",       "--words",      "--text-previews",
                            "--image-previews", "--subfolders", "--files"};

// Sets up a fresh home on the engine (not timed); returns false with a reason.
using HomeSetup = std::function<bool(const QString& home, QString& why)>;

Measure cliScans(const Options& o, const QString& tree, const QStringList& switches,
                 const HomeSetup& setup, int runs) {
    Measure m;
    std::vector<double> times, walks, indexes;
    for (int i = 0; i < runs; ++i) {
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
        walks.push_back(r.json.value("WalkSeconds").toDouble(r.json.value("Seconds").toDouble()));
        indexes.push_back(r.json.value("IndexSeconds").toDouble());
        m.peakKb = std::max(m.peakKb, r.peakKb);
        m.files = r.json.value("Files").toInt();
    }
    m.seconds = median(times);
    m.walk = median(walks);
    m.index = median(indexes);
    m.ok = true;
    return m;
}

bool sqliteHome(const Options& o, const QString& home, QString& why) {
    const CliResult r = runCli(o.cli, home, {"db", "info"});
    why = QString::fromLocal8Bit(r.err).trimmed();
    return r.status == 0;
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

void printRow(const char* label, const Measure& m, const Measure* baseline) {
    if (!m.ok) {
        std::printf("%-44s  failed: %s\n", label, qPrintable(m.failure));
        return;
    }
    std::printf("%-44s %9ld %10.0f %9.3f", label, m.files, m.files / m.seconds, m.seconds);
    if (m.peakKb > 0)
        std::printf(" %8.1f", m.peakKb / 1024.0);
    else
        std::printf(" %8s", "-");
    if (baseline && baseline->ok)
        std::printf(" %7.2fx", m.seconds / baseline->seconds);
    if (m.index > 0)
        std::printf("   (walk %.3f s, index %.3f s)", m.walk, m.index);
    std::printf("\n");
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
                             "[--data DIR] [--no-postgresql] [--no-analysis]\n");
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
    if (makeMetadataTree(tree.toStdString(), shape) < 0 ||
        (o.analysis && makeMediaTree(media.toStdString()) < 0)) {
        std::fprintf(stderr, "bench_scan: cannot make the trees in %s\n", qPrintable(o.data));
        return 1;
    }
    rawWalk(tree.toStdString()); // warms the page cache

    const Measure a = timed(o.runs, [&] { return rawWalk(tree.toStdString()).files; });
    const std::string scratch = (o.data + "/baseline.sqlite").toStdString();
    const Measure b =
        timed(o.runs, [&] { return walkIntoSqlite(tree.toStdString(), scratch).files; });
    std::remove(scratch.c_str());

    auto sqlite = [&o](const QString& home, QString& why) { return sqliteHome(o, home, why); };
    const Measure scanSqlite = cliScans(o, tree, kMetadataOnly, sqlite, o.runs);

    const std::optional<PgServer> server = o.postgres ? testPgServer() : std::nullopt;
    QStringList scratchDatabases;
    Measure scanPg, analysisPg;
    if (server)
        scanPg =
            cliScans(o, tree, kMetadataOnly, postgresHome(o, *server, scratchDatabases), o.runs);
    Measure analysisSqlite;
    if (o.analysis) {
        analysisSqlite = cliScans(o, media, kAnalysis, sqlite, o.runs);
        if (server)
            analysisPg =
                cliScans(o, media, kAnalysis, postgresHome(o, *server, scratchDatabases), o.runs);
    }
    for (const QString& name : scratchDatabases)
        dropScratchDatabase(*server, name);

    std::printf("\nScan: %d files in %d folders (depth 1-8), warm page cache, median of %d runs\n",
                o.files, o.folders, o.runs);
    std::printf("%-44s %9s %10s %9s %8s %8s\n", "run", "files", "files/s", "seconds", "peak MB",
                "vs B");
    printRow("A  walk + stat (openat/readdir/fstatat)", a, nullptr);
    printRow("B  A + prepared SQLite INSERT, one tx", b, nullptr);
    printRow("1  quorvane-cli scan, SQLite", scanSqlite, &b);
    if (server)
        printRow("2  quorvane-cli scan, PostgreSQL", scanPg, &b);
    else
        std::printf("%-44s  skipped: no QUORVANE_TEST_PG* server\n",
                    "2  quorvane-cli scan, PostgreSQL");
    if (o.analysis) {
        printRow("3  content analysis, SQLite (media tree)", analysisSqlite, nullptr);
        if (server)
            printRow("3' content analysis, PostgreSQL (media tree)", analysisPg, nullptr);
    }
    std::printf("(vs B: the run's time over baseline B's; files/s counts files, not folders)\n");
    return 0;
}
