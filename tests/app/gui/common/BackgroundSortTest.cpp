// Sorting long lists away from the window's thread: the order arrives
// later, in one layout change, and must be the order last asked for, over
// the rows shown then.
#include "GridSamples.h"
#include "common/GridSortProxy.h"
#include "common/ReportGrid.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace QuorvaneGui;
using QuorvaneSDK::Date;

namespace {

QStringList namesShown(const ReportGrid& grid) {
    return GridSamples::namesShown(*grid.model());
}

bool sortedSoon(const ReportGrid& grid) {
    return QTest::qWaitFor([&] { return !grid.isSorting(); }, 10000);
}

// A grid that sorts every list on the pool thread, however short.
struct BackgroundGrid : ReportGrid {
    explicit BackgroundGrid(GridKind kind = GridKind::Files) : ReportGrid(kind) {
        sortProxy()->setBackgroundFrom(0);
    }
    int column(ColumnId id) const { return recordModel()->columnOf(id); }
};

QList<QuorvaneSDK::FileQuorvane> mixedFiles() {
    using GridSamples::file;
    return {file(1, QStringLiteral("beta.txt"), 10, Date::fromParts(2009, 8, 1, 21)),
            file(2, QStringLiteral("Alpha.jpg"), 9, Date::fromParts(2010, 1, 2)),
            file(3, QStringLiteral("gamma.avi"), 2048, Date()),
            file(4, QStringLiteral("alpine.gpx"), 100, Date::fromParts(2008, 12, 31))};
}

QPoint captionOf(const ReportGrid& grid, int column) {
    const QHeaderView* header = grid.horizontalHeader();
    return {header->sectionViewportPosition(column) + 10, header->height() / 2};
}

} // namespace

// Each kind of column, asked by a click on its caption; a second click
// reverses the order.
TEST(BackgroundSort, EachKindOfColumnSortsByValueAndASecondClickReverses) {
    struct Case {
        ColumnId column;
        QStringList ascending;
    };
    const QList<Case> cases{
        {ColumnId::Name, {"Alpha.jpg", "alpine.gpx", "beta.txt", "gamma.avi"}},
        {ColumnId::Size, {"Alpha.jpg", "beta.txt", "alpine.gpx", "gamma.avi"}},
        {ColumnId::DateModified, {"gamma.avi", "alpine.gpx", "beta.txt", "Alpha.jpg"}},
        {ColumnId::Extension, {"gamma.avi", "alpine.gpx", "Alpha.jpg", "beta.txt"}},
    };
    for (const Case& c : cases) {
        BackgroundGrid grid;
        grid.resize(1400, 300);
        const int column = grid.column(c.column);
        grid.setColumnShown(column, true, 1);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        grid.setFiles(mixedFiles());
        const QStringList before = namesShown(grid);

        QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {},
                          captionOf(grid, column));
        // Nothing moves until the order has come back to the window.
        EXPECT_TRUE(grid.isSorting());
        EXPECT_EQ(namesShown(grid), before);
        ASSERT_TRUE(sortedSoon(grid));
        const QStringList first = namesShown(grid);
        const Qt::SortOrder firstOrder = grid.horizontalHeader()->sortIndicatorOrder();

        QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {},
                          captionOf(grid, column));
        ASSERT_TRUE(sortedSoon(grid));
        const QStringList second = namesShown(grid);

        QStringList descending = c.ascending;
        std::reverse(descending.begin(), descending.end());
        const bool ascendingFirst = firstOrder == Qt::AscendingOrder;
        EXPECT_EQ(first, ascendingFirst ? c.ascending : descending) << int(c.column);
        EXPECT_EQ(second, ascendingFirst ? descending : c.ascending) << int(c.column);
        EXPECT_EQ(grid.horizontalHeader()->sortIndicatorSection(), column);
        EXPECT_NE(grid.horizontalHeader()->sortIndicatorOrder(), firstOrder);
    }
}

