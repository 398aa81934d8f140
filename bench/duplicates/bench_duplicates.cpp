// Duplicates over a synthetic catalogue on each engine: N files (default
// 1,000,000) in 100 media, one of them a fifth of all files, 5% of the
// files copies of others on another medium (same name, size, date and
// checksum). Every file has a checksum. Each figure is the median of three
// runs, beside a baseline of the same run (every row of Files read once)
// and the target:
//   names     duplicate groups by name, size and date      (target < 2 s)
//   content   duplicate groups by checksum                 (target < 1 s)
//   unique    files of the large medium held nowhere else  (target < 1 s)
// "names" runs before any file has a checksum. Then the checksum read rate
// of a 1 GiB file from the page cache (target >= 1 GB/s), in wall time and
// per second of the thread's CPU time (the machine is shared: the CPU figure
// is what a quiet machine gives), beside a plain read() of it, and from the
// disk (the file's pages dropped first; then, as root, every cache of the
// machine dropped).
//
// The catalogues (media and files) are made once and kept in the bench data
// folder (duplicates-N.sqlite, and the database duplicates_N on the server
// that QUORVANE_TEST_PG* name: bench/support/pg-kept-server); each run
// removes the checksums of the last one first. QUORVANE_BENCH_ONLY_POSTGRESQL=1
// skips SQLite, QUORVANE_BENCH_NO_READ_RATE=1 the checksum read rate;
// QUORVANE_BENCH_CONTENT_ONLY=1 measures the groups by content and "unique"
// on the checksums the last run left, QUORVANE_BENCH_UNIQUE_ONLY=1 "unique"
// alone; with QUORVANE_BENCH_UNIQUE_ONCE=1 as well, one "unique" untimed
// (for callgrind).
//
//     build/bench/duplicates/bench_duplicates [files] [folder for the 1 GiB file]

#include "BenchCatalogues.h"
#include "SyntheticNames.h"

#include "analysis/ContentChecksum.h"
#include "catalogue/DuplicateStore.h"
#include "catalogue/Main.h"
#include "catalogue/SharedChecksums.h"
#include "engine/BatchScope.h"
#include "engine/Database.h"
#include "engine/RowAppender.h"
#include "engine/RowValues.h"
#include "engine/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <tuple>
#include <unistd.h>
#include <vector>

using namespace QuorvaneSDK;

