// The statistics over the catalogue the main window is measured on (a
// medium of 200,000 files in 10,000 folders among 1,000,000 files), SQLite,
// on the offscreen platform:
//
//   - the space map of that medium: rows read into the tree and laid out
//     (target 300 ms), and repainted after a resize and after a zoom
//     (target 30 ms); the baseline is the same rows read by the medium's
//     listing (get_MediaFileLines);
//   - the catalogue's statistics (kinds, totals, growth, largest; target
//     1 s), against a plain count and sum over every file row; also as
//     processor time, which a machine busy with other work does not
//     stretch, and the one pass they are read in against one query each.
//
//     bench_statistics [files]
//
// The catalogue is made once and kept (build/bench-data, or
// $QUORVANE_BENCH_DATA), under the main window benchmark's name.

#include "BigCatalogue.h"

#include "SpaceMapLayout.h"
#include "StatisticsData.h"
#include "catalogue/Main.h"
#include "catalogue/StatisticsStore.h"
#include "engine/RowValues.h"
#include "statistics/SpaceMap.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <cstdio>
#include <ctime>

using namespace QuorvaneSDK;
using namespace QuorvaneApp;
using namespace QuorvaneBench;

namespace {

// The best of three runs, in milliseconds.
template <typename F>
double best(F&& step) {
    double out = 1e18;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        out = std::min(out, t.nsecsElapsed() / 1e6);
    }
    return out;
}

// The same with the process's processor time: what the machine's other
// work does not stretch (a loaded machine's wall clock counts the waits).
template <typename F>
double bestProcessorTime(F&& step) {
    double out = 1e18;
    for (int i = 0; i < 3; ++i) {
        timespec from{}, to{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &from);
        step();
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &to);
        out = std::min(out, (to.tv_sec - from.tv_sec) * 1e3 + (to.tv_nsec - from.tv_nsec) / 1e6);
    }
    return out;
}

void row(const char* what, double ms, double baseline, double target) {
    std::printf("%-46s %9.1f ms  %5.2fx baseline  target %6.0f ms  %s\n", what, ms,
                baseline > 0 ? ms / baseline : 0.0, target, ms <= target ? "met" : "NOT met");
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CatalogueShape shape;
    if (argc > 1)
        shape.files = QByteArray(argv[1]).toLongLong();
    const QString path = keptSqliteCatalogue(shape);
    if (path.isEmpty()) {
        std::fprintf(stderr, "the catalogue could not be made\n");
        return 1;
    }
    Database db;
    db.set_DBPredefinito(SqlSyntax::Access2000);
    db.set_HostPath(path);
    Main main(db);
    const qint32 big = main.get_Media(QString(), kBigMedium, 0, false).id;
    StatisticsStore store(db);
    std::printf("SQLite, %lld files; medium \"%s\" (%lld files in %d folders)\n",
                static_cast<long long>(shape.files), qPrintable(kBigMedium),
                static_cast<long long>(shape.bigMediumFiles), shape.bigMediumFolders);

    const double listing = best([&] { main.get_MediaFileLines(big); });
    row("baseline: the medium's listing read", listing, listing, 1e9);
    SpaceTree tree;
    const double read = best([&] { tree = store.spaceTree(big); });
    const QRectF area(0, 0, 1200, 800);
    QList<SpaceTile> tiles;
    const double laid = best([&] { tiles = layoutSpaceMap(tree, tree.root(), area); });
    row("space map: rows read into the tree", read, listing, 300);
    row("space map: laid out (1200 x 800)", laid, listing, 300);
    row("space map: read + laid out", read + laid, listing, 300);
    std::printf("  %lld tiles\n", static_cast<long long>(tiles.size()));

    QuorvaneGui::SpaceMap map;
    map.setTree(std::make_shared<SpaceTree>(tree), kBigMedium);
    QImage image(1200, 800, QImage::Format_RGB32);
    map.resize(1200, 800);
    map.render(&image);
    int flip = 0;
    const double resized = best([&] {
        map.resize(flip++ % 2 ? QSize(1200, 800) : QSize(1100, 760));
        map.render(&image);
    });
    const double repainted = best([&] { map.render(&image); });
    const qint32 folder = tree.node(tree.root()).Children.first();
    const double zoomed = best([&] {
        map.zoomTo(tree.root());
        map.zoomTo(folder);
        map.render(&image);
    });
    row("space map: repaint after a resize", resized, listing, 30);
    row("space map: repaint after a zoom", zoomed, listing, 30);
    row("space map: repaint alone", repainted, listing, 30);

    const double plain = best([&] {
        db.readRows(QStringLiteral("SELECT Count(*), Sum(FileSize) FROM Files"),
                    QStringLiteral("bench"), [](const RowValues&) {});
    });
    row("baseline: count and sum of every file row", plain, plain, 1e9);
    // The figures one query each (kinds, totals, largest folders), as the
    // catalogue's statistics were read before the one grouped pass.
    const double kinds = best([&] { store.kinds(); });
    const double totals = best([&] { store.mediaTotals(); });
    const double folders = best([&] { store.largestFolders(0, kLargestListed); });
    const double onePass = best([&] { store.catalogueFigures(kLargestListed); });
    row("  kinds, one query", kinds, plain, 1e9);
    row("  totals by medium, one query", totals, plain, 1e9);
    row("  largest folders, one query", folders, plain, 1e9);
    row("  the three in one grouped pass", onePass, plain, 1e9);
    std::printf("  one grouped pass against the three queries: %.2fx\n",
                onePass / (kinds + totals + folders));
    CatalogueStatisticsData all;
    const double stats = best([&] { all = loadCatalogueStatistics(main); });
    row("catalogue statistics", stats, plain, 1000);
    const double plainCpu = bestProcessorTime([&] {
        db.readRows(QStringLiteral("SELECT Count(*), Sum(FileSize) FROM Files"),
                    QStringLiteral("bench"), [](const RowValues&) {});
    });
    const double statsCpu = bestProcessorTime([&] { all = loadCatalogueStatistics(main); });
    row("baseline, processor time: count and sum", plainCpu, plainCpu, 1e9);
    row("catalogue statistics, processor time", statsCpu, plainCpu, 1000);
    std::printf("  %lld media, %lld growth points\n", static_cast<long long>(all.Media.size()),
                static_cast<long long>(all.Growth.size()));
    return 0;
}
