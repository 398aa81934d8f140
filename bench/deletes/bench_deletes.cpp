// "Delete all" on a folder of N files (default 30,000; every tenth an
// archive with two entries), on each engine, in one run:
//   before: one committed delete per file on the calling thread, as the
//           window did it (the window stalls for the whole time);
//   after:  one job on the CatalogueWorker, in committed steps, while the
//           calling thread runs its event loop; its longest stall is the
//           longest gap between two ticks of a 1 ms timer.
// Prints the times and their ratio to the before figure.
//
//     build/bench/deletes/bench_deletes [files]

#include "BenchCatalogues.h"

#include "CatalogueDeletes.h"
#include "CatalogueWorker.h"
#include "engine/BatchScope.h"
#include "engine/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace QuorvaneSDK;
using namespace QuorvaneApp;

namespace {

QList<qint32> addFolder(Main& main, Database& db, qint32 medium, const QString& folder, int files) {
    QList<qint32> keys;
    BatchScope batch(db);
    for (int i = 0; i < files; ++i) {
        FileQuorvane f;
        f.Media.id = medium;
        f.FolderName = folder;
        f.Name = QStringLiteral("file%1.zip").arg(i);
        f.Size = 1000 + i;
        main.set_Files(f);
        keys << main.get_LastIDFile();
        if (i % 10 == 0) {
            for (const char* entry : {"a.txt", "b.txt"}) {
                FileQuorvaneCompressed c;
                c.IDParentFile = keys.last();
                c.Name = QString::fromLatin1(entry);
                main.set_FilesCompressed(c);
            }
        }
    }
    batch.commit();
    return keys;
}

struct JobFigures {
    qint64 totalMs = 0;
    qint64 longestStallMs = 0;
    bool complete = false;
};

JobFigures deleteOnWorker(Database& db, const QList<qint32>& keys) {
    CatalogueWorker worker(QuorvaneSDK::ConnectionParameters::of(db));
    JobFigures figures;
    QEventLoop loop;
    QElapsedTimer total, sinceTick;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        figures.longestStallMs = std::max(figures.longestStallMs, sinceTick.restart());
    });
    total.start();
    sinceTick.start();
    tick.start();
    worker.post(
        QString(), [keys](JobContext& job) { return deleteFiles(job, keys); }, nullptr,
        [&](const JobResult<DeleteOutcome>& r) {
            figures.complete = !r.failed() && r.value.complete();
            loop.quit();
        });
    loop.exec();
    figures.totalMs = total.elapsed();
    figures.longestStallMs = std::max(figures.longestStallMs, sinceTick.elapsed());
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("QUORVANE_HOME", home.path().toUtf8());
    const int files = argc > 1 ? std::max(1, atoi(argv[1])) : 30000;
    std::printf("Delete all of a folder of %d files (every tenth with two archive entries)\n\n",
                files);
    std::printf("%-11s %-34s %10s %16s %8s\n", "engine", "way", "total ms", "longest stall ms",
                "ratio");
    return QuorvaneBench::forEachEngine(home.path(), [files](const char* engine, Database& db) {
        if (!SchemaUpgrade(db).run().ok()) {
            std::printf("%-11s the catalogue could not be set up\n", engine);
            return;
        }
        Main main(db);
        const qint32 medium = QuorvaneBench::addBenchMedium(main);
        const QList<qint32> before = addFolder(main, db, medium, QStringLiteral("/before/"), files);
        const QList<qint32> after = addFolder(main, db, medium, QStringLiteral("/after/"), files);

        QElapsedTimer timer;
        timer.start();
        for (qint32 key : before)
            main.delete_Files(key);
        const qint64 oldMs = std::max<qint64>(1, timer.elapsed());
        std::printf("%-11s %-34s %10lld %16lld %8s\n", engine,
                    "before: a DELETE per file, UI thread", static_cast<long long>(oldMs),
                    static_cast<long long>(oldMs), "1.00");

        const JobFigures job = deleteOnWorker(db, after);
        std::printf("%-11s %-34s %10lld %16lld %8.3f%s\n", engine, "after: one job on the worker",
                    static_cast<long long>(job.totalMs), static_cast<long long>(job.longestStallMs),
                    double(job.totalMs) / double(oldMs), job.complete ? "" : "  (INCOMPLETE)");
        std::fflush(stdout);
    });
}
