/*
 * Tests how file grids save and load their column layouts: which columns are shown, their order,
 * widths and sort. Each layout goes to an XML file under the test home's Temp folder, named after
 * the window and grid object names, so the fixtures delete every XML file there before and after
 * each test to keep runs apart. A main window with the files grid and the contained-files grid is
 * built for each run. Some tests save in one scope and load in a fresh window, so the reloaded
 * state can only come from the file. Further tests check damaged or ill-fitting files, the rule
 * that one column always stays shown, the XML round trip, and the ids of selected and focused
 * rows.
 */
#include "GridSamples.h"
#include "TestEnvironment.h"
#include "common/ReportGrid.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMainWindow>
#include <gtest/gtest.h>
#include <memory>

using namespace QuorvaneGui;

namespace {

// A main window named "Main" holding the two grids, as the program has them.
struct MainWindowWithGrids {
    QMainWindow window;
    ReportGrid* files;
    ReportGrid* contained;

    // Both grids sit under one central widget of a window named "Main", so their layout files
    // share the window part of the name.
    MainWindowWithGrids() {
        window.setObjectName(QStringLiteral("Main"));
        auto* central = new QWidget(&window);
        files = new ReportGrid(GridKind::Files, central);
        files->setObjectName(QStringLiteral("ReportControl_Files"));
        contained = new ReportGrid(GridKind::ContainedFiles, central);
        contained->setObjectName(QStringLiteral("ReportControl_FilesCompressed"));
        window.setCentralWidget(central);
    }
    void loadLayouts() {
        files->loadLayout();
        contained->loadLayout();
    }
};

// Walks the header in visual order, maps each position to its logical column and skips hidden
// ones. The captions therefore come out in the order the user sees them.
QStringList shownColumns(const ReportGrid& grid) {
    QStringList captions;
    const QHeaderView* header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column))
            captions << grid.recordModel()->columnDef(column).caption;
    }
    return captions;
}

void removeLayoutFiles() {
    // Deletes every XML file in Temp, not only those of the grids tested here.
    QDir temp(QuorvaneTest::homeFolder() + "/Temp");
    for (const QString& name : temp.entryList({"*.xml"}, QDir::Files))
        temp.remove(name);
}

// The files grid's default shown columns, in their default order.
const QStringList kDefaultFileColumns{"Name", "Extension", "Media", "Size"};

class GridLayoutFiles : public ::testing::Test {
protected:
    void SetUp() override { removeLayoutFiles(); }
    void TearDown() override { removeLayoutFiles(); }
};

} // namespace

TEST_F(GridLayoutFiles, FirstStartShowsTheDefaultColumns) {
    MainWindowWithGrids main;
    main.loadLayouts();
    EXPECT_EQ(shownColumns(*main.files), kDefaultFileColumns);
    EXPECT_EQ(shownColumns(*main.contained),
              (QStringList{"Name", "Parent name", "Extension", "Media", "Size", "Compressor type",
                           "Compressed size", "Compressed ratio"}));
    // Without a saved layout there is no sort, which the header reports as section -1.
    EXPECT_EQ(main.files->horizontalHeader()->sortIndicatorSection(), -1);
}

TEST_F(GridLayoutFiles, FilesAreNamedAfterWindowAndGridInTemp) {
    MainWindowWithGrids main;
    // With no name given, the file is named after the window and the grid, as
    // "Main.ReportControl_Files". A name that is given replaces both parts.
    EXPECT_EQ(main.files->layoutFilePath(),
              QuorvaneTest::homeFolder() + "/Temp/Main.ReportControl_Files.xml");
    EXPECT_EQ(main.files->layoutFilePath(QStringLiteral("Find1")),
              QuorvaneTest::homeFolder() + "/Temp/Find1.xml");
}

