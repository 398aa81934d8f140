/*
 * Provides the catalogues that benchmarks run against: a fresh SQLite file, scratch PostgreSQL
 * databases made and dropped through the server's maintenance database, and large catalogues made
 * once and kept between runs. A kept catalogue is built under a temporary name (a ".part" file or
 * a "_part" database) and is renamed to its final name only after its maker succeeds, so an
 * interrupted build is never taken for a whole one on the next run. Each server-side statement
 * goes through admin, which opens a short-lived named connection. Peak resident memory is read
 * from, and reset through, /proc.
 */
#include "BenchCatalogues.h"

#include "engine/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <cstdio>
#include <sys/resource.h>

using namespace QuorvaneSDK;

namespace QuorvaneBench {
namespace {

// Runs sql on the server's maintenance database; with rows, whether it gave one.
bool admin(const PgServer& s, const QString& sql, bool rows = false) {
    // With rows true, success also needs at least one result row, so an existence query that
    // matches nothing counts as false.
    bool ok = false;
    {
        // The handle lives in its own block so it is destroyed before removeDatabase, because Qt
        // wants no copy of a connection alive when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "bench-admin");
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setPassword(s.password);
        db.setDatabaseName("postgres");
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(sql) && (!rows || q.next());
            db.close();
        }
    }
    // Removing the named connection lets the next call add "bench-admin" again.
    QSqlDatabase::removeDatabase("bench-admin");
    return ok;
}

} // namespace

std::optional<PgServer> testPgServer() {
    PgServer s;
    s.host = qEnvironmentVariable("QUORVANE_TEST_PGHOST");
    s.port = qEnvironmentVariable("QUORVANE_TEST_PGPORT").toInt();
    s.user = qEnvironmentVariable("QUORVANE_TEST_PGUSER", "postgres");
    s.password = qEnvironmentVariable("QUORVANE_TEST_PGPASSWORD");
    // toInt gives 0 for an unset or non-numeric port, so either a missing host or a missing port
    // means no server.
    if (s.host.isEmpty() || s.port == 0)
        return std::nullopt;
    return s;
}

QString createScratchDatabase(const PgServer& server) {
    // Id128 gives bare hex digits with no braces or dashes, so the name is a plain identifier that
    // needs no quoting.
    const QString name = "qv_bench_" + QUuid::createUuid().toString(QUuid::Id128).left(10);
    return admin(server, "CREATE DATABASE " + name) ? name : QString();
}

