// The main window's file list sorted away from the window's thread (every
// list here, however short): a sort asked while the folder is read, a file
// shown for another window in a sorted list, and a listing that replaces
// the rows while their order is worked out.

#include "BrowserFixture.h"

#include "catalogue/Main.h"
#include "common/GridSortProxy.h"
#include "common/RecordTableModel.h"
#include "common/ReportGrid.h"

#include <QHeaderView>
#include <QTest>

using namespace QuorvaneGui;

namespace QuorvaneTest {

class FileGridSortTest : public BrowserTest {
protected:
    ReportGrid& grid() {
        ReportGrid* g = window().fileGrid();
        g->sortProxy()->setBackgroundFrom(0);
        return *g;
    }
    int sizeColumn() { return grid().recordModel()->columnOf(ColumnId::Size); }
    QStringList namesShown() {
        QStringList names;
        for (int row = 0; row < grid().rowsShown(); ++row)
            names << grid().model()->index(row, 0).data().toString();
        return names;
    }
    // The window's reads have come and the rows show their order.
    void settle() {
        waitForJobs();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !grid().isSorting(); }, 10000));
    }
    qint32 addSized(qint32 id, const QString& folder) {
        addFolderRow(id, folder);
        addFile(id, folder, QStringLiteral("middle.txt"), 500);
        addFile(id, folder, QStringLiteral("small.txt"), 5);
        addFile(id, folder, QStringLiteral("large.txt"), 50000);
        return addFile(id, folder, QStringLiteral("tiny.txt"), 1);
    }
};

TEST_P(FileGridSortTest, ASortAskedWhileTheFolderIsReadOrdersItsFiles) {
    const qint32 id = addMedia(QStringLiteral("Disc"), QString(), QStringLiteral("G"));
    addSized(id, QStringLiteral("/"));
    grid();
    window().PopulateFirstLevelDirsFiles(id);
    // The user clicks before the files have come.
    grid().sortByColumn(sizeColumn(), Qt::DescendingOrder);
    settle();
    EXPECT_EQ(namesShown(), (QStringList{"large.txt", "middle.txt", "small.txt", "tiny.txt"}));
    EXPECT_EQ(grid().horizontalHeader()->sortIndicatorSection(), sizeColumn());
    EXPECT_EQ(grid().horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
}

// A file found elsewhere is shown in a list sorted meanwhile: it is the
// current row, selected, where the order puts it.
TEST_P(FileGridSortTest, AFileShownInASortedListIsSelectedWhereTheOrderPutsIt) {
    const qint32 id = addMedia(QStringLiteral("Disc"), QString(), QStringLiteral("G"));
    const qint32 tiny = addSized(id, QStringLiteral("/docs/"));
    grid().sortByColumn(sizeColumn(), Qt::DescendingOrder);
    const QuorvaneSDK::Media m = main().get_Media(QString(), QString(), id, false);
    ASSERT_TRUE(showFolder(m, QStringLiteral("/Disc/docs/"), tiny));
    settle();
    EXPECT_EQ(namesShown().last(), QStringLiteral("tiny.txt"));
    EXPECT_EQ(grid().focusedId(), tiny);
    EXPECT_EQ(grid().selectedIds(), QList<qint32>{tiny});
}

// Another folder listed before the order of the first came back: the new
// rows never take the old order, and are sorted themselves.
TEST_P(FileGridSortTest, AnotherFolderListedMeanwhileIsSortedItself) {
    const qint32 id = addMedia(QStringLiteral("Disc"), QString(), QStringLiteral("G"));
    addSized(id, QStringLiteral("/"));
    addFolderRow(id, QStringLiteral("/other/"));
    addFile(id, QStringLiteral("/other/"), QStringLiteral("b.txt"), 2);
    addFile(id, QStringLiteral("/other/"), QStringLiteral("a.txt"), 3);
    addFile(id, QStringLiteral("/other/"), QStringLiteral("c.txt"), 1);
    window().PopulateFirstLevelDirsFiles(id);
    settle();
    const QuorvaneSDK::Media m = main().get_Media(QString(), QString(), id, false);
    grid().sortByColumn(sizeColumn(), Qt::AscendingOrder);
    ASSERT_TRUE(window().select_Folder(m, QStringLiteral("/Disc/other/")));
    settle();
    EXPECT_EQ(namesShown(), (QStringList{"c.txt", "b.txt", "a.txt"}));
}

QUORVANE_ENGINE_TEST_SUITE(FileGridSortTest);

} // namespace QuorvaneTest
