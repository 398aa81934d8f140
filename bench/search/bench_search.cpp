// Name searches over synthetic catalogues (fixed seed; made once and kept,
// see bench/support/NamesCatalogue.h): median time of rare and common
// substrings with the name index and by plain scan, on SQLite and, when
// QUORVANE_TEST_PGHOST/PGPORT name a server, on PostgreSQL; the cost of
// keeping the index (bulk refresh after the batch against a per-row
// trigger), and plocate over the same names for comparison. With several
// counts the indexed searches are printed side by side at the end.
//
//     bench_search [file counts...]      (default 100000)

#include "NamesCatalogue.h"
#include "SyntheticNames.h"

#include "catalogue/Main.h"
#include "engine/BatchScope.h"
#include "engine/Database.h"
#include "engine/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

using namespace QuorvaneSDK;

namespace {

using Names = QuorvaneBench::SyntheticNames;

double seconds(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Appends `count` files in one batch; returns files/s. `names` gets the paths.
double append(Main& main, qint32 media, int count, Names& gen, QStringList* paths) {
    QElapsedTimer timer;
    timer.start();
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
        if (paths)
            paths->append(f.FolderName + f.Name);
    }
    batch.commit();
    return count / seconds(timer);
}

std::unique_ptr<Database> openCatalogue(const QString& path) {
    if (!Database::createCatalogueFile(path))
        return nullptr;
    auto db = std::make_unique<Database>();
    db->set_DBPredefinito(SqlSyntax::Access2000);
    db->set_HostPath(path);
    if (!SchemaUpgrade(*db).run().ok())
        return nullptr;
    return db;
}

qint32 addMedia(Main& main) {
    Media m;
    m.Label = QStringLiteral("bench");
    m.SerialNumber = QStringLiteral("BENCH");
    m.EAN13 = main.get_EAN13(Item::Media);
    main.set_Media(m);
    return main.get_Media(m.SerialNumber, QString(), 0, false).id;
}

struct Timed {
    double ms = 0;
    qsizetype rows = 0;
};

Timed timeSearch(Main& main, const QString& pattern, bool index, int runs) {
    main.setSearchIndexEnabled(index);
    std::vector<double> times;
    qsizetype rows = 0;
    for (int i = 0; i < runs; ++i) {
        SearchCriteria c;
        c.FileName = pattern;
        c.Date.IgnoreThis = true;
        c.Size.IgnoreThis = true;
        c.MaxRows = 1000;
        QElapsedTimer t;
        t.start();
        rows = main.search(c).size();
        times.push_back(seconds(t) * 1000);
    }
    return {median(times), rows};
}

Timed timePlocate(const QString& db, const QString& pattern, int runs) {
    std::vector<double> times;
    qsizetype rows = 0;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral("plocate"), {QStringLiteral("-d"), db, QStringLiteral("-i"),
                                            QStringLiteral("-l"), QStringLiteral("1000"), pattern});
        p.waitForFinished(-1);
        times.push_back(seconds(t) * 1000);
        rows = p.readAllStandardOutput().count('\n');
    }
    return {median(times), rows};
}

// Rows per second of a batch with a per-row trigger into the index, against
// the same batch without it followed by one refresh.
void measureUpkeep(const QString& folder, int count) {
    for (int mode = 0; mode < 2; ++mode) {
        const std::unique_ptr<Database> db =
            openCatalogue(folder + QStringLiteral("/upkeep%1.sqlite").arg(mode));
        Main main;
        const qint32 media = addMedia(main);
        if (mode == 1)
            db->execute_Sql(QStringLiteral("CREATE TRIGGER bench_index AFTER INSERT ON Files BEGIN "
                                           "INSERT INTO FilesNameIndex (rowid, FileName) VALUES "
                                           "(new.IDFile, new.FileName || char(1, 1)); END"),
                            QStringLiteral("bench"));
        Names gen;
        QElapsedTimer total;
        total.start();
        const double rate = append(main, media, count, gen, nullptr);
        QElapsedTimer refresh;
        refresh.start();
        if (mode == 0)
            main.refresh_SearchIndex();
        std::printf("  %-22s %7d files: append %8.0f files/s, index step %7.1f ms, total %7.0f ms"
                    " (%.1f us/file)\n",
                    mode == 0 ? "refresh after batch" : "per-row trigger", count, rate,
                    seconds(refresh) * 1000, seconds(total) * 1000, seconds(total) * 1e6 / count);
    }
}

// The paths of the kept catalogue's names, for plocate: the same sequence
// again, written as it is made (ten million paths would not fit in a list).
bool writePaths(const QString& list, qint64 count) {
    QFile f(list);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    Names gen;
    for (qint64 i = 0; i < count; ++i) {
        const QString folder = gen.folder();
        f.write((folder + gen.name()).toUtf8() + '\n');
    }
    return true;
}