TEST_F(GridLayoutFiles, AColumnAddedAndSavedIsShownAtTheNextStart) {
    {
        MainWindowWithGrids main;
        main.loadLayouts();
        main.files->setColumnShown(16, true); // "Folder"
        main.files->horizontalHeader()->resizeSection(16, 321);
        // This moves column 17 ("Size") from its current visual position to the front, which is
        // why "Size" comes first after the reload.
        main.files->horizontalHeader()->moveSection(main.files->horizontalHeader()->visualIndex(17),
                                                    0);
        main.files->sortByColumn(17, Qt::DescendingOrder);
        main.contained->setColumnShown(1, false); // "Parent name"
        // Saving through the window writes both grids. The scope then ends and destroys this
        // window, so the next one reads only what was saved.
        ReportGrid::saveAllLayouts(&main.window);
    }
    ASSERT_TRUE(QFile::exists(QuorvaneTest::homeFolder() + "/Temp/Main.ReportControl_Files.xml"));

    MainWindowWithGrids next;
    next.loadLayouts();
    EXPECT_EQ(shownColumns(*next.files),
              (QStringList{"Size", "Name", "Extension", "Media", "Folder"}));
    EXPECT_EQ(next.files->horizontalHeader()->sectionSize(16), 321);
    EXPECT_EQ(next.files->horizontalHeader()->sortIndicatorSection(), 17);
    EXPECT_EQ(next.files->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_FALSE(shownColumns(*next.contained).contains("Parent name"));
}

TEST_F(GridLayoutFiles, AHiddenColumnKeepsItsWidthAcrossRuns) {
    {
        MainWindowWithGrids main;
        // The width is set while the column is shown and then saved while it is hidden. The reload
        // must restore the width once the column is shown again.
        main.files->horizontalHeader()->resizeSection(4, 222); // Media
        main.files->setColumnShown(4, false);
        main.files->saveLayout();
    }
    MainWindowWithGrids next;
    next.loadLayouts();
    EXPECT_FALSE(next.files->isColumnShown(4));
    next.files->setColumnShown(4, true);
    EXPECT_EQ(next.files->horizontalHeader()->sectionSize(4), 222);
}

struct DamagedLayout {
    const char* name;
    QByteArray text;
};

class DamagedLayoutFile : public ::testing::TestWithParam<DamagedLayout> {
protected:
    void SetUp() override { removeLayoutFiles(); }
    void TearDown() override { removeLayoutFiles(); }
};

TEST_P(DamagedLayoutFile, LeavesTheDefaults) {
    MainWindowWithGrids main;
    QFile file(main.files->layoutFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().text);
    file.close();
    // A rejected file makes loadLayout return false and must leave the default columns untouched.
    EXPECT_FALSE(main.files->loadLayout()) << GetParam().name;
    EXPECT_EQ(shownColumns(*main.files), kDefaultFileColumns) << GetParam().name;
}

// Each case name becomes part of the test name, so it may use only letters, digits and
// underscores. The cases are a truncated element, the right content under a root other than
// Settings, and a Settings root with no ReportControl section.
INSTANTIATE_TEST_SUITE_P(
    Texts, DamagedLayoutFile,
    ::testing::Values(
        DamagedLayout{"empty", QByteArray()},
        DamagedLayout{"not_xml", QByteArray("\x00\x01garbage\xff", 11)},
        DamagedLayout{"cut_short",
                      "<?xml version=\"1.0\"?><Settings><ReportControl><Column Index=\"16\" "
                      "Caption=\"Folder\" Visible=\"1\" Width=\"90\"/><Column Index=\"0\""},
        DamagedLayout{"other_root", "<Other><ReportControl><Column Index=\"16\" Caption=\"Folder\" "
                                    "Visible=\"1\" Width=\"90\"/></ReportControl></Other>"},
        DamagedLayout{"no_section", "<Settings><Something/></Settings>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridLayoutFiles, ALayoutIsRepairedWhereItDoesNotFit) {
    MainWindowWithGrids main;
    QFile file(main.files->layoutFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Unknown index, a caption of another grid, a width of 0 and a huge
    // one, a column named twice, a sort on a column that does not exist.
    file.write("<Settings><ReportControl>"
               "<Column Index=\"99\" Caption=\"Ghost\" Visible=\"1\" Width=\"50\"/>"
               "<Column Index=\"1\" Caption=\"Parent name\" Visible=\"0\" Width=\"50\"/>"
               "<Column Index=\"16\" Caption=\"Folder\" Visible=\"1\" Width=\"0\"/>"
               "<Column Index=\"0\" Caption=\"Name\" Visible=\"1\" Width=\"999999\"/>"
               "<Column Index=\"16\" Caption=\"Folder\" Visible=\"0\" Width=\"80\"/>"
               "<Sort Column=\"77\" Order=\"Descending\"/>"
               "</ReportControl></Settings>");
    file.close();
    // A file that parses is accepted, with the bad entries repaired. The test expects "Folder" to
    // come first, the zero width to become positive and the huge one to stay under 5000. The sort
    // on a missing column must be dropped, giving -1.
    ASSERT_TRUE(main.files->loadLayout());
    EXPECT_EQ(shownColumns(*main.files),
              (QStringList{"Folder", "Name", "Extension", "Media", "Size"}));
    EXPECT_GT(main.files->horizontalHeader()->sectionSize(16), 0);
    EXPECT_LT(main.files->horizontalHeader()->sectionSize(0), 5000);
    EXPECT_EQ(main.files->horizontalHeader()->sortIndicatorSection(), -1);
}

TEST_F(GridLayoutFiles, ALayoutHidingEveryColumnKeepsTheDefaults) {
    MainWindowWithGrids main;
    QFile file(main.files->layoutFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The only listed column is hidden, so no listed column is shown. The test expects the default
    // columns rather than this layout.
    file.write("<Settings><ReportControl>"
               "<Column Index=\"0\" Caption=\"Name\" Visible=\"0\" Width=\"50\"/>"
               "</ReportControl></Settings>");
    file.close();
    main.files->loadLayout();
    EXPECT_EQ(shownColumns(*main.files), kDefaultFileColumns);
}

// Hides every column in turn. The grid is expected to refuse to hide the last one, so exactly one
// column stays shown.
TEST(GridColumns, TheLastShownColumnCannotBeHidden) {
    ReportGrid grid(GridKind::Files);
    for (int column = 0; column < grid.columnCount(); ++column)
        grid.setColumnShown(column, false);
    EXPECT_EQ(shownColumns(grid).size(), 1);
}

// Writes a layout to XML and reads it back. The two must compare equal, including the order of
// columns, their visibility, widths and the descending sort.
TEST(GridLayoutText, WritesAndReadsTheSameLayout) {
    GridLayout layout;
    layout.columns = {{3, "Extension type", true, 120}, {0, "Name", false, 300}};
    layout.sortColumn = 3;
    layout.sortDescending = true;
    const QByteArray xml = writeGridLayout(layout);
    EXPECT_TRUE(xml.contains("<Settings>"));
    EXPECT_TRUE(xml.contains("<ReportControl"));
    GridLayout read;
    ASSERT_TRUE(readGridLayout(xml, read));
    EXPECT_EQ(read, layout);
}

TEST(GridSelection, FocusedAndSelectedIdsFollowTheRowsShown) {
    ReportGrid grid(GridKind::Files);
    grid.setFiles(GridSamples::someFiles());
    EXPECT_EQ(grid.focusedId(), 0);
    EXPECT_FALSE(grid.hasSelection());
    // Column 17 is "Size". Sorting it ascending puts notes.txt (id 3, 9 bytes) in row 0 and
    // readme.txt (id 6, 10 bytes) in row 1.
    grid.sortByColumn(17, Qt::AscendingOrder); // notes.txt (9) first, readme.txt (10) second
    grid.selectRow(1);
    // Row numbers follow the sorted view, so selecting row 1 makes id 6 the focused one. With no
    // row focused, focusedId is 0.
    EXPECT_EQ(grid.focusedId(), 6);
    EXPECT_TRUE(grid.hasSelection());
    EXPECT_EQ(grid.selectedIds(), (QList<qint32>{6}));
    EXPECT_EQ(grid.shownIds().first(), 3);
    EXPECT_EQ(grid.rowOfId(3), 0);
    grid.clearRows();
    EXPECT_EQ(grid.rowsShown(), 0);
    EXPECT_EQ(grid.focusedId(), 0);
}