TEST(BackgroundSort, ContainedFilesSortTheSameWay) {
    BackgroundGrid grid(GridKind::ContainedFiles);
    grid.setContainedFiles({GridSamples::entry(1, QStringLiteral("b"), 100),
                            GridSamples::entry(2, QStringLiteral("c"), 9),
                            GridSamples::entry(3, QStringLiteral("a"), 10)});
    grid.sortByColumn(grid.column(ColumnId::Size), Qt::DescendingOrder);
    ASSERT_TRUE(sortedSoon(grid));
    EXPECT_EQ(namesShown(grid), (QStringList{"b", "a", "c"}));
}

// The selection and the current row stay on their files.
TEST(BackgroundSort, SelectionAndCurrentRowFollowTheirFiles) {
    BackgroundGrid grid;
    grid.setFiles(mixedFiles());
    grid.selectionModel()->setCurrentIndex(grid.model()->index(grid.rowOfId(3), 0),
                                           QItemSelectionModel::NoUpdate);
    for (qint32 id : {1, 4})
        grid.selectionModel()->select(grid.model()->index(grid.rowOfId(id), 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid.sortByColumn(grid.column(ColumnId::Name), Qt::AscendingOrder);
    ASSERT_TRUE(sortedSoon(grid));
    ASSERT_EQ(namesShown(grid).first(), QStringLiteral("Alpha.jpg"));
    EXPECT_EQ(grid.focusedId(), 3);
    EXPECT_EQ(grid.selectedIds(), (QList<qint32>{4, 1})); // alpine.gpx, beta.txt
}

// The user sorts while the folder's files are still being read: they come
// in the order asked for.
TEST(BackgroundSort, RowsThatArriveLaterFollowTheOrderAsked) {
    BackgroundGrid grid;
    grid.sortByColumn(grid.column(ColumnId::Size), Qt::DescendingOrder);
    grid.setFiles(mixedFiles());
    ASSERT_TRUE(sortedSoon(grid));
    EXPECT_EQ(namesShown(grid), (QStringList{"gamma.avi", "alpine.gpx", "beta.txt", "Alpha.jpg"}));
    // A page added later joins the order.
    grid.appendFiles({GridSamples::file(5, QStringLiteral("huge.iso"), 1e9),
                      GridSamples::file(6, QStringLiteral("empty"), 0)});
    ASSERT_TRUE(sortedSoon(grid));
    EXPECT_EQ(namesShown(grid), (QStringList{"huge.iso", "gamma.avi", "alpine.gpx", "beta.txt",
                                             "Alpha.jpg", "empty"}));
}

// Rows replaced before the order of the old ones came back never take it:
// the old order's result is delivered through the event loop, which runs
// only after the new rows are in.
TEST(BackgroundSort, ReplacedRowsNeverTakeTheOrderOfTheOldOnes) {
    BackgroundGrid grid;
    QList<QuorvaneSDK::FileQuorvane> many;
    for (int i = 0; i < 3000; ++i)
        many << GridSamples::file(100 + i, QStringLiteral("old %1").arg(i), i);
    grid.setFiles(many);
    QSignalSpy applied(grid.sortProxy(), &GridSortProxy::sortApplied);
    grid.sortByColumn(grid.column(ColumnId::Size), Qt::DescendingOrder);
    grid.setFiles(mixedFiles());
    ASSERT_TRUE(sortedSoon(grid));
    QTest::qWait(50); // an old result, were it delivered, would come now
    EXPECT_EQ(namesShown(grid), (QStringList{"gamma.avi", "alpine.gpx", "beta.txt", "Alpha.jpg"}));
    EXPECT_EQ(applied.count(), 1);
}

// A newer request replaces an older one that has not come back yet.
TEST(BackgroundSort, TheLastOrderAskedWins) {
    BackgroundGrid grid;
    grid.setFiles(mixedFiles());
    QSignalSpy applied(grid.sortProxy(), &GridSortProxy::sortApplied);
    grid.sortByColumn(grid.column(ColumnId::Size), Qt::AscendingOrder);
    grid.sortByColumn(grid.column(ColumnId::Name), Qt::DescendingOrder);
    ASSERT_TRUE(sortedSoon(grid));
    QTest::qWait(50);
    EXPECT_EQ(namesShown(grid), (QStringList{"gamma.avi", "beta.txt", "alpine.gpx", "Alpha.jpg"}));
    EXPECT_EQ(applied.count(), 1);
    EXPECT_EQ(grid.horizontalHeader()->sortIndicatorSection(), grid.column(ColumnId::Name));
    EXPECT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
}

// A long list at the grid's own threshold: sorted on the pool thread, the
// same order as a short list sorted at once, equal sizes keeping the
// model's order.
TEST(BackgroundSort, ALongListSortsOnThePoolLikeAShortOneAtOnce) {
    QList<QuorvaneSDK::FileQuorvane> files;
    for (int i = 0; i < 20000; ++i)
        files << GridSamples::file(i + 1, QStringLiteral("f%1").arg(i), (i * 7919) % 1000);
    ReportGrid pool(GridKind::Files);
    ReportGrid atOnce(GridKind::Files);
    atOnce.sortProxy()->setBackgroundFrom(1000000);
    pool.setFiles(files);
    atOnce.setFiles(files);
    const int size = pool.recordModel()->columnOf(ColumnId::Size);
    pool.sortByColumn(size, Qt::DescendingOrder);
    EXPECT_TRUE(pool.isSorting());
    atOnce.sortByColumn(size, Qt::DescendingOrder);
    EXPECT_FALSE(atOnce.isSorting());
    ASSERT_TRUE(sortedSoon(pool));
    EXPECT_EQ(pool.shownIds(), atOnce.shownIds());
    const QList<qint32> ids = pool.shownIds();
    for (int row = 1; row < ids.size(); ++row) {
        const double before = pool.fileModel()->record(ids[row - 1] - 1).Size;
        const double after = pool.fileModel()->record(ids[row] - 1).Size;
        ASSERT_TRUE(before > after || (before == after && ids[row - 1] < ids[row])) << row;
    }
}

// A file scrolled to while its list was being sorted is in view once the
// order came.
TEST(BackgroundSort, ARowScrolledToWhileSortingStaysInView) {
    BackgroundGrid grid;
    grid.resize(600, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QList<QuorvaneSDK::FileQuorvane> files;
    for (int i = 0; i < 500; ++i)
        files << GridSamples::file(i + 1, QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0')), i);
    grid.setFiles(files);
    grid.sortByColumn(grid.column(ColumnId::Size), Qt::DescendingOrder);
    const QModelIndex wanted = grid.model()->index(grid.rowOfId(1), 0); // the smallest
    grid.setCurrentIndex(wanted);
    grid.scrollTo(wanted);
    ASSERT_TRUE(sortedSoon(grid));
    EXPECT_EQ(grid.rowOfId(1), 499);
    EXPECT_EQ(grid.focusedId(), 1);
    const QRect shown = grid.visualRect(grid.model()->index(499, 0));
    EXPECT_TRUE(grid.viewport()->rect().intersects(shown));
}

// The pointer over the rows is busy while they wait for their order,
// through requests that replace each other, and only then.
TEST(BackgroundSort, ThePointerIsBusyWhileTheRowsWaitForTheirOrder) {
    BackgroundGrid grid;
    const auto busy = [&] {
        return grid.viewport()->testAttribute(Qt::WA_SetCursor) &&
               grid.viewport()->cursor().shape() == Qt::BusyCursor;
    };
    grid.setFiles(mixedFiles());
    EXPECT_FALSE(busy());
    grid.sortByColumn(grid.column(ColumnId::Size), Qt::AscendingOrder);
    EXPECT_TRUE(busy());
    grid.sortByColumn(grid.column(ColumnId::Name), Qt::AscendingOrder);
    grid.setFiles(mixedFiles());
    EXPECT_TRUE(busy());
    ASSERT_TRUE(sortedSoon(grid));
    EXPECT_FALSE(busy());
    grid.sortByColumn(grid.column(ColumnId::Size), Qt::AscendingOrder);
    grid.sortByColumn(-1, Qt::AscendingOrder); // the model's order, at once
    EXPECT_FALSE(grid.isSorting());
    EXPECT_FALSE(busy());
}
