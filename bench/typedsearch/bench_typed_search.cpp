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
// QUORVANE_BENCH_ENGINE=postgresql skips SQLite; QUORVANE_BENCH_KEEP_DB keeps
// the scratch database on the server.
// Medians of runs.
//
//     bench_typed_search [file counts...]      (default 100000)
//
// Output is line-buffered, so it can be followed while a long run goes on.

#include "SyntheticNames.h"

#include "BenchCatalogues.h"

#include "TypedSearch.h"

#include "catalogue/Main.h"
#include "common/ReportGrid.h"
#include "engine/BatchScope.h"
#include "engine/Database.h"
#include "engine/SchemaUpgrade.h"
#include "find/QuickSearch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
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

// Fills the medium; returns the seconds the index refresh took.
double fill(Main& main, qint32 media, int count) {
    Names gen;
    BatchScope batch(Database::current());
    for (int i = 0; i < count; ++i) {
        FileQuorvane f;
        f.Media.id = media;
        f.FolderName = gen.folder();
        f.Name = gen.name();
        f.Extension = f.Name.mid(f.Name.lastIndexOf(QLatin1Char('.')) + 1);
        f.Size = 1000 + i;
        f.DateCreated = f.DateLastAccessed = f.DateModified = Date::fromParts(2020, 1, 2, 3, 4, 5);
        f.Properties = QStringLiteral("A");
        f.Description = QStringLiteral("Document");
        main.set_Files(f);
    }
    batch.commit();
    QElapsedTimer refresh;
    refresh.start();
    main.refresh_SearchIndex();
    return refresh.elapsed() / 1000.0;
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

struct FieldRun {
    double first = 0, all = 0, stall = 0;
};

// The last key typed into the field (the pause after it included).
FieldRun fieldSearch(QuorvaneGui::QuickSearch& field, const QString& pattern) {
    FieldRun r;
    field.field()->clear();
    QCoreApplication::processEvents();
    QElapsedTimer timer, tick;
    bool done = false;
    auto connection = QObject::connect(&field, &QuorvaneGui::QuickSearch::resultsShown,
                                       [&](int count, bool complete) {
                                           if (r.first == 0 && (count > 0 || complete))
                                               r.first = ms(timer);
                                           if (complete) {
                                               r.all = ms(timer);
                                               done = true;
                                           }
                                       });
    QTimer beat;
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        r.stall = std::max(r.stall, ms(tick));
        tick.restart();
    });
    timer.start();
    tick.start();
    beat.start();
    field.field()->setText(pattern);
    while (!done && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    r.stall = std::max(r.stall, ms(tick));
    QObject::disconnect(connection);
    return r;
}

void benchCatalogue(Database& db, const char* engine, int count) {
    Main main(db);
    QElapsedTimer made;
    made.start();
    const double refresh = fill(main, QuorvaneBench::addBenchMedium(main), count);
    if (db.get_DBPredefinito() == SqlSyntax::SqlServer)
        // What the server's own upkeep does soon after a scan: the planner
        // learns the table's sizes.
        db.execute_Sql(QStringLiteral("ANALYZE"), QStringLiteral("bench"));
    std::printf("\n%s, %d files (made in %.0f s, index refresh %.1f s)\n", engine, count,
                made.elapsed() / 1000.0, refresh);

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
    for (const auto& p : patterns) {
        const QString pattern = QString::fromLatin1(p.pattern);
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
        std::printf("  %-10s %7s | %9.1f | %9.1f %6lld %9.1f %7lld | %9.1f %9.1f %7.1f | %6.2f\n",
                    p.pattern, p.kind, median(base), median(first),
                    static_cast<long long>(last.firstRows), median(all),
                    static_cast<long long>(last.rows), fieldFirst, median(fAll),
                    *std::max_element(stall.begin(), stall.end()),
                    median(first) / std::max(median(base), 0.001));
    }
    std::printf("  field, last key to first rows: median of the rare patterns %.1f ms, worst "
                "pattern %.1f ms (pause after the last key included)\n",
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
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        grid->appendFiles(rows);
        grid->repaint();
        fills.push_back(ms(t));
    }
    std::printf("  %lld rows into the grid and painted: %.1f ms\n",
                static_cast<long long>(rows.size()), median(fills));
}

// A scratch database on the server, dropped afterwards.
void benchServer(const QuorvaneBench::PgServer& server, int count) {
    const QString name = QuorvaneBench::createScratchDatabase(server);
    if (name.isEmpty()) {
        std::fprintf(stderr, "cannot create a scratch PostgreSQL database\n");
        return;
    }
    {
        Database db;
        db.set_DBPredefinito(SqlSyntax::SqlServer);
        db.set_HostPath(server.host + QLatin1Char(':') + QString::number(server.port));
        db.set_DBName(name);
        db.set_DBUserName(server.user);
        db.set_DBPassword(server.password);
        if (SchemaUpgrade(db).run().ok())
            benchCatalogue(db, "PostgreSQL", count);
        else
            std::fprintf(stderr, "cannot upgrade the PostgreSQL catalogue\n");
        db.closeConnection();
    }
    // Kept on request, for looking at the server's plans afterwards.
    if (qEnvironmentVariableIsSet("QUORVANE_BENCH_KEEP_DB"))
        std::printf("  scratch database kept: %s\n", qPrintable(name));
    else
        QuorvaneBench::dropScratchDatabase(server, name);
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
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts.push_back(100000);
    std::printf("Search as you type, times in ms (medians of 5); ordered = Main::search "
                "(1000 rows), ratio = first page / ordered\n");
    const std::optional<QuorvaneBench::PgServer> server = QuorvaneBench::testPgServer();
    if (!server)
        std::printf("PostgreSQL: no server named in QUORVANE_TEST_PGHOST/PGPORT, skipped\n");
    for (int count : counts) {
        if (qEnvironmentVariable("QUORVANE_BENCH_ENGINE") != QLatin1String("postgresql")) {
            Database db;
            if (QuorvaneBench::openSqliteCatalogue(db,
                                                   home.path() + QStringLiteral("/c%1").arg(count)))
                benchCatalogue(db, "SQLite", count);
            else
                std::fprintf(stderr, "cannot create the SQLite catalogue\n");
        }
        if (server)
            benchServer(*server, count);
    }
    return 0;
}
