// The statistics window driven on the offscreen platform: the space map
// zooms by click and breadcrumb and asks for a folder on double click, the
// tables and charts show the figures the catalogue gives (both engines),
// read on the catalogue worker while the window says it is reading.

#include "CatalogueFixture.h"

#include "CatalogueWorker.h"
#include "catalogue/FolderRow.h"
#include "catalogue/StatisticsStore.h"
#include "engine/UseWatch.h"
#include "statistics/FiguresModel.h"
#include "statistics/GrowthChart.h"
#include "statistics/KindsChart.h"
#include "statistics/SpaceMap.h"
#include "statistics/StatisticsWindow.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <atomic>

using namespace QuorvaneSDK;
using namespace QuorvaneApp;
using namespace QuorvaneGui;
using namespace QuorvaneTest;

namespace {

// /: big.iso 600 kB, /a/ (x.jpg 200 kB, /a/b/ y.mp3 100 kB).
std::shared_ptr<SpaceTree> sampleTree() {
    // Only the root folder is added by name: "/a/" and "/a/b/" are named only by addFile. The tree
    // totals 900000 bytes.
    auto t = std::make_shared<SpaceTree>();
    t->addFolder("/");
    t->addFile("/", "big.iso", FileKind::Archives, 600000, 1);
    t->addFile("/a/", "x.jpg", FileKind::Images, 200000, 2);
    t->addFile("/a/b/", "y.mp3", FileKind::Audio, 100000, 3);
    t->finish();
    return t;
}

// The centre of the tile of a node.
QPoint centreOf(const SpaceMap& map, qint32 node) {
    // Only tiles of what the map shows are searched. On a miss the failure is recorded without
    // stopping the test, and a null point is returned, so a later click lands at the map's corner.
    for (const SpaceTile& t : map.tiles())
        if (t.Node == node)
            return t.Rect.center().toPoint();
    ADD_FAILURE() << "no tile for node " << node;
    return {};
}

TEST(SpaceMapTest, ClickZoomsBreadcrumbReturnsDoubleClickAsksForTheFolder) {
    StatisticsWindow window;
    MediumStatisticsData data;
    data.Medium.id = 7;
    data.Medium.Label = QStringLiteral("Disc");
    // Dereferencing the shared pointer assigns a SpaceTree value into the data, not the pointer.
    data.Tree = *sampleTree();
    window.showMedium(data);
    window.resize(800, 600);
    window.show();
    SpaceMap* map = window.findChild<SpaceMap*>(QStringLiteral("SpaceMap"));
    auto* crumb = window.findChild<QLabel*>(QStringLiteral("label_Breadcrumb"));
    ASSERT_TRUE(map && crumb);
    // The tiles are read only after the window is exposed on the offscreen platform.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const SpaceTree& tree = *map->tree();
    const qint32 a = tree.folder("/a/");
    EXPECT_EQ(map->shownFolder(), tree.root());
    EXPECT_TRUE(crumb->text().contains("<b>Disc</b>")) << crumb->text().toStdString();

    // The tooltip of a file says its place, size and kind.
    const int isoTile = map->tileAt(centreOf(*map, tree.node(tree.root()).Children.first()));
    EXPECT_TRUE(map->tileText(isoTile).startsWith("/big.iso\n"));
    EXPECT_TRUE(map->tileText(isoTile).contains("Archives"));

    QTest::mouseClick(map, Qt::LeftButton, {}, centreOf(*map, a));
    EXPECT_EQ(map->shownFolder(), a);
    EXPECT_TRUE(crumb->text().contains("<b>a</b>")) << crumb->text().toStdString();
    // Once zoomed into /a/, no tile may stand for the root.
    for (const SpaceTile& t : map->tiles())
        EXPECT_NE(t.Node, tree.root());
    // The breadcrumb's link to the medium zooms out.
    emit crumb->linkActivated(QString::number(tree.root()));
    EXPECT_EQ(map->shownFolder(), tree.root());

    QSignalSpy chosen(&window, &StatisticsWindow::folderChosen);
    const QPoint atA = centreOf(*map, a);
    // The first click zooms into /a/ again. The double click at the same point must give exactly
    // one folderChosen, carrying medium id 7 and the folder path with its trailing slash.
    QTest::mouseClick(map, Qt::LeftButton, {}, atA);
    QTest::mouseDClick(map, Qt::LeftButton, {}, atA);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 7);
    EXPECT_EQ(chosen.at(0).at(1).toString(), QStringLiteral("/a/"));
}

