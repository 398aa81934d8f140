/*
 * Tests the two record grids, FileTableModel with 25 columns and ContainedFileTableModel with 29.
 * Both are RecordTableModel subclasses driven by a column table with a caption, default
 * visibility, alignment, id and editability per column. Records from GridSamples go in through
 * setRecords and are often read through a GridSortProxy. QAbstractItemModelTester checks the model
 * contract through filling, sorting, editing and clearing. Other tests trace how cells format
 * values, how archives that keep no packed figures show blank cells that sort as the smallest
 * values, and how only a name edit is accepted and reported through cellEdited.
 */
#include "GridSamples.h"
#include "common/GridSortProxy.h"
#include "common/RecordTableModel.h"
#include "foundation/CompressorTypes.h"

#include <QAbstractItemModelTester>
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace QuorvaneGui;

namespace {

// Collects the captions of columns whose definition is shown by default, in column order.
QStringList shownCaptions(const RecordTableModel& model) {
    QStringList result;
    for (int c = 0; c < model.columnCount(); ++c)
        if (model.columnDef(c).shown)
            result << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return result;
}

} // namespace

TEST(FileTableModel, HasTheTwentyFiveColumnsWithTheirDefaults) {
    FileTableModel model;
    ASSERT_EQ(model.columnCount(), 25);
    EXPECT_EQ(shownCaptions(model), (QStringList{"Name", "Extension", "Media", "Size"}));
    EXPECT_EQ(model.headerData(16, Qt::Horizontal, Qt::DisplayRole).toString(), "Folder");
    EXPECT_EQ(model.headerData(24, Qt::Horizontal, Qt::DisplayRole).toString(), "Flag");
    // Column 17 is right-aligned, column 1 centred and column 0 left-aligned. Only the horizontal
    // bits are compared.
    EXPECT_EQ(model.columnDef(17).alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(model.columnDef(1).alignment & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(model.columnDef(0).alignment & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

TEST(ContainedFileTableModel, HasTheTwentyNineColumnsWithTheirDefaults) {
    ContainedFileTableModel model;
    ASSERT_EQ(model.columnCount(), 29);
    EXPECT_EQ(shownCaptions(model),
              (QStringList{"Name", "Parent name", "Extension", "Media", "Size", "Compressor type",
                           "Compressed size", "Compressed ratio"}));
    EXPECT_EQ(model.headerData(28, Qt::Horizontal, Qt::DisplayRole).toString(), "Comment");
    for (int c = 0; c < model.columnCount(); ++c)
        EXPECT_FALSE(model.columnDef(c).editable) << c;
}

// Code finds a column by what it shows: each id is in a grid once, and
// the ones both grids show lead to the column of that caption.
TEST(RecordTableModel, FindsEachColumnByItsId) {
    FileTableModel files;
    ContainedFileTableModel contained;
    // Both grids are read through the base class, so the shared columnDef and columnOf are the
    // ones tested.
    for (const RecordTableModel* model : {static_cast<const RecordTableModel*>(&files),
                                          static_cast<const RecordTableModel*>(&contained)}) {
        QSet<int> ids;
        for (int c = 0; c < model->columnCount(); ++c) {
            const ColumnId id = model->columnDef(c).id;
            // A repeated id would make columnOf ambiguous. For each column, columnOf(id) must lead
            // back to that column.
            EXPECT_FALSE(ids.contains(int(id))) << c;
            ids.insert(int(id));
            EXPECT_EQ(model->columnOf(id), c);
        }
    }
    // -1 means the grid has no such column. Shared ids can sit at different places: Folder is 16
    // in files and 17 in contained.
    const struct {
        ColumnId id;
        const char* caption;
        int inFiles, inContained;
    } cases[] = {
        {ColumnId::Name, "Name", 0, 0},
        {ColumnId::ParentName, "Parent name", -1, 1},
        {ColumnId::Folder, "Folder", 16, 17},
        {ColumnId::Size, "Size", 17, 18},
        {ColumnId::Description, "Description", 22, -1},
        {ColumnId::CompressedRatio, "Compressed ratio", -1, 21},
        {ColumnId::Comment, "Comment", -1, 28},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(files.columnOf(c.id), c.inFiles) << c.caption;
        EXPECT_EQ(contained.columnOf(c.id), c.inContained) << c.caption;
        if (c.inFiles >= 0) {
            EXPECT_EQ(files.columnDef(c.inFiles).caption, c.caption);
        }
        if (c.inContained >= 0) {
            EXPECT_EQ(contained.columnDef(c.inContained).caption, c.caption);
        }
    }
}

TEST(FileTableModel, PassesTheModelTesterWhileFilledAndEdited) {
    FileTableModel model;
    GridSortProxy proxy;
    proxy.setSourceModel(&model);
    // Fatal mode stops at the first contract breach in either the source or the proxy, so every
    // step below is checked.
    QAbstractItemModelTester sourceTester(&model,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester proxyTester(&proxy,
                                         QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRecords(GridSamples::someFiles());
    // Sorting by column 17 before the edit makes the proxy remap rows after setData.
    proxy.sort(17, Qt::DescendingOrder);
    model.setData(model.index(0, 0), QStringLiteral("renamed.jpg"), Qt::EditRole);
    // Clearing and refilling checks a reset down to zero rows and back up.
    model.setRecords({});
    model.setRecords(GridSamples::someFiles());
    // The sample set gives six rows.
    EXPECT_EQ(proxy.rowCount(), 6);
}

TEST(ContainedFileTableModel, PassesTheModelTester) {
    ContainedFileTableModel model;
    GridSortProxy proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester proxyTester(&proxy,
                                         QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRecords({GridSamples::entry(1, QStringLiteral("a.txt"), 10),
                      GridSamples::entry(2, QStringLiteral("b.txt"), 20)});
    proxy.sort(0, Qt::AscendingOrder);
    // These values come from the fields GridSamples::entry fills for each record.
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("archive.rar"));
    EXPECT_EQ(model.index(0, 19).data().toString(), QStringLiteral("RAR"));
    EXPECT_EQ(model.index(0, 21).data().toString(), QStringLiteral("50"));
    EXPECT_EQ(model.index(0, 28).data().toString(), QStringLiteral("a - b"));
}

TEST(ContainedFileTableModel, LeavesPackedFiguresBlankWhereTheArchiveKeepsNone) {
    ContainedFileTableModel model;
    GridSortProxy proxy;
    proxy.setSourceModel(&model);
    auto rar = GridSamples::entry(1, QStringLiteral("packed.txt"), 10);
    auto sevenZip = GridSamples::entry(2, QStringLiteral("solid.txt"), 20);
    sevenZip.CompressionType = QuorvaneSDK::CompressorTypes::SevenZip;
    // Zero packed size and ratio, with the 7z and tar.xz types. tarXz copies this record and takes
    // a new id.
    sevenZip.FileCompressedSize = 0;
    sevenZip.FileCompressionRatio = 0;
    auto tarXz = sevenZip;
    tarXz.id = 3;
    tarXz.CompressionType = QuorvaneSDK::CompressorTypes::TarXz;
    model.setRecords({rar, sevenZip, tarXz});
    // The two packed-figure columns; row 0, the RAR record, must still show its figures.
    for (int column : {20, 21}) {
        EXPECT_FALSE(model.index(0, column).data().toString().isEmpty()) << column;
        for (int row : {1, 2}) {
            // The stored zero shows as an empty cell with a tooltip instead of "0".
            EXPECT_EQ(model.index(row, column).data().toString(), QString()) << row << column;
            EXPECT_EQ(model.index(row, column).data(Qt::ToolTipRole).toString(),
                      QStringLiteral("not recorded by this kind of archive"));
        }
        // Unknown figures sort before known ones, in both directions, and
        // never scramble the order (NaN compares false with everything).
        proxy.sort(column, Qt::AscendingOrder);
        // Ascending puts the one known row last (row 2) and descending puts it first. The blank
        // figures therefore sort as the smallest values.
        EXPECT_EQ(proxy.index(2, 0).data().toString(), QStringLiteral("packed.txt")) << column;
        proxy.sort(column, Qt::DescendingOrder);
        EXPECT_EQ(proxy.index(0, 0).data().toString(), QStringLiteral("packed.txt")) << column;
    }
}

TEST(FileTableModel, ShowsCellsAsTheirKindReads) {
    FileTableModel model;
    auto f = GridSamples::file(1, QStringLiteral("big.iso"), 2048000);
    // One break of each kind; in column 22, "\r\n" counts as a single break.
    f.Description = QStringLiteral("one\ntwo\rthree\r\nfour");
    f.Flag = 3;
    model.setRecords({f});
    EXPECT_EQ(model.index(0, 4).data().toString(), QStringLiteral("Holidays 2009"));
    EXPECT_EQ(model.index(0, 5).data().toString(), QStringLiteral("first line - second line"));
    EXPECT_EQ(model.index(0, 8).data().toString(), QStringLiteral("False"));
    // Column 12 groups thousands with commas. Column 15 shows the media type's number, not its
    // name.
    EXPECT_EQ(model.index(0, 12).data().toString(), QStringLiteral("700,000,000"));
    EXPECT_EQ(model.index(0, 15).data().toString(), QStringLiteral("1")); // CDRom
    // 2,048,000 bytes are shown rounded as "2 MB", with the exact byte count in the tooltip.
    EXPECT_EQ(model.index(0, 17).data().toString(), QStringLiteral("2 MB"));
    EXPECT_EQ(model.index(0, 17).data(Qt::ToolTipRole).toString(),
              QStringLiteral("2,048,000 bytes"));
    EXPECT_EQ(model.index(0, 18).data().toString(), QString()); // null date shows nothing
    EXPECT_EQ(model.index(0, 22).data().toString(), QStringLiteral("one - two - three - four"));
    EXPECT_EQ(model.index(0, 24).data().toString(), QStringLiteral("3"));
    EXPECT_EQ(model.index(0, 17).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
}

TEST(FileTableModel, OnlyTheNameIsEditedInPlace) {
    FileTableModel model;
    model.setRecords({GridSamples::file(42, QStringLiteral("old.txt"))});
    // Only column 0 carries the editable flag.
    for (int c = 0; c < model.columnCount(); ++c)
        EXPECT_EQ(bool(model.flags(model.index(0, c)) & Qt::ItemIsEditable), c == 0) << c;

    QSignalSpy edited(&model, &RecordTableModel::cellEdited);
    // The input is trimmed to "new.txt". cellEdited carries record id 42, column 0 and the new
    // name, and the stored record is updated too.
    EXPECT_TRUE(model.setData(model.index(0, 0), QStringLiteral("  new.txt "), Qt::EditRole));
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited[0][0].toInt(), 42);
    EXPECT_EQ(edited[0][1].toInt(), 0);
    EXPECT_EQ(edited[0][2].toString(), QStringLiteral("new.txt"));
    EXPECT_EQ(model.record(0).Name, QStringLiteral("new.txt"));

    // A blank name, the same name or another column change nothing.
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("   "), Qt::EditRole));
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("new.txt"), Qt::EditRole));
    EXPECT_FALSE(model.setData(model.index(0, 22), QStringLiteral("desc"), Qt::EditRole));
    // Rejected edits emit nothing, so the count stays at the one accepted rename.
    EXPECT_EQ(edited.size(), 1);
    EXPECT_EQ(model.record(0).Name, QStringLiteral("new.txt"));
}
