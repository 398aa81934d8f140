// Compaction of a synthetic SQLite catalogue: one medium with N files
// (fixed names, 200 x 50 folders) and their name index, a tenth of the
// files deleted so that compaction has pages to give back; prints the
// file sizes and the time CompactRepairDatabase takes.
//
//     bench_compact [files] [folder]      (default 1000000, a temporary folder)

#include "engine/Database.h"
#include "engine/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace QuorvaneSDK;

namespace {

bool run(Database& db, const QString& sql) {
    if (!db.execute_Sql(sql, QStringLiteral("bench_compact"), true, 0).isError())
        return true;
    std::fprintf(stderr, "failed: %s\n", qPrintable(sql.left(200)));
    return false;
}

// The rows come from one recursive query: generating them is not what is
// measured, and this is much quicker than a million single inserts.
bool fill(Database& db, qint64 files) {
    return run(db, QStringLiteral("INSERT INTO Media (MediaName, MediaSerialNumber, MediaType) "
                                  "VALUES ('bench', 'BENCH', 0)")) &&
           run(db, QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "%1) INSERT INTO Files (IDMedia, FolderName, FileName, FileExtension, "
                       "FileSize, FileDateCreated, FileDateAccessed, FileDateModified, "
                       "FileProperties, FileDescription, Flag) SELECT 1, '/d' || (i % 200) || "
                       "'/s' || (i % 50) || '/', 'file-' || lower(hex(randomblob(3))) || '_' || "
                       "i || '.jpg', 'jpg', 1000 + i, '2020-01-02 03:04:05', '2020-01-02 "
                       "03:04:05', '2020-01-02 03:04:05', 'A', 'Document', 0 FROM n")
                       .arg(files)) &&
           run(db, QStringLiteral("INSERT INTO FilesNameIndex (rowid, FileName) SELECT IDFile, "
                                  "FileName || char(1, 1) FROM Files")) &&
           run(db, QStringLiteral("UPDATE SearchIndexState SET LastID = (SELECT max(IDFile) FROM "
                                  "Files) WHERE TableName = 'Files'")) &&
           run(db, QStringLiteral("DELETE FROM Files WHERE IDFile % 10 = 0"));
}

double megabytes(const QString& path) {
    return QFileInfo(path).size() / 1048576.0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 files = argc > 1 ? std::atoll(argv[1]) : 1000000;
    QTemporaryDir temp;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path();
    qputenv("QUORVANE_HOME", folder.toLocal8Bit());
    const QString path = folder + QStringLiteral("/Dati.sqlite");
    if (!Database::createCatalogueFile(path)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(path));
        return 1;
    }
    Database db;
    db.set_DBPredefinito(SqlSyntax::Access2000);
    db.set_HostPath(path);
    if (!SchemaUpgrade(db).run().ok())
        return 1;
    QElapsedTimer timer;
    timer.start();
    if (!fill(db, files))
        return 1;
    std::printf("%lld files written in %.1f s; catalogue %.1f MB\n", files,
                timer.nsecsElapsed() / 1e9, megabytes(path));
    timer.restart();
    const bool ok = db.CompactRepairDatabase();
    const double taken = timer.nsecsElapsed() / 1e9;
    std::printf("compaction %s in %.2f s; catalogue %.1f MB, backup %.1f MB\n",
                ok ? "done" : "FAILED", taken, megabytes(path), megabytes(path + ".bak"));
    return ok ? 0 : 1;
}