void dropScratchDatabase(const PgServer& server, const QString& name) {
    // WITH (FORCE) ends any sessions still connected to the database, so the drop is not refused.
    admin(server, "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
}

int forEachEngine(const QString& folder,
                  const std::function<void(const char* engine, Database& db)>& body) {
    // QUORVANE_BENCH_ONLY_POSTGRESQL=1 measures the server alone.
    if (!qEnvironmentVariableIsSet("QUORVANE_BENCH_ONLY_POSTGRESQL")) {
        const QString path = folder + "/bench.sqlite";
        Database::createCatalogueFile(path);
        Database db;
        db.set_DBPredefinito(SqlSyntax::Access2000);
        db.set_HostPath(path);
        body("SQLite", db);
    }
    const std::optional<PgServer> s = testPgServer();
    // Having no server is not a failure; only a scratch database that cannot be created returns 1.
    if (!s) {
        std::printf("PostgreSQL: no server named in QUORVANE_TEST_PGHOST/PGPORT, skipped\n");
        return 0;
    }
    const QString name = createScratchDatabase(*s);
    if (name.isEmpty()) {
        std::printf("PostgreSQL: cannot create a scratch database\n");
        return 1;
    }
    {
        Database db;
        db.set_DBPredefinito(SqlSyntax::SqlServer);
        db.set_HostPath(s->host + ":" + QString::number(s->port));
        db.set_DBName(name);
        db.set_DBUserName(s->user);
        db.set_DBPassword(s->password);
        body("PostgreSQL", db);
    }
    // QUORVANE_BENCH_KEEP=1 keeps the scratch database for EXPLAIN in psql.
    if (qEnvironmentVariableIsSet("QUORVANE_BENCH_KEEP"))
        std::printf("PostgreSQL: scratch database %s kept\n", qPrintable(name));
    else
        dropScratchDatabase(*s, name);
    return 0;
}

bool openSqliteCatalogue(Database& db, const QString& folder) {
    const QString path = folder + QStringLiteral("/bench.sqlite");
    if (!Database::createCatalogueFile(path))
        return false;
    db.set_DBPredefinito(SqlSyntax::Access2000);
    db.set_HostPath(path);
    // True only when the schema upgrade also succeeds, so db is left with the whole schema.
    return SchemaUpgrade(db).run().ok();
}

qint32 addBenchMedium(Main& main) {
    Media m;
    m.Label = QStringLiteral("bench");
    m.SerialNumber = QStringLiteral("BENCH");
    m.EAN13 = main.get_EAN13(Item::Media);
    main.set_Media(m);
    // The medium is read back by its serial to get the key that storing it assigned.
    return main.get_Media(m.SerialNumber, QString(), 0, false).id;
}

QString benchDataFolder() {
    QString folder = qEnvironmentVariable("QUORVANE_BENCH_DATA");
    if (folder.isEmpty())
        // The programs live in build/bench/<name>/.
        folder = QDir(QCoreApplication::applicationDirPath())
                     .absoluteFilePath(QStringLiteral("../../bench-data"));
    QDir().mkpath(folder);
    // The path is made absolute so the "../../" above is resolved before callers use it.
    return QDir(folder).absolutePath();
}

QString keptSqliteCatalogue(const QString& name, const CatalogueMaker& make) {
    const QString path = QDir(benchDataFolder()).absoluteFilePath(name + QStringLiteral(".sqlite"));
    // An existing file is taken as whole, because only a successful make renames the ".part" file
    // into place.
    if (QFileInfo::exists(path))
        return path;
    const QString part = path + QStringLiteral(".part");
    // A ".part" file left by an interrupted run is removed first.
    QFile::remove(part);
    std::fprintf(stderr, "SQLite: making %s\n", qPrintable(path));
    QElapsedTimer t;
    t.start();
    bool ok = Database::createCatalogueFile(part);
    {
        Database db;
        db.set_DBPredefinito(SqlSyntax::Access2000);
        db.set_HostPath(part);
        ok = ok && make(db);
        // The connection is closed before the rename, so the file is not held open while it moves.
        db.closeConnection();
    }
    std::fprintf(stderr, "SQLite: %s %s in %.0f s\n", qPrintable(name), ok ? "made" : "FAILED",
                 t.elapsed() / 1000.0);
    // On failure the ".part" file stays behind, and the next run removes it.
    return ok && QFile::rename(part, path) ? path : QString();
}

void usePgDatabase(Database& db, const PgServer& s, const QString& name) {
    db.set_DBPredefinito(SqlSyntax::SqlServer);
    db.set_HostPath(s.host + ":" + QString::number(s.port));
    db.set_DBName(name);
    db.set_DBUserName(s.user);
    db.set_DBPassword(s.password);
}

QString keptPgCatalogue(const PgServer& s, const QString& name, const CatalogueMaker& make) {
    // PostgreSQL folds unquoted identifiers to lower case, so the lowered name is the one that
    // matches datname and the later CREATE and RENAME.
    const QString kept = name.toLower();
    if (admin(s, "SELECT 1 FROM pg_database WHERE datname = '" + kept + "'", true))
        return kept;
    const QString part = kept + "_part";
    // A "_part" database left by an interrupted build is dropped before it is made again.
    admin(s, "DROP DATABASE IF EXISTS " + part + " WITH (FORCE)");
    if (!admin(s, "CREATE DATABASE " + part))
        return QString();
    std::fprintf(stderr, "PostgreSQL: making %s\n", qPrintable(kept));
    QElapsedTimer t;
    t.start();
    bool ok = false;
    {
        Database db;
        usePgDatabase(db, s, part);
        ok = make(db);
        // What the server's own upkeep does soon after a scan.
        db.execute_Sql(QStringLiteral("VACUUM ANALYZE"), QStringLiteral("bench.analyze"));
        db.closeConnection();
    }
    std::fprintf(stderr, "PostgreSQL: %s %s in %.0f s\n", qPrintable(kept), ok ? "made" : "FAILED",
                 t.elapsed() / 1000.0);
    // The rename happens only after make succeeded, so a failed build keeps its "_part" name.
    return ok && admin(s, "ALTER DATABASE " + part + " RENAME TO " + kept) ? kept : QString();
}

double peakMegabytes() {
    // VmHWM rather than getrusage: only the former starts again when asked.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    // If /proc cannot be read, getrusage's ru_maxrss is used, which Linux reports in kilobytes.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void resetPeakMemory() {
    // "5" sets the peak to the current size (Linux).
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // When the file cannot be opened nothing happens, and the peak stays the process-wide one.
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

} // namespace QuorvaneBench