TEST(SpaceMapTest, RepaintsFromTheKeptLayout) {
    SpaceTree big;
    // 50 top folders hold 20 sub-folders each, 20000 files in all, each with a distinct id from 1
    // to 20000. For f=3, i=2: path /d3/s3/, size 1000+(111+22)%5000 = 1133, id 63.
    for (int f = 0; f < 1000; ++f)
        for (int i = 0; i < 20; ++i)
            big.addFile(QString("/d%1/s%2/").arg(f % 50).arg(f), QString("f%1.jpg").arg(i),
                        FileKind::Images, 1000 + (f * 37 + i * 11) % 5000, f * 20 + i + 1);
    big.finish();
    SpaceMap map;
    map.resize(900, 700);
    // big is moved into the shared tree and not used afterwards.
    map.setTree(std::make_shared<SpaceTree>(std::move(big)), QStringLiteral("Big"));
    QImage image(map.size(), QImage::Format_RGB32);
    map.render(&image);
    EXPECT_GT(map.tiles().size(), 100);
    const QList<SpaceTile> first = map.tiles();
    // A second render at the same size must give the same number of tiles.
    map.render(&image); // no relayout: the same tiles
    EXPECT_EQ(map.tiles().size(), first.size());
    map.resize(600, 400);
    map.render(&image);
    // A new size must give a new layout, seen in the first tile's rectangle.
    EXPECT_NE(map.tiles().first().Rect, first.first().Rect);
}

TEST(StatisticsChartsTest, KindsAndGrowthShowTheirFigures) {
    KindsChart kinds;
    // The list holds one entry per kind, indexed by int(FileKind).
    QList<KindFigures> figures = emptyKindFigures();
    figures[int(FileKind::Audio)] = {FileKind::Audio, 1200, 5000000};
    kinds.setKinds(figures);
    EXPECT_TRUE(kinds.rowText(int(FileKind::Audio)).startsWith("1,200 files"))
        << kinds.rowText(1).toStdString();
    QImage image(400, 240, QImage::Format_RGB32);
    kinds.resize(400, 240);
    kinds.render(&image);
    // Rendering both by size and by files exercises both measures.
    kinds.setByFiles(true);
    kinds.render(&image);
    GrowthChart growth;
    growth.resize(400, 240);
    // The empty case is rendered before any points are set.
    growth.render(&image); // nothing dated
    growth.setPoints({{QDate(2020, 1, 1), 1, 10, 1000}, {QDate(2021, 1, 1), 2, 30, 5000}});
    growth.render(&image);
    EXPECT_EQ(growth.points().size(), 2);
}

TEST(StatisticsChartsTest, FiguresModelSortsByValue) {
    FiguresModel model(
        {{"Size", FiguresModel::Format::Size}, {"Name", FiguresModel::Format::Text}});
    // The tester checks the model's contract as rows change and aborts the test on the first
    // breach.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows({{qint64(900), "a"}, {qint64(5000000), "b"}, {qint64(20000), "c"}}, {1, 2, 3});
    ASSERT_EQ(model.rowCount(), 3);
    // Row 1 is the second row given, so setRows keeps the given order. The display text is the
    // locale's data-size text, while UserRole returns the raw number.
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QLocale().formattedDataSize(5000000));
    EXPECT_EQ(model.data(model.index(1, 0), Qt::UserRole).toLongLong(), 5000000);
    // Tags run parallel to the rows: row 2 carries tag 3.
    EXPECT_EQ(model.tag(2).toInt(), 3);
}

