// The desktop program's main window over a catalogue of a million files in
// a hundred media, on the offscreen platform:
//
//   - the window shown after the program's start (target 1 s);
//   - a medium of 200,000 files in 10,000 folders opened, tree and root
//     listing shown (target 300 ms);
//   - a folder of 100,000 files listed (target 500 ms), then sorted by size
//     and scrolled to its end;
//   - the program's memory with that folder listed (target 300 MB);
//   - the longest stall of the window's thread while it opened and listed,
//     and (up to a million files, on media added for it) while a folder of
//     30,000 files is emptied with "Delete all" (target 3 s), a medium of
//     200,000 files deleted and the SQLite file compacted (stalls: 50 ms).
//
// Each step runs in a fresh process of the program's own (this binary with
// --window), and is compared with a baseline measured in the same run: the
// same rows read with plain queries on a connection of their own, and for
// memory the process right after its window was shown.
//
//     bench_mainwindow [file counts...] [--no-sqlite] [--no-postgresql] [--make-only]
//
// Each catalogue is made once and kept: the SQLite file in build/bench-data
// (or $QUORVANE_BENCH_DATA), the PostgreSQL one as a database of the server
// that QUORVANE_TEST_PGHOST/PGPORT/PGUSER[/PGPASSWORD] name (a server that
// lives on: bench/support/pg-kept-server). With several counts, the steps
// are printed side by side at the end.

#include "BenchCatalogues.h"
#include "BigCatalogue.h"
#include "WindowSteps.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace QuorvaneSDK;
using namespace QuorvaneBench;

namespace {

using Results = QMap<QString, double>;

Results runWindow(const QStringList& arguments, const QString& home) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVANE_HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--window")} + arguments);
    child.waitForFinished(600000);
    Results results;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            results.insert(QString::fromUtf8(line.left(eq)), line.mid(eq + 1).toDouble());
    }
    if (child.exitCode() != 0)
        std::fprintf(stderr, "the window's run ended with status %d\n", child.exitCode());
    return results;
}

void report(const char* engine, const Results& r, const CatalogueShape& shape) {
    const QLocale c(QLocale::English);
    const QByteArray opened =
        QStringLiteral("medium of %1 files opened").arg(c.toString(shape.bigMediumFiles)).toUtf8();
    const QByteArray listed = QStringLiteral("folder of %1 files listed")
                                  .arg(c.toString(shape.largeFolderFiles))
                                  .toUtf8();
    struct Row {
        const char* label;
        const char* key;
        const char* base;
        double target;
        const char* unit;
    };
    const Row rows[] = {
        {"window shown after start", "shown_ms", "shown_base_ms", 1000, "ms"},
        {opened.constData(), "open_ms", "open_base_ms", 300, "ms"},
        {listed.constData(), "folder_ms", "folder_base_ms", 500, "ms"},
        {"that list sorted by size", "sort_ms", nullptr, 0, "ms"},
        {"that list scrolled to its end", "scroll_ms", nullptr, 0, "ms"},
        {"  longest stall while it opened", "open_stall_ms", nullptr, 50, "ms"},
        {"  longest stall while it listed", "folder_stall_ms", nullptr, 50, "ms"},
        {"  longest stall while it sorted", "sort_stall_ms", "sort_sync_stall_ms", 50, "ms"},
        {"  sorted on the window's thread", "sort_sync_ms", nullptr, 0, "ms"},
        {"that list sorted by name", "sort_name_ms", nullptr, 0, "ms"},
        {"  longest stall while it sorted", "sort_name_stall_ms", nullptr, 50, "ms"},
        {"Delete all of 30,000 files", "delete_all_ms", nullptr, 3000, "ms"},
        {"  longest stall meanwhile", "delete_all_stall_ms", nullptr, 50, "ms"},
        {"medium of 200,000 files deleted", "delete_medium_ms", nullptr, 0, "ms"},
        {"  longest stall meanwhile", "delete_medium_stall_ms", nullptr, 50, "ms"},
        {"catalogue compacted", "compact_ms", nullptr, 0, "ms"},
        {"  longest stall meanwhile", "compact_stall_ms", nullptr, 50, "ms"},
        {"memory with the folder listed", "rss_listed_mb", "rss_shown_mb", 300, "MB"},
        {"peak memory", "peak_mb", nullptr, 0, "MB"},
        {"  of it private (RssAnon)", "peak_anon_mb", nullptr, 300, "MB"},
        {"  of it mapped files (RssFile)", "peak_file_mb", nullptr, 0, "MB"},
    };
    std::printf("\n%s, %s files in %d media\n", engine, qPrintable(c.toString(shape.files)),
                shape.media);
    std::printf("  %-34s %10s %10s %7s %8s %12s\n", "step", "measured", "baseline", "ratio",
                "target", "processor");
    for (const Row& row : rows) {
        if (!r.contains(QLatin1String(row.key)))
            continue;
        const double v = r.value(QLatin1String(row.key));
        char base[32] = "", ratio[32] = "", target[32] = "";
        if (row.base && r.contains(QLatin1String(row.base))) {
            const double b = r.value(QLatin1String(row.base));
            std::snprintf(base, sizeof base, "%.1f %s", b, row.unit);
            if (b > 0)
                std::snprintf(ratio, sizeof ratio, "%.1fx", v / b);
        }
        if (row.target > 0)
            std::snprintf(target, sizeof target, "%s%.0f %s", v < row.target ? "ok <" : "MISSED <",
                          row.target, row.unit);
        // The processor time of the step beside its wall time: on a busy
        // machine the wall time also counts the waits for a processor.
        char processor[32] = "";
        const QString cpuKey =
            QString::fromLatin1(row.key).replace(QLatin1String("_ms"), QLatin1String("_cpu_ms"));
        if (cpuKey != QLatin1String(row.key) && r.contains(cpuKey))
            std::snprintf(processor, sizeof processor, "%.1f ms", r.value(cpuKey));
        std::printf("  %-34s %7.1f %s %10s %7s %8s %12s\n", row.label, v, row.unit, base, ratio,
                    target, processor);
    }
    std::printf("  (root listing %.0f rows, %.0f tree nodes; folder listing %.0f rows)\n",
                r.value(QStringLiteral("open_root_rows")), r.value(QStringLiteral("open_nodes")),
                r.value(QStringLiteral("folder_rows")));
    std::fflush(stdout);
}

