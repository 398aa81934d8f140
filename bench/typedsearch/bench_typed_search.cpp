// The search as the user types over synthetic catalogues (the names of
// bench_search, same seed), on SQLite and, when QUORVANE_TEST_PGHOST/PGPORT
// name a server, on PostgreSQL, against the ordered search measured in the
// same run:
//   - ordered: Main::search, at most 1000 rows (every match read and
//     ordered before the first row);
//   - first page / all: runTypedSearch until its first page and until its
//     last (at most 10,000 rows);
//   - field: the main window's search field driven offscreen, from the
//     last key to the first rows shown and to the last, with the longest
//     stall of the user-interface thread meanwhile (a 1 ms timer's gaps);
//   - the grid filled with 10,000 rows at once.
// QUORVANE_BENCH_ENGINE=postgresql skips SQLite. The catalogues are made
// once and kept (bench/support/NamesCatalogue.h); with several counts the
// patterns are printed side by side with their targets at the end.
// Medians of runs.
//
//     bench_typed_search [--make-only] [file counts...]      (default 100000)
//
// --make-only makes the kept catalogues and measures nothing.
//
// Output is line-buffered, so it can be followed while a long run goes on.

#include "SyntheticNames.h"

#include "BenchCatalogues.h"
#include "MemorySampler.h"
#include "NamesCatalogue.h"

#include "TypedSearch.h"

#include "catalogue/Main.h"
#include "common/ReportGrid.h"
#include "engine/Database.h"
#include "find/QuickSearch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMainWindow>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

using namespace QuorvaneSDK;