class StatisticsWindowTest : public CatalogueTest {
protected:
    // The watch on the test's own connection is cleared only when the test ran.
    void TearDown() override {
        if (!IsSkipped())
            setUseWatch(db(), {});
        // The worker and its connection go before the base fixture tears the catalogue down.
        worker.reset();
        CatalogueTest::TearDown();
    }
    CatalogueWorker& jobs() {
        // The worker is made on first use from db()'s connection parameters, so its statements run
        // on a second connection.
        if (!worker)
            worker = std::make_unique<CatalogueWorker>(QuorvaneSDK::ConnectionParameters::of(db()));
        return *worker;
    }
    // Waits until the window has shown what was read.
    static bool waitForFigures(StatisticsWindow* window) {
        QElapsedTimer timer;
        timer.start();
        // Events are processed in slices of at most 10 ms, for up to 30 s, so results posted back
        // to the window's thread can arrive.
        while (window->isReading() && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return !window->isReading();
    }
    // Holds the worker (so that what is posted next waits) until released.
    void holdWorker() {
        // The job spins until released, or until the job is asked to stop. Jobs posted after it
        // queue behind it.
        jobs().post(
            QString(),
            [this](JobContext& job) {
                while (!released && !job.stopRequested())
                    QThread::msleep(2);
            },
            nullptr, [](const JobResult<bool>&) {});
    }

    std::unique_ptr<CatalogueWorker> worker;
    // It is atomic because the test's thread writes it and the worker's thread reads it.
    std::atomic<bool> released{false};
};

TEST_P(StatisticsWindowTest, AMediumsWindowShowsTheCataloguesFigures) {
    const qint32 disc = addMedia(QStringLiteral("Disc"));
    addFile(disc, QStringLiteral("/"), folderRowName());
    addFile(disc, QStringLiteral("/m/"), folderRowName());
    // The root folder should total 7000 + 90000 = 97000 bytes; folder rows add nothing.
    addFile(disc, QStringLiteral("/m/"), QStringLiteral("song.mp3"), 7000);
    const qint32 big = addFile(disc, QStringLiteral("/"), QStringLiteral("big.iso"), 90000);
    QWidget owner;
    StatisticsWindow* window = StatisticsWindow::openForMedium(jobs(), disc, &owner);
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitForFigures(window));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Statistics of Disc"));
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("Tab_Statistics"));
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->count(), 3);
    EXPECT_EQ(window->spaceMap()->tree()->node(window->spaceMap()->tree()->root()).Bytes, 97000);
    auto* files = window->findChild<QTableView*>(QStringLiteral("table_LargestFiles"));
    ASSERT_TRUE(files);
    ASSERT_EQ(files->model()->rowCount(), 2);
    // Largest first: big.iso (90000) comes before song.mp3 (7000).
    EXPECT_EQ(files->model()->index(0, 1).data().toString(), QStringLiteral("/big.iso"));
    QSignalSpy chosen(window, &StatisticsWindow::fileChosen);
    emit files->doubleClicked(files->model()->index(0, 0));
    ASSERT_EQ(chosen.size(), 1);
    // The third signal argument is the file's id, as addFile returned it.
    EXPECT_EQ(chosen.at(0).at(2).toInt(), big);
    auto* kinds = window->findChild<KindsChart*>(QStringLiteral("KindsChart"));
    ASSERT_TRUE(kinds);
    // The chart must hold exactly what the store reads for the medium on the test's connection.
    EXPECT_EQ(kinds->kinds(), StatisticsStore(db()).kinds(disc));
    window->close();

    StatisticsWindow* all = StatisticsWindow::openForCatalogue(jobs(), &owner);
    ASSERT_TRUE(waitForFigures(all));
    auto* media = all->findChild<QTableView*>(QStringLiteral("table_MediaTotals"));
    ASSERT_TRUE(media);
    EXPECT_EQ(media->model()->rowCount(), 1);
    // The figures take their width and the group the rest: no name is cut
    // while the size column has room to spare.
    all->resize(900, 500);
    // Events are processed so the new size reaches the table's column layout before widths are
    // read.
    QCoreApplication::processEvents();
    EXPECT_GE(media->columnWidth(0),
              media->fontMetrics().horizontalAdvance(QStringLiteral("Disc")));
    // Column 4 must stay narrower than the name column 1.
    EXPECT_LT(media->columnWidth(4), media->columnWidth(1));
    EXPECT_EQ(all->findChild<QTabWidget*>(QStringLiteral("Tab_Statistics"))->count(), 4);
    ASSERT_TRUE(all->findChild<GrowthChart*>(QStringLiteral("GrowthChart")));
    // One medium gives one growth point.
    EXPECT_EQ(all->findChild<GrowthChart*>(QStringLiteral("GrowthChart"))->points().size(), 1);
    all->close();
}