// Each step of every catalogue size side by side, with its target.
void summary(const char* engine, const QMap<qint64, Results>& runs) {
    if (runs.size() < 2)
        return;
    const QLocale c(QLocale::English);
    struct Row {
        const char* label;
        const char* key;
        double target;
    };
    const Row rows[] = {
        {"window shown after start (ms)", "shown_ms", 1000},
        {"big medium opened (ms)", "open_ms", 300},
        {"large folder listed (ms)", "folder_ms", 500},
        {"list sorted by size (ms)", "sort_ms", 0},
        {"longest stall, medium opened (ms)", "open_stall_ms", 50},
        {"longest stall, folder listed (ms)", "folder_stall_ms", 50},
        {"longest stall, list sorted (ms)", "sort_stall_ms", 50},
        {"memory, folder listed (MB)", "rss_listed_mb", 300},
        {"peak memory (MB)", "peak_mb", 0},
        {"  private, RssAnon (MB)", "peak_anon_mb", 300},
        {"  mapped files, RssFile (MB)", "peak_file_mb", 0},
    };
    std::printf("\n%s side by side\n  %-32s", engine, "step");
    for (auto it = runs.begin(); it != runs.end(); ++it)
        std::printf(" %14s", qPrintable(c.toString(it.key()) + QStringLiteral(" files")));
    std::printf(" %8s  %s\n", "target", "met");
    for (const Row& row : rows) {
        std::printf("  %-32s", row.label);
        QStringList met;
        for (auto it = runs.begin(); it != runs.end(); ++it) {
            const bool has = it->contains(QLatin1String(row.key));
            const double v = it->value(QLatin1String(row.key));
            if (has)
                std::printf(" %14.1f", v);
            else
                std::printf(" %14s", "-");
            if (row.target > 0)
                met << (has && v < row.target ? QStringLiteral("met") : QStringLiteral("NOT"));
        }
        if (row.target > 0)
            std::printf(" %8.0f  %s\n", row.target, qPrintable(met.join(QLatin1String(" / "))));
        else
            std::printf("\n");
    }
    std::fflush(stdout);
}

// The steps that delete and compact run on catalogues of up to a million
// files (their media are added for them and deleted again).
QStringList changing(qint64 files) {
    return files <= 1000000 ? QStringList{QStringLiteral("--deletes")} : QStringList();
}

Results runPostgres(const PgServer& server, const CatalogueShape& shape, const QString& home) {
    const QString name = keptPgCatalogue(server, QStringLiteral("mainwindow_%1").arg(shape.files),
                                         [&](Database& db) { return makeBigCatalogue(db, shape); });
    if (name.isEmpty()) {
        std::fprintf(stderr, "PostgreSQL: the catalogue could not be made\n");
        return {};
    }
    return runWindow(QStringList{QStringLiteral("PostgreSQL"), server.host,
                                 QString::number(server.port), name, server.user, server.password} +
                         changing(shape.files),
                     home);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--window") == 0) {
        QStringList arguments;
        for (int i = 2; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        return runWindowSteps(arguments);
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("QUORVANE_HOME", home.path().toUtf8());
    QList<qint64> counts;
    bool postgres = true, sqlite = true, makeOnly = false;
    for (const QString& a : app.arguments().mid(1)) {
        if (a == QLatin1String("--no-postgresql"))
            postgres = false;
        else if (a == QLatin1String("--no-sqlite"))
            sqlite = false;
        else if (a == QLatin1String("--make-only"))
            makeOnly = true;
        else if (a.toLongLong() > 0)
            counts << a.toLongLong();
    }
    if (counts.isEmpty())
        counts << 1000000;
    const std::optional<PgServer> server = postgres ? testPgServer() : std::nullopt;
    if (postgres && !server)
        std::printf("\nPostgreSQL: skipped (no server named in QUORVANE_TEST_PGHOST/PGPORT)\n");

    QMap<qint64, Results> onSqlite, onPostgres;
    bool ok = true;
    for (const qint64 files : counts) {
        const CatalogueShape shape = shapeOf(files);
        if (sqlite) {
            const QString path = keptSqliteCatalogue(shape);
            if (path.isEmpty()) {
                std::fprintf(stderr, "SQLite: the catalogue could not be made\n");
                return 1;
            }
            if (!makeOnly) {
                onSqlite[files] =
                    runWindow(QStringList{QStringLiteral("SQLite"), path} + changing(files),
                              home.filePath(QStringLiteral("sqlite%1").arg(files)));
                report("SQLite", onSqlite[files], shape);
            }
        }
        if (server && makeOnly) {
            keptPgCatalogue(*server, QStringLiteral("mainwindow_%1").arg(files),
                            [&](Database& db) { return makeBigCatalogue(db, shape); });
        } else if (server) {
            onPostgres[files] =
                runPostgres(*server, shape, home.filePath(QStringLiteral("pg%1").arg(files)));
            ok = ok && !onPostgres[files].isEmpty();
            report("PostgreSQL", onPostgres[files], shape);
        }
    }
    summary("SQLite", onSqlite);
    summary("PostgreSQL", onPostgres);
    return ok ? 0 : 1;
}