namespace {

using Names = QuorvaneBench::SyntheticNames;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double ms(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

struct Typed {
    double first = 0, all = 0;
    qsizetype firstRows = 0, rows = 0;
};

Typed typedSearch(Main& main, const QString& pattern) {
    Typed t;
    QElapsedTimer timer;
    timer.start();
    QuorvaneApp::runTypedSearch(
        main, pattern, {}, [] { return false; },
        [&](const QList<FileQuorvane>& rows, bool) {
            if (t.first == 0) {
                t.first = ms(timer);
                t.firstRows = rows.size();
            }
            t.rows += rows.size();
        });
    t.all = ms(timer);
    return t;
}

double ordered(Main& main, const QString& pattern, qsizetype* rows) {
    SearchCriteria c;
    c.FileName = pattern;
    c.Date.IgnoreThis = true;
    c.Size.IgnoreThis = true;
    c.MaxRows = 1000;
    QElapsedTimer t;
    t.start();
    *rows = main.search(c).size();
    return ms(t);
}

// Runs the window's event loop until what is waiting has been handled.
void drain() {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

struct FieldRun {
    double first = 0, all = 0, stall = 0;
};

// The last key typed into the field, to the rows shown.
FieldRun fieldSearch(QuorvaneGui::QuickSearch& field, const QString& pattern) {
    FieldRun r;
    field.field()->clear();
    drain(); // the rows of the search before
    QElapsedTimer timer, tick;
    bool done = false;
    // The window's own event loop runs until the last rows are shown.
    QEventLoop loop;
    auto connection = QObject::connect(&field, &QuorvaneGui::QuickSearch::resultsShown,
                                       [&](int count, bool complete) {
                                           if (r.first == 0 && (count > 0 || complete))
                                               r.first = ms(timer);
                                           if (complete) {
                                               r.all = ms(timer);
                                               done = true;
                                               loop.quit();
                                           }
                                       });
    QTimer beat;
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        r.stall = std::max(r.stall, ms(tick));
        tick.restart();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    timer.start();
    tick.start();
    beat.start();
    field.field()->setText(pattern);
    if (!done)
        loop.exec();
    r.stall = std::max(r.stall, ms(tick));
    QObject::disconnect(connection);
    return r;
}

// What one catalogue gave: per pattern, the ordered search, the first page
// and the field's first rows (ms); the peak memory of the measurement.
struct PatternTimes {
    const char* pattern;
    const char* kind;
    double ordered, first, field;
};
struct CatalogueRun {
    std::vector<PatternTimes> patterns;
    double peakMb = 0;
    double privateMb = 0; // the peak of RssAnon: the target's measure
};

CatalogueRun benchCatalogue(Database& db, const char* engine, qint64 count) {
    CatalogueRun run;
    QuorvaneBench::resetPeakMemory();
    // The SQLite catalogue is read through a memory map: its pages count in
    // the process's size but are the page cache's, so the program's own
    // memory is its private part.
    const QuorvaneBench::MemorySampler memory;
    Main main(db);
    std::printf("\n%s, %lld files (kept catalogue)\n", engine, static_cast<long long>(count));

    QMainWindow window;
    window.setCentralWidget(new QTableView);
    QuorvaneGui::QuickSearch field(main, &window);
    window.resize(1200, 800);
    window.show();

    std::printf("  %-10s %7s | %9s | %9s %6s %9s %7s | %9s %9s %7s | %6s\n", "pattern", "kind",
                "ordered", "1st page", "rows", "all", "rows", "field 1st", "field all", "stall",
                "ratio");
    const struct {
        const char* pattern;
        const char* kind;
    } patterns[] = {{"_4242", "rare"},    {"kalomine", "rare"}, {"zexoqu-", "rare"},
                    {"wybeco_9", "rare"}, {"ka", "common"},     {"mine", "common"},
                    {".jpg", "common"},   {"lo-ru", "common"},  {"k", "common"},
                    {"zz", "none"},       {"q_", "rare"}};
    std::vector<double> rareField, allFirst;
    // QUORVANE_BENCH_PATTERNS=a,b measures only those patterns.
    const QStringList only =
        qEnvironmentVariable("QUORVANE_BENCH_PATTERNS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const auto& p : patterns) {
        const QString pattern = QString::fromLatin1(p.pattern);
        if (!only.isEmpty() && !only.contains(pattern))
            continue;
        std::vector<double> base, first, all, fFirst, fAll, stall;
        qsizetype baseRows = 0;
        Typed last;
        for (int run = 0; run < 5; ++run) {
            base.push_back(ordered(main, pattern, &baseRows));
            last = typedSearch(main, pattern);
            first.push_back(last.first);
            all.push_back(last.all);
            const FieldRun f = fieldSearch(field, pattern);
            fFirst.push_back(f.first);
            fAll.push_back(f.all);
            stall.push_back(f.stall);
        }
        const double fieldFirst = median(fFirst);
        if (QLatin1String(p.kind) == QLatin1String("rare"))
            rareField.push_back(fieldFirst);
        allFirst.push_back(fieldFirst);
        run.patterns.push_back({p.pattern, p.kind, median(base), median(first), fieldFirst});
        std::printf("  %-10s %7s | %9.1f | %9.1f %6lld %9.1f %7lld | %9.1f %9.1f %7.1f | %6.2f\n",
                    p.pattern, p.kind, median(base), median(first),
                    static_cast<long long>(last.firstRows), median(all),
                    static_cast<long long>(last.rows), fieldFirst, median(fAll),
                    *std::max_element(stall.begin(), stall.end()),
                    median(first) / std::max(median(base), 0.001));
    }
    std::printf("  field, last key to first rows: median of the rare patterns %.1f ms, worst "
                "pattern %.1f ms\n",
                median(rareField), *std::max_element(allFirst.begin(), allFirst.end()));

    // 10,000 rows into the grid at once.
    SearchCriteria c;
    c.FileName = QStringLiteral("a");
    c.Date.IgnoreThis = true;
    c.Size.IgnoreThis = true;
    c.MaxRows = 10000;
    const QList<FileQuorvane> rows = main.search_InKeyOrder(c, 0);
    QuorvaneGui::ReportGrid* grid = field.results();
    std::vector<double> fills;
    for (int run = 0; run < 5; ++run) {
        grid->clearRows();
        drain();
        QElapsedTimer t;
        t.start();
        grid->appendFiles(rows);
        grid->repaint();
        fills.push_back(ms(t));
    }
    std::printf("  %lld rows into the grid and painted: %.1f ms\n",
                static_cast<long long>(rows.size()), median(fills));
    run.peakMb = QuorvaneBench::peakMegabytes();
    run.privateMb = memory.peakAnonMb();
    std::printf("  peak memory while measured: %.0f MB, of it private (RssAnon) %.0f MB, pages of "
                "mapped files up to %.0f MB\n",
                run.peakMb, run.privateMb, memory.peakFileMb());
    return run;
}

// Every pattern at each catalogue size side by side, with the targets: the
// ordered search under 100 ms for a rare name, the first rows of the search
// as you type (the engine's first page, and the field from the last key)
// under 50 ms for a rare name and under 100 ms
// for any; private memory (RssAnon) under 300 MB.
void summary(const char* engine, const std::map<qint64, CatalogueRun>& runs) {
    if (runs.empty())
        return;
    std::printf("\n%s side by side (ms; target, then met or NOT at each size)\n", engine);
    std::printf("  %-9s %-6s %-10s", "pattern", "kind", "measure");
    for (const auto& [count, run] : runs)
        std::printf(" %11lld", static_cast<long long>(count));
    std::printf(" %7s  %s\n", "target", "met");
    const std::vector<PatternTimes>& first = runs.begin()->second.patterns;
    auto line = [&](size_t i, const char* measure, double PatternTimes::*field, double target) {
        std::printf("  %-9s %-6s %-10s", first[i].pattern, first[i].kind, measure);
        QStringList met;
        for (const auto& [count, run] : runs) {
            const double v = i < run.patterns.size() ? run.patterns[i].*field : -1;
            std::printf(" %11.1f", v);
            met << (v >= 0 && v < target ? QStringLiteral("met") : QStringLiteral("NOT"));
        }
        std::printf(" %7.0f  %s\n", target, qPrintable(met.join(QLatin1String(" / "))));
    };
    for (size_t i = 0; i < first.size(); ++i) {
        const bool rare = QLatin1String(first[i].kind) != QLatin1String("common");
        if (rare)
            line(i, "ordered", &PatternTimes::ordered, 100);
        line(i, "1st page", &PatternTimes::first, rare ? 50 : 100);
        line(i, "field 1st", &PatternTimes::field, rare ? 50 : 100);
    }
    std::printf("  %-27s", "private memory (MB)");
    QStringList met;
    for (const auto& [count, run] : runs) {
        std::printf(" %11.0f", run.privateMb);
        met << (run.privateMb < 300 ? QStringLiteral("met") : QStringLiteral("NOT"));
    }
    std::printf(" %7d  %s\n", 300, qPrintable(met.join(QLatin1String(" / "))));
}

} // namespace

int main(int argc, char** argv) {
    // Each line as soon as it is written: a long run that is stopped or
    // whose output goes to a file or a pipe still shows what it measured.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The offscreen platform's notes on every window would drown the table.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg && !text.contains(QLatin1String("propagate")))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QTemporaryDir home;
    qputenv("QUORVANE_HOME", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<qint64> counts;
    bool makeOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--make-only") == 0)
            makeOnly = true;
        else
            counts.push_back(std::atoll(argv[i]));
    }
    if (counts.empty())
        counts.push_back(100000);
    std::printf("Search as you type, times in ms (medians of 5); ordered = Main::search "
                "(1000 rows), ratio = first page / ordered\n");
    const std::optional<QuorvaneBench::PgServer> server = QuorvaneBench::testPgServer();
    if (!server)
        std::printf("PostgreSQL: no server named in QUORVANE_TEST_PGHOST/PGPORT, skipped\n");
    const bool sqlite =
        qEnvironmentVariable("QUORVANE_BENCH_ENGINE") != QLatin1String("postgresql");
    std::map<qint64, CatalogueRun> onSqlite, onPostgres;
    for (const qint64 count : counts) {
        if (sqlite) {
            const QString path = QuorvaneBench::keptNamesSqlite(count);
            Database db;
            db.set_DBPredefinito(SqlSyntax::Access2000);
            db.set_HostPath(path);
            if (path.isEmpty())
                std::fprintf(stderr, "cannot make the SQLite catalogue\n");
            else if (!makeOnly)
                onSqlite[count] = benchCatalogue(db, "SQLite", count);
        }
        if (server) {
            const QString name = QuorvaneBench::keptNamesPg(*server, count);
            Database db;
            QuorvaneBench::usePgDatabase(db, *server, name);
            if (name.isEmpty())
                std::fprintf(stderr, "cannot make the PostgreSQL catalogue\n");
            else if (!makeOnly)
                onPostgres[count] = benchCatalogue(db, "PostgreSQL", count);
        }
    }
    summary("SQLite", onSqlite);
    summary("PostgreSQL", onPostgres);
    return 0;
}