TEST_P(StatisticsWindowTest, TheFiguresAreReadOnTheWorkerNeverOnTheWindowsThread) {
    const qint32 disc = addMedia(QStringLiteral("Disc"));
    addFile(disc, QStringLiteral("/"), folderRowName());
    addFile(disc, QStringLiteral("/"), QStringLiteral("a.jpg"), 5000);
    // Statements of either connection are counted by the thread that runs them.
    std::atomic<int> onWindowThread{0}, onWorker{0};
    QThread* const windowThread = QThread::currentThread();
    const auto count = [&] {
        // The counter chosen depends only on the thread that runs the statement.
        ++(QThread::currentThread() == windowThread ? onWindowThread : onWorker);
    };
    // The first job puts the watch on the worker's connection. The job copies count, but count
    // holds the counters by reference.
    jobs().post(
        QString(), [count](JobContext& job) { setUseWatch(job.database(), count); }, nullptr,
        [](const JobResult<bool>&) {});
    setUseWatch(db(), count);
    // Both windows' reads now queue behind the held job.
    holdWorker();
    QWidget owner;
    StatisticsWindow* medium = StatisticsWindow::openForMedium(jobs(), disc, &owner);
    StatisticsWindow* all = StatisticsWindow::openForCatalogue(jobs(), &owner);
    // While the worker is busy the windows say that they are reading.
    QTest::qWait(50);
    for (StatisticsWindow* w : {medium, all}) {
        EXPECT_TRUE(w->isReading());
        EXPECT_TRUE(w->findChild<QLabel*>(QStringLiteral("label_Summary"))
                        ->text()
                        .startsWith(QStringLiteral("Reading the statistics")));
        EXPECT_EQ(w->findChild<QTabWidget*>(QStringLiteral("Tab_Statistics"))->count(), 0);
    }
    released = true;
    ASSERT_TRUE(waitForFigures(medium));
    ASSERT_TRUE(waitForFigures(all));
    EXPECT_EQ(medium->windowTitle(), QStringLiteral("Statistics of Disc"));
    EXPECT_EQ(all->windowTitle(), QStringLiteral("Statistics of the catalogue"));
    // Had any statement run on the window's thread, this count would be above zero.
    EXPECT_EQ(onWindowThread, 0);
    EXPECT_GT(onWorker, 0);
    setUseWatch(db(), {});
    // The watches hold references to local counters, so they are removed and the worker destroyed
    // before the counters leave scope.
    worker.reset(); // before the counters go
}

TEST_P(StatisticsWindowTest, AWindowClosedWhileReadingStopsItsReading) {
    const qint32 disc = addMedia(QStringLiteral("Disc"));
    std::atomic<int> statements{0};
    jobs().post(
        QString(),
        [&statements](JobContext& job) { setUseWatch(job.database(), [&] { ++statements; }); },
        nullptr, [](const JobResult<bool>&) {});
    holdWorker();
    {
        QWidget owner;
        StatisticsWindow* window = StatisticsWindow::openForMedium(jobs(), disc, &owner);
        EXPECT_TRUE(window->isReading());
    } // the window goes with its owner, before its reading ran
    released = true;
    QElapsedTimer timer;
    timer.start();
    // The wait ends once the worker's queue has drained, or after 30 s.
    while (jobs().isBusy() && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(jobs().isBusy());
    // No statement counted means the queued read of the deleted window never ran.
    EXPECT_EQ(statements, 0);
    worker.reset(); // before the counter goes
}

TEST_P(StatisticsWindowTest, AFailureIsSaidInTheWindow) {
    // Without the Files table, the read fails on the worker.
    dropTable(QStringLiteral("Files"));
    QWidget owner;
    StatisticsWindow* window = StatisticsWindow::openForCatalogue(jobs(), &owner);
    ASSERT_TRUE(waitForFigures(window));
    auto* summary = window->findChild<QLabel*>(QStringLiteral("label_Summary"));
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->text().startsWith("The statistics cannot be read"))
        << summary->text().toStdString();
    window->close();
}

TEST_P(StatisticsWindowTest, AMediumNoLongerThereIsSaid) {
    QWidget owner;
    // No medium 4242 was added, so the read finds none.
    StatisticsWindow* window = StatisticsWindow::openForMedium(jobs(), 4242, &owner);
    ASSERT_TRUE(waitForFigures(window));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("label_Summary"))->text(),
              QStringLiteral("This medium is no longer in the catalogue."));
    window->close();
}

// The TEST_P cases above run only through this instantiation.
QUORVANE_ENGINE_TEST_SUITE(StatisticsWindowTest);

} // namespace