namespace {

constexpr int kMedia = 100;

struct Original {
    QString folder, name;
    qint64 size;
    Date modified;
    int medium;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double threadCpuSeconds() {
    struct timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

double processCpuSeconds() {
    struct timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The CPU time of this process in the last timed() (SQLite works in it),
// and of the calling thread alone: "unique" reads on a second connection
// on a thread of its own, so on a quiet machine its wall time follows the
// calling thread's CPU rather than the process's.
double g_lastCpu = 0;
double g_lastThreadCpu = 0;
// PostgreSQL: the CPU time of the server process of the connection, read
// from its /proc entry (a superuser's connection on this machine), plus that
// of the server processes that ended (the second connection of "unique";
// counted in the postmaster's children's time, so that of another client's
// ended connections too); -1 when it cannot be read.
Database* g_server = nullptr;
double g_lastServerCpu = -1;
// The wall time of the baseline of this run (0 when not measured).
double g_baseline = 0;

double serverCpuSeconds() {
    double seconds = -1;
    if (g_server)
        g_server->readRows(
            "WITH s AS (SELECT string_to_array(pg_read_file('/proc/self/stat'), ' ') a), p AS "
            "(SELECT string_to_array(pg_read_file('/proc/' || (SELECT a[4] FROM s) || '/stat'), "
            "' ') b) SELECT (SELECT a[14]::bigint + a[15]::bigint FROM s) + (SELECT b[16]::bigint "
            "+ b[17]::bigint FROM p)",
            "bench.serverCpu",
            [&](const RowValues& row) { seconds = row.integer(0) / double(sysconf(_SC_CLK_TCK)); });
    return seconds;
}

template <typename F>
double timed(F&& work, int runs = 3) {
    std::vector<double> times, cpu, threadCpu, server;
    for (int i = 0; i < runs; ++i) {
        const double serverBefore = serverCpuSeconds();
        QElapsedTimer t;
        t.start();
        const double before = processCpuSeconds(), threadBefore = threadCpuSeconds();
        work();
        cpu.push_back(processCpuSeconds() - before);
        threadCpu.push_back(threadCpuSeconds() - threadBefore);
        times.push_back(t.nsecsElapsed() / 1e9);
        server.push_back(serverBefore < 0 ? -1 : serverCpuSeconds() - serverBefore);
    }
    g_lastCpu = median(cpu);
    g_lastThreadCpu = median(threadCpu);
    g_lastServerCpu = median(server);
    return median(times);
}

// Sizes spread over 1 B to 4 GiB, evenly on a log scale, as on real media.
qint64 randomSize(QuorvaneBench::SyntheticNames& gen) {
    const double exponent = (gen.next() % 32000) / 1000.0;
    return std::max<qint64>(1, qint64(std::pow(2.0, exponent)) + gen.next() % 1000);
}

Date randomDate(QuorvaneBench::SyntheticNames& gen) {
    return Date::fromExactParts(2000 + int(gen.next() % 25), 1 + int(gen.next() % 12),
                                1 + int(gen.next() % 28), int(gen.next() % 24),
                                int(gen.next() % 60), int(gen.next() % 60));
}

// Statistics for the planner; on PostgreSQL also the visibility map that
// index-only scans need, as autovacuum leaves a table after a large insert.
void settle(Database& db) {
    const ErrorObject failed = db.execute_Sql(
        db.get_DBPredefinito() == SqlSyntax::SqlServer ? "VACUUM ANALYZE" : "ANALYZE",
        "bench.analyze", false, 3000);
    if (failed.Number != 0)
        std::printf("bench: the statistics could not be gathered: %s\n",
                    qPrintable(failed.Description));
}

// The media, then the files; returns the key of the large medium.
qint32 fill(Database& db, qint64 files) {
    Main main(db);
    QList<qint32> media;
    for (int m = 0; m < kMedia; ++m) {
        Media row;
        row.Label = QStringLiteral("m%1").arg(m);
        row.SerialNumber = row.Label;
        row.EAN13 = main.get_EAN13(Item::Media);
        main.set_Media(row);
        media.append(main.get_Media(QString(), row.Label, 0, false).id);
    }
    QuorvaneBench::SyntheticNames gen;
    const qint64 large = files / 5;
    const qint64 originals = files - files / 20;
    std::vector<Original> kept;
    kept.reserve(size_t(originals));
    RowAppender rows(
        db, "Files", "IDFile",
        {"IDMedia", "FolderName", "FileName", "FileExtension", "FileSize", "FileDateModified"},
        "bench.fill");
    auto batch = std::make_unique<BatchScope>(db);
    for (qint64 i = 0; i < files; ++i) {
        Original f;
        if (i < originals) {
            f = {gen.folder(), gen.name(), randomSize(gen), randomDate(gen),
                 i < large ? 0 : 1 + int(i % (kMedia - 1))};
            kept.push_back(f);
        } else {
            f = kept[size_t(gen.next() % quint32(originals))];
            f.medium = (f.medium + 1 + int(gen.next() % (kMedia - 1))) % kMedia;
        }
        rows.setInt(0, media.at(f.medium));
        rows.setText(1, f.folder);
        rows.setText(2, f.name);
        rows.setText(3, f.name.mid(f.name.lastIndexOf(QLatin1Char('.')) + 1));
        rows.setInt(4, f.size);
        rows.setDate(5, f.modified);
        rows.append();
        if (i % 100000 == 99999) {
            rows.flush();
            batch->commit();
            batch = std::make_unique<BatchScope>(db);
        }
    }
    rows.flush();
    batch->commit();
    settle(db);
    return media.first();
}

// Checksums from size and name: copies share theirs, other files differ.
void addChecksums(Database& db) {
    const bool pg = db.get_DBPredefinito() == SqlSyntax::SqlServer;
    // One statement for every row: far beyond the usual 60 s limit on a busy machine.
    db.execute_Sql(pg ? "INSERT INTO FileChecksums (IDFile, Checksum) SELECT IDFile, "
                        "lpad(to_hex(FileSize), 16, '0') || rpad(substr(encode(convert_to("
                        "FileName, 'UTF8'), 'hex'), 1, 16), 16, '0') FROM Files"
                      : "INSERT INTO FileChecksums (IDFile, Checksum) SELECT IDFile, "
                        "printf('%016x', FileSize) || substr(hex(FileName) || "
                        "'0000000000000000', 1, 16) FROM Files",
                   "bench.checksums", true, 3000);
    // The server's changes of the checksums held more than once folded
    // before the statistics, as a scan's end folds them.
    SharedChecksums(db).fold();
    settle(db);
}

// Wall time against the target; on SQLite also the CPU time of this
// process, which the load of a shared machine does not stretch.
void report(const char* engine, const char* what, double seconds, double baseline, double target,
            const QString& extra) {
    std::printf("%-10s %-8s %7.3f s wall  x%5.2f of baseline  target < %.0f s: %s", engine, what,
                seconds, baseline > 0 ? seconds / baseline : 0, target,
                seconds < target ? "met" : "NOT met");
    if (std::strcmp(engine, "SQLite") == 0)
        std::printf("; %.3f s CPU: %s", g_lastCpu, g_lastCpu < target ? "met" : "NOT met");
    else if (g_lastServerCpu >= 0)
        std::printf("; %.3f s CPU (server %.2f + client %.2f): %s", g_lastServerCpu + g_lastCpu,
                    g_lastServerCpu, g_lastCpu,
                    g_lastServerCpu + g_lastCpu < target ? "met" : "NOT met");
    if (g_lastThreadCpu < g_lastCpu * 0.95)
        std::printf(" (calling thread %.3f s CPU)", g_lastThreadCpu);
    std::printf("  %s\n", qPrintable(extra));
    std::fflush(stdout);
}

// The catalogue's media and files, without checksums: made once and kept
// (a million rows take minutes to write on the shared machine).
bool makeCatalogue(Database& db, qint64 files) {
    if (!SchemaUpgrade(db).run().ok())
        return false;
    fill(db, files);
    return true;
}

// The baseline of the run (every row of Files read once), then the groups
// by name before any checksum, the checksums, and the groups by content.
// With keptChecksums, the groups by content alone on the checksums the
// last run left.
void measureGroups(const char* engine, Database& db, bool keptChecksums) {
    const bool server = db.get_DBPredefinito() == SqlSyntax::SqlServer;
    QElapsedTimer t;
    t.start();
    // "names" runs before any file has a checksum: those of the last run go.
    if (!keptChecksums) {
        // SQLite's set first: its trigger then has no entry to look at for
        // each checksum removed.
        const QStringList clear =
            server ? QStringList{"TRUNCATE FileChecksums, SharedChecksums, SharedChecksumsChanges"}
                   : QStringList{"DELETE FROM SharedChecksums", "DELETE FROM FileChecksums"};
        for (const QString& sql : clear)
            db.execute_Sql(sql, "bench.noChecksums", true, 3000);
        settle(db);
        std::printf("%-10s checksums of the last run removed in %.0f s\n", engine,
                    t.nsecsElapsed() / 1e9);
    }
    qint64 rowsRead = 0;
    g_baseline = timed([&] {
        rowsRead = 0;
        db.readRows("SELECT FileName, FileSize, FileDateModified FROM Files", "bench.baseline",
                    [&](const RowValues& row) { rowsRead += row.integer(1) > 0; });
    });
    std::printf("%-10s baseline %7.3f s wall, %.3f s CPU, server %.3f s CPU (every row of Files "
                "read once: %lld rows)\n",
                engine, g_baseline, g_lastCpu, g_lastServerCpu, qlonglong(rowsRead));
    DuplicateStore store(db);
    DuplicateFilter names, content;
    names.ByContent = false;
    content.ByName = false;
    qsizetype groups = 0;
    if (!keptChecksums) {
        // Before any checksum: every copy is found by name, size and date.
        const double s = timed([&] { groups = store.duplicates(names)->size(); });
        report(engine, "names", s, g_baseline, 2, QStringLiteral("%1 groups").arg(groups));
        t.restart();
        addChecksums(db);
        std::printf("%-10s checksums of every file written in %.0f s\n", engine,
                    t.nsecsElapsed() / 1e9);
    }
    const double s = timed([&] { groups = store.duplicates(content)->size(); });
    report(engine, "content", s, g_baseline, 1, QStringLiteral("%1 groups").arg(groups));
}

void measureQueries(const char* engine, Database& db) {
    // The kept catalogue gains the upgrades made since it was written.
    if (!SchemaUpgrade(db).run().ok()) {
        std::printf("%s: the schema cannot be brought up to date\n", engine);
        return;
    }
    const bool server = db.get_DBPredefinito() == SqlSyntax::SqlServer;
    g_server = server ? &db : nullptr;
    const qint32 large = Main(db).get_Media(QString(), QStringLiteral("m0"), 0, false).id;
    // QUORVANE_BENCH_UNIQUE_ONLY=1: "unique" alone, on the checksums the
    // last run left; QUORVANE_BENCH_CONTENT_ONLY=1: the groups by content
    // and "unique" on them.
    if (!qEnvironmentVariableIsSet("QUORVANE_BENCH_UNIQUE_ONLY"))
        measureGroups(engine, db, qEnvironmentVariableIsSet("QUORVANE_BENCH_CONTENT_ONLY"));
    DuplicateStore store(db);
    UniqueFiles u;
    // QUORVANE_BENCH_UNIQUE_ONCE=1: one "unique", untimed, for a count of
    // instructions per thread (valgrind --tool=callgrind --separate-threads=yes).
    if (qEnvironmentVariableIsSet("QUORVANE_BENCH_UNIQUE_ONCE")) {
        u = store.unique(large).value_or(UniqueFiles());
        std::printf("%-10s unique once: %lld of %lld files unique\n", engine,
                    qlonglong(u.Unique.size()), qlonglong(u.FilesConsidered));
        return;
    }
    const double s = timed([&] { u = *store.unique(large); });
    report(engine, "unique", s, g_baseline, 1,
           QStringLiteral("%1 of %2 files unique").arg(u.Unique.size()).arg(u.FilesConsidered));
    // Each method on its own, for the ratio between them; then both on a
    // medium of a hundredth of the files, where the store picks the query.
    const qint32 small = Main(db).get_Media(QString(), QStringLiteral("m1"), 0, false).id;
    for (const auto& [medium, method, name] :
         {std::tuple{large, UniqueMethod::Query, "u.query"},
          std::tuple{large, UniqueMethod::Passes, "u.passes"},
          std::tuple{small, UniqueMethod::Query, "s.query"},
          std::tuple{small, UniqueMethod::Passes, "s.passes"}}) {
        UniqueFiles v;
        const double m = timed([&] { v = *store.unique(medium, method); });
        const bool same = medium == small || v.Unique.size() == u.Unique.size();
        report(engine, name, m, g_baseline, 1,
               QStringLiteral("%1 of %2 files unique%3")
                   .arg(v.Unique.size())
                   .arg(v.FilesConsidered)
                   .arg(same ? "" : " (NOT the same count)"));
    }
}

void measureReadRate(const QString& folder) {
    const QString path = folder + QStringLiteral("/checksum-bench.bin");
    const qint64 size = qint64(1) << 30;
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            std::printf("cannot write %s\n", qPrintable(path));
            return;
        }
        QByteArray block(8 << 20, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 31 % 253);
        for (qint64 done = 0; done < size; done += block.size())
            f.write(block);
    }
    ContentChecksum reader;
    reader.ofFile(path); // into the page cache
    const double cpuBefore = threadCpuSeconds();
    const double hashed = timed([&] { reader.ofFile(path); });
    const double hashedCpu = (threadCpuSeconds() - cpuBefore) / 3;
    std::vector<char> buffer(size_t(ContentChecksum::kBlockSize));
    const double plain = timed([&] {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        while (::read(fd, buffer.data(), buffer.size()) > 0) {
        }
        ::close(fd);
    });
    const double gbps = size / hashed / 1e9, cpuGbps = size / hashedCpu / 1e9;
    std::printf("checksum   cached   %7.2f GB/s wall, %.2f GB per CPU second  x%5.2f of a plain "
                "read (%.2f GB/s wall)  target >= 1 GB/s: %s (wall), %s (CPU)\n",
                gbps, cpuGbps, plain / hashed, size / plain / 1e9, gbps >= 1 ? "met" : "NOT met",
                cpuGbps >= 1 ? "met" : "NOT met");
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
    QElapsedTimer t;
    t.start();
    reader.ofFile(path);
    std::printf("checksum   disk     %7.2f GB/s  (the file's pages dropped first)\n",
                size / (t.nsecsElapsed() / 1e9) / 1e9);
    // Every clean page of the machine dropped (root only): the disk itself,
    // as far as the host of a virtual machine does not cache it.
    ::sync();
    QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
    if (drop.open(QIODevice::WriteOnly) && drop.write("3\n") == 2 && drop.flush()) {
        drop.close();
        t.restart();
        reader.ofFile(path);
        std::printf("checksum   cold     %7.2f GB/s  (every cache dropped first)\n",
                    size / (t.nsecsElapsed() / 1e9) / 1e9);
    } else {
        std::printf("checksum   cold     not measured: /proc/sys/vm/drop_caches needs root\n");
    }
    QFile::remove(path);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 files = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 1000000;
    QTemporaryDir dir;
    const QString readFolder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.path();
    if (!qEnvironmentVariableIsSet("QUORVANE_BENCH_NO_READ_RATE"))
        measureReadRate(readFolder);
    const auto make = [&](Database& db) { return makeCatalogue(db, files); };
    if (!qEnvironmentVariableIsSet("QUORVANE_BENCH_ONLY_POSTGRESQL")) {
        const QString path =
            QuorvaneBench::keptSqliteCatalogue(QStringLiteral("duplicates-%1").arg(files), make);
        if (path.isEmpty())
            return 1;
        std::printf("SQLite     catalogue %s\n", qPrintable(path));
        Database db;
        db.set_DBPredefinito(SqlSyntax::Access2000);
        db.set_HostPath(path);
        measureQueries("SQLite", db);
    }
    const std::optional<QuorvaneBench::PgServer> server = QuorvaneBench::testPgServer();
    if (!server) {
        std::printf("PostgreSQL: no server named in QUORVANE_TEST_PGHOST/PGPORT, skipped\n");
        return 0;
    }
    const QString name =
        QuorvaneBench::keptPgCatalogue(*server, QStringLiteral("duplicates_%1").arg(files), make);
    if (name.isEmpty())
        return 1;
    std::printf("PostgreSQL catalogue %s\n", qPrintable(name));
    Database db;
    QuorvaneBench::usePgDatabase(db, *server, name);
    measureQueries("PostgreSQL", db);
    return 0;
}
