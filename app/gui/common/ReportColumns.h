#pragma once
// The columns of the file grid and of the contained-file grid: caption,
// default width, default visibility, alignment, in-place editing, and how
// each cell is read from its record.

#include "foundation/Records.h"

#include <QList>
#include <QString>

#include <limits>

namespace QuorvaneGui {

// How a cell is shown and sorted. Text sorts by its text (ignoring letter
// case); every other kind sorts by its number, whatever its text reads.
enum class CellKind { Text, Number, Size, Date, Boolean };

// What a column shows, whatever its caption or its place in a grid: code
// finds a column by this (RecordTableModel::columnOf), never by its text.
enum class ColumnId {
    Name,
    ParentName,
    Extension,
    ExtensionDescription,
    ExtensionType,
    Media,
    MediaDescription,
    MediaEan13,
    MediaGroup,
    MediaNetworkDrive,
    MediaLetter,
    MediaPartitionType,
    MediaSerialNumber,
    MediaSpaceCapacity,
    MediaSpaceFree,
    MediaSpaceUsed,
    MediaType,
    Folder,
    Size,
    CompressorType,
    CompressedSize,
    CompressedRatio,
    DateCreated,
    DateLastAccessed,
    DateModified,
    Properties,
    Description,
    OptionalDescription,
    Flag,
    Comment,
};

struct ColumnDef {
    ColumnId id = ColumnId::Name;
    QString caption;
    int widthTwips = 0; // the default width; see defaultWidthPixels()
    bool shown = false; // visible until the user hides it
    Qt::Alignment alignment = Qt::AlignLeft;
    bool editable = false;
    CellKind kind = CellKind::Text;
};

// One column of a grid over records of type R: its definition and how the
// cell's text (Text kind) or number (every other kind) is read.
template <class R>
struct RecordColumn {
    ColumnDef def;
    QString (*text)(const R&) = nullptr;
    double (*number)(const R&) = nullptr;
    void (*setText)(R&, const QString&) = nullptr; // editable columns only
};

// The 25 columns of the file grid, in index order.
const QList<RecordColumn<QuorvaneSDK::FileQuorvane>>& fileColumns();
// The 29 columns of the contained-file grid, in index order.
const QList<RecordColumn<QuorvaneSDK::FileQuorvaneCompressed>>& containedFileColumns();

// The default width of a column in pixels. The widths of the table are
// proportions (a "Name" of 1500 beside an "Extension" of 200) meant for a
// grid that fills its window, so they are scaled up, and never made
// narrower than the caption.
int defaultWidthPixels(const ColumnDef& column, int captionWidth);

// The number of a cell whose value the catalogue does not know: shown
// blank and sorted before every known number.
inline double unknownNumber() {
    return std::numeric_limits<double>::quiet_NaN();
}

// A description as one line: every line break becomes " - ".
QString oneLine(const QString& text);

} // namespace QuorvaneGui