// Rare: a number part and a long syllable run; common: short or frequent parts.
const struct {
    const char* pattern;
    const char* kind;
} kPatterns[] = {{"_4242", "rare"}, {"kalomine", "rare"}, {"zexoqu-", "rare"}, {"wybeco_9", "rare"},
                 {"ka", "common"},  {"mine", "common"},   {".jpg", "common"},  {"lo-ru", "common"}};

// The indexed search's time of each pattern, per engine and catalogue size.
using Figures = std::map<QString, std::map<qint64, std::vector<double>>>;

void measure(Database& db, const char* engine, qint64 count, const QString& locateDb,
             Figures& figures) {
    Main main(db);
    std::printf("\n%s, %lld files (kept catalogue)\n", engine, static_cast<long long>(count));
    std::printf("  %-16s %-7s %9s %9s %9s %7s\n", "pattern", "kind", "index ms", "scan ms",
                "plocate", "rows");
    std::vector<double> rareIndexed;
    for (const auto& p : kPatterns) {
        const QString pattern = QString::fromLatin1(p.pattern);
        const Timed indexed = timeSearch(main, pattern, true, 7);
        const Timed scan = timeSearch(main, pattern, false, 3);
        const Timed loc = locateDb.isEmpty() ? Timed{} : timePlocate(locateDb, pattern, 5);
        if (indexed.rows != scan.rows)
            std::printf("  MISMATCH: %s gives %lld rows with the index, %lld without\n", p.pattern,
                        static_cast<long long>(indexed.rows), static_cast<long long>(scan.rows));
        if (QLatin1String(p.kind) == QLatin1String("rare"))
            rareIndexed.push_back(indexed.ms);
        figures[QLatin1String(engine)][count].push_back(indexed.ms);
        std::printf("  %-16s %-7s %9.1f %9.1f %9.1f %7lld\n", p.pattern, p.kind, indexed.ms,
                    scan.ms, loc.ms, static_cast<long long>(indexed.rows));
    }
    std::printf("  median of the rare patterns with the index: %.1f ms\n", median(rareIndexed));
}

void benchCatalogue(qint64 count, Figures& figures) {
    const QString path = QuorvaneBench::keptNamesSqlite(count);
    if (path.isEmpty()) {
        std::fprintf(stderr, "cannot make the catalogue\n");
        return;
    }
    const QString data = QuorvaneBench::benchDataFolder();
    const QString list = data + QStringLiteral("/names-%1.txt").arg(count);
    QString locateDb = data + QStringLiteral("/names-%1.plocate").arg(count);
    bool plocate = !QStandardPaths::findExecutable(QStringLiteral("plocate")).isEmpty();
    if (plocate && !QFile::exists(locateDb))
        plocate = writePaths(list, count) &&
                  QProcess::execute(QStringLiteral("plocate-build"),
                                    {QStringLiteral("-p"), list, locateDb}) == 0;
    QFile::remove(list);
    if (!plocate)
        locateDb.clear();
    {
        Database db;
        db.set_DBPredefinito(SqlSyntax::Access2000);
        db.set_HostPath(path);
        measure(db, "SQLite", count, locateDb, figures);
    }
    if (const std::optional<QuorvaneBench::PgServer> server = QuorvaneBench::testPgServer()) {
        const QString name = QuorvaneBench::keptNamesPg(*server, count);
        Database db;
        QuorvaneBench::usePgDatabase(db, *server, name);
        if (!name.isEmpty())
            measure(db, "PostgreSQL", count, QString(), figures);
    }
}

// The indexed search at each size side by side; the target: under 100 ms
// for a rare name (at most 1000 rows).
void summary(const Figures& figures) {
    for (const auto& [engine, runs] : figures) {
        if (runs.size() < 2)
            continue;
        std::printf("\n%s side by side, indexed search (ms)\n  %-10s %-7s", qPrintable(engine),
                    "pattern", "kind");
        for (const auto& run : runs)
            std::printf(" %11lld", static_cast<long long>(run.first));
        std::printf("  target\n");
        for (size_t i = 0; i < std::size(kPatterns); ++i) {
            const bool rare = QLatin1String(kPatterns[i].kind) == QLatin1String("rare");
            std::printf("  %-10s %-7s", kPatterns[i].pattern, kPatterns[i].kind);
            QStringList met;
            for (const auto& run : runs) {
                const double v = i < run.second.size() ? run.second[i] : -1;
                std::printf(" %11.1f", v);
                met << (v >= 0 && v < 100 ? QStringLiteral("met") : QStringLiteral("NOT"));
            }
            if (rare)
                std::printf("  < 100: %s", qPrintable(met.join(QLatin1String(" / "))));
            std::printf("\n");
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("QUORVANE_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    std::vector<qint64> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoll(argv[i]));
    if (counts.empty())
        counts.push_back(100000);
    std::printf("Name searches, at most 1000 rows per search; median of runs\n");
    std::printf("Keeping the index while appending:\n");
    measureUpkeep(home.path(), int(std::min<qint64>(counts.front(), 200000)));
    Figures figures;
    for (const qint64 count : counts)
        benchCatalogue(count, figures);
    summary(figures);
    return 0;
}
