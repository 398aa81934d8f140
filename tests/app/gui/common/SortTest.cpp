/*
 * Checks that the file and contained-file grids sort by the underlying values rather than by their
 * displayed texts. Sizes sort by bytes, dates by their moment and names without regard to case,
 * both through sortByColumn and through a real header click. Rows set after a sort are expected to
 * take their places under that sort. Row order is read back through the shared names helper and
 * through idAtRow.
 */
#include "GridSamples.h"
#include "common/ReportGrid.h"

#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

using namespace QuorvaneGui;
using QuorvaneSDK::Date;

namespace {

QStringList namesShown(const ReportGrid& grid) {
    return GridSamples::namesShown(*grid.model());
}

// The last size is 1024000 * 1.5, which is 1536000 bytes, so the list spans bytes, kilobytes and
// megabytes.
QList<QuorvaneSDK::FileQuorvane> sizedFiles() {
    // Sizes whose texts sort the other way: "10 B" < "100 B" < "9 B".
    return {GridSamples::file(1, QStringLiteral("ten"), 10),
            GridSamples::file(2, QStringLiteral("hundred"), 100),
            GridSamples::file(3, QStringLiteral("nine"), 9),
            GridSamples::file(4, QStringLiteral("two KB"), 2048 + 100),
            GridSamples::file(5, QStringLiteral("one MB"), 1024000 * 1.5)};
}

} // namespace

TEST(GridSorting, SizesSortByValueNotByText) {
    ReportGrid grid(GridKind::Files);
    grid.setFiles(sizedFiles());
    // Column 17 holds the size. Ascending by bytes gives 9, 10, 100, 2148 and 1536000, which is
    // the order the names below must follow.
    grid.sortByColumn(17, Qt::AscendingOrder);
    EXPECT_EQ(namesShown(grid), (QStringList{"nine", "ten", "hundred", "two KB", "one MB"}));
    grid.sortByColumn(17, Qt::DescendingOrder);
    EXPECT_EQ(namesShown(grid), (QStringList{"one MB", "two KB", "hundred", "ten", "nine"}));
}

TEST(GridSorting, AClickOnTheHeaderSortsByValue) {
    ReportGrid grid(GridKind::Files);
    grid.resize(800, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.setFiles(sizedFiles());
    QHeaderView* header = grid.horizontalHeader();
    // Aims 10 pixels into the size column's caption at half the header's height, in viewport
    // coordinates as sectionViewportPosition gives them.
    const QPoint sizeCaption(header->sectionViewportPosition(17) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sizeCaption);
    const QStringList first = namesShown(grid);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sizeCaption);
    const QStringList second = namesShown(grid);
    const QStringList ascending{"nine", "ten", "hundred", "two KB", "one MB"};
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    // The first click's direction depends on the header's default sort order, so either order is
    // accepted as long as the second click reverses the first.
    EXPECT_TRUE((first == ascending && second == descending) ||
                (first == descending && second == ascending))
        << first.join(",").toStdString() << " / " << second.join(",").toStdString();
}

TEST(GridSorting, DatesSortByTheirMoment) {
    ReportGrid grid(GridKind::Files);
    grid.setFiles(
        {GridSamples::file(1, QStringLiteral("december 2008"), 0, Date::fromParts(2008, 12, 31)),
         GridSamples::file(2, QStringLiteral("no date"), 0, Date()),
         GridSamples::file(3, QStringLiteral("january 2010"), 0, Date::fromParts(2010, 1, 2)),
         GridSamples::file(4, QStringLiteral("morning"), 0, Date::fromParts(2009, 8, 1, 9)),
         GridSamples::file(5, QStringLiteral("evening"), 0, Date::fromParts(2009, 8, 1, 21))});
    // Expected: the row with no date sorts first, and the two rows on 1 August 2009 are split by
    // their hour, 9 before 21.
    grid.sortByColumn(20, Qt::AscendingOrder); // Date modified
    EXPECT_EQ(namesShown(grid),
              (QStringList{"no date", "december 2008", "morning", "evening", "january 2010"}));
}

TEST(GridSorting, NamesSortIgnoringLetterCase) {
    ReportGrid grid(GridKind::Files);
    grid.setFiles({GridSamples::file(1, QStringLiteral("beta")),
                   GridSamples::file(2, QStringLiteral("Alpha")),
                   GridSamples::file(3, QStringLiteral("alpine")),
                   GridSamples::file(4, QStringLiteral("Gamma"))});
    grid.sortByColumn(0, Qt::AscendingOrder);
    // Ignoring case gives Alpha, alpine, beta, Gamma. A case-sensitive order would put both
    // capitalised names ahead of the lower-case ones.
    EXPECT_EQ(namesShown(grid), (QStringList{"Alpha", "alpine", "beta", "Gamma"}));
}

TEST(GridSorting, NewRowsFollowTheSortInForce) {
    ReportGrid grid(GridKind::Files);
    // The sort is set while the grid is still empty, so the rows added next must land in it: row 0
    // holds id 3, the 9-byte file.
    grid.sortByColumn(17, Qt::AscendingOrder);
    grid.setFiles(sizedFiles());
    EXPECT_EQ(namesShown(grid).first(), QStringLiteral("nine"));
    EXPECT_EQ(grid.idAtRow(0), 3);
}

TEST(GridSorting, ContainedSizesAndRatiosSortByValue) {
    ReportGrid grid(GridKind::ContainedFiles);
    auto a = GridSamples::entry(1, QStringLiteral("a"), 100);
    auto b = GridSamples::entry(2, QStringLiteral("b"), 9);
    auto c = GridSamples::entry(3, QStringLiteral("c"), 10);
    a.FileCompressionRatio = 9;
    b.FileCompressionRatio = 100;
    c.FileCompressionRatio = 10;
    grid.setContainedFiles({a, b, c});
    // Sizes 100, 9 and 10 on column 18 give b, c, a, while ratios 9, 100 and 10 on column 21 give
    // a, c, b. The two orders differ, so a sort on the wrong value cannot pass both checks.
    grid.sortByColumn(18, Qt::AscendingOrder);
    EXPECT_EQ(namesShown(grid), (QStringList{"b", "c", "a"}));
    grid.sortByColumn(21, Qt::AscendingOrder);
    EXPECT_EQ(namesShown(grid), (QStringList{"a", "c", "b"}));
}

// An empty file's size reads "0 B" in both grids, and sorts first.
TEST(GridSorting, AnEmptyFileShowsZeroBytesAndSortsFirst) {
    ReportGrid files(GridKind::Files);
    QList<QuorvaneSDK::FileQuorvane> rows = sizedFiles();
    rows << GridSamples::file(6, QStringLiteral("empty"), 0);
    files.setFiles(rows);
    files.sortByColumn(17, Qt::AscendingOrder);
    EXPECT_EQ(namesShown(files).first(), QStringLiteral("empty"));
    // A zero size must show as "0 B" rather than as an empty cell.
    EXPECT_EQ(files.model()->index(0, 17).data().toString(), QStringLiteral("0 B"));

    ReportGrid entries(GridKind::ContainedFiles);
    auto entry = GridSamples::entry(1, QStringLiteral("hollow"), 0);
    // The compressed size is zeroed too, so both size columns of the contained grid, 18 and 20,
    // are expected to read "0 B".
    entry.FileCompressedSize = 0;
    entries.setContainedFiles({entry});
    EXPECT_EQ(entries.model()->index(0, 18).data().toString(), QStringLiteral("0 B"));
    EXPECT_EQ(entries.model()->index(0, 20).data().toString(), QStringLiteral("0 B"));
}
