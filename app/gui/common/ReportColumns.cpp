/*
 * Builds, once each, the column tables of the two record grids: files, and the files inside
 * archives. Each column pairs a ColumnDef (caption, width in twips, shown by default, alignment,
 * kind, editable) with either a text reader or a number reader. The name of a file also has a
 * setter. The medium and date columns are added by templates shared by both record types, so the
 * order of the calls fixes their place in the list, which is the column's index in the model. The
 * tables are function-local statics, since each model keeps a reference to its list.
 */
#include "common/ReportColumns.h"

#include "catalogue/Costants.h"
#include "foundation/CompressorTypes.h"

#include <algorithm>

namespace QuorvaneGui {

using QuorvaneSDK::FileQuorvane;
using QuorvaneSDK::FileQuorvaneCompressed;
using QuorvaneSDK::Media;

namespace {

// Every alignment centres vertically; only the horizontal part varies.
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// The arguments take kind before editable, while the braced ColumnDef lists editable before kind;
// swapping them here would change what each field gets.
ColumnDef def(ColumnId id, const char* caption, int twips, bool shown, Qt::Alignment alignment,
              CellKind kind = CellKind::Text, bool editable = false) {
    return ColumnDef{id, QString::fromUtf8(caption), twips, shown, alignment, editable, kind};
}

// The columns of a medium, shared by both grids: `media` reads the medium
// of a record.
template <class R, const Media& (*media)(const R&)>
void appendMediaColumns(QList<RecordColumn<R>>& columns) {
    using C = RecordColumn<R>;
    // Only the Media label is shown by default. Columns with nullptr as text reader are number
    // cells. The network-drive flag becomes 1.0 or 0.0 for the Boolean kind, and the type enum
    // goes through qint32 to a double.
    columns << C{def(ColumnId::Media, "Media", 700, true, kLeft),
                 [](const R& r) { return media(r).Label; }}
            << C{def(ColumnId::MediaDescription, "Media description", 700, false, kLeft),
                 [](const R& r) { return oneLine(media(r).Description); }}
            << C{def(ColumnId::MediaEan13, "Media EAN13", 200, false, kCentre),
                 [](const R& r) { return media(r).EAN13; }}
            << C{def(ColumnId::MediaGroup, "Media group", 700, false, kLeft),
                 [](const R& r) { return media(r).Group; }}
            << C{def(ColumnId::MediaNetworkDrive, "Media network drive", 200, false, kCentre,
                     CellKind::Boolean),
                 nullptr, [](const R& r) { return media(r).IsNetworkDrive ? 1.0 : 0.0; }}
            << C{def(ColumnId::MediaLetter, "Media letter", 200, false, kCentre),
                 [](const R& r) { return media(r).Letter; }}
            << C{def(ColumnId::MediaPartitionType, "Media partition type", 200, false, kLeft),
                 [](const R& r) { return media(r).PartitionType; }}
            << C{def(ColumnId::MediaSerialNumber, "Media serial number", 700, false, kCentre),
                 [](const R& r) { return media(r).SerialNumber; }}
            << C{def(ColumnId::MediaSpaceCapacity, "Media space capacity", 700, false, kRight,
                     CellKind::Number),
                 nullptr, [](const R& r) { return media(r).Space_Capacity; }}
            << C{def(ColumnId::MediaSpaceFree, "Media space free", 700, false, kRight,
                     CellKind::Number),
                 nullptr, [](const R& r) { return media(r).Space_Free; }}
            << C{def(ColumnId::MediaSpaceUsed, "Media space used", 700, false, kRight,
                     CellKind::Number),
                 nullptr, [](const R& r) { return media(r).Space_Used; }}
            << C{def(ColumnId::MediaType, "Media type", 200, false, kLeft, CellKind::Number),
                 nullptr, [](const R& r) { return double(static_cast<qint32>(media(r).Type)); }};
}

// Named functions with a fixed address, so they can be template arguments of appendMediaColumns;
// the two record types keep their medium in members of the same name.
const Media& fileMedia(const FileQuorvane& r) {
    return r.Media;
}
const Media& containedMedia(const FileQuorvaneCompressed& r) {
    return r.Media;
}

template <class R>
void appendDateColumns(QList<RecordColumn<R>>& columns) {
    using C = RecordColumn<R>;
    columns << C{def(ColumnId::DateCreated, "Date created", 700, false, kCentre, CellKind::Date),
                 nullptr, [](const R& r) { return r.DateCreated.toDouble(); }}
            << C{def(ColumnId::DateLastAccessed, "Date last accessed", 700, false, kRight,
                     CellKind::Date),
                 nullptr, [](const R& r) { return r.DateLastAccessed.toDouble(); }}
            << C{def(ColumnId::DateModified, "Date modified", 200, false, kRight, CellKind::Date),
                 nullptr, [](const R& r) { return r.DateModified.toDouble(); }}
            << C{def(ColumnId::Properties, "Properties", 200, false, kLeft),
                 [](const R& r) { return r.Properties; }};
}

QList<RecordColumn<FileQuorvane>> makeFileColumns() {
    using C = RecordColumn<FileQuorvane>;
    using R = FileQuorvane;
    QList<C> columns;
    // Name must stay first, because the model shows the file-type icon in column 0. It is the only
    // editable column of this table and the only one with a setter.
    columns << C{def(ColumnId::Name, "Name", 1500, true, kLeft, CellKind::Text, true),
                 [](const R& r) { return r.Name; }, nullptr,
                 [](R& r, const QString& name) { r.Name = name; }}
            << C{def(ColumnId::Extension, "Extension", 200, true, kCentre),
                 [](const R& r) { return r.Extension; }}
            << C{def(ColumnId::ExtensionDescription, "Extension description", 700, false, kLeft),
                 [](const R& r) { return r.ExtensionInfo.ExtensionDescription; }}
            << C{def(ColumnId::ExtensionType, "Extension type", 700, false, kLeft),
                 [](const R& r) { return r.ExtensionInfo.ExtType; }};
    appendMediaColumns<R, fileMedia>(columns);
    columns << C{def(ColumnId::Folder, "Folder", 1500, false, kLeft),
                 [](const R& r) { return r.FolderName; }}
            << C{def(ColumnId::Size, "Size", 700, true, kRight, CellKind::Size), nullptr,
                 [](const R& r) { return r.Size; }};
    appendDateColumns(columns);
    // The two description columns are read-only here: the main window takes
    // every in-place edit as a new file name, so editing a description
    // would rename the file.
    columns << C{def(ColumnId::Description, "Description", 200, false, kLeft),
                 [](const R& r) { return oneLine(r.Description); }}
            << C{def(ColumnId::OptionalDescription, "Description (optional)", 200, false, kLeft),
                 [](const R& r) { return oneLine(r.OptionalDescription); }}
            << C{def(ColumnId::Flag, "Flag", 200, false, kCentre, CellKind::Number), nullptr,
                 [](const R& r) { return double(r.Flag); }};
    return columns;
}

// 7z, cab and compressed tar record no packed size per entry: their 0 is
// "not known", shown blank rather than as a perfect compression.
double packedFigure(const FileQuorvaneCompressed& r, double value) {
    // The stored figure is kept only when the compression type records packed sizes per entry.
    // Otherwise unknownNumber() takes its place, for the compressed size and the ratio alike.
    return QuorvaneSDK::CompressorTypes::hasEntryPackedSizes(r.CompressionType) ? value
                                                                                : unknownNumber();
}

QList<RecordColumn<FileQuorvaneCompressed>> makeContainedFileColumns() {
    using C = RecordColumn<FileQuorvaneCompressed>;
    using R = FileQuorvaneCompressed;
    QList<C> columns;
    // In this grid Name has no setter and is not editable, so in-place edits never reach an
    // archive entry's name.
    columns << C{def(ColumnId::Name, "Name", 1500, true, kLeft), [](const R& r) { return r.Name; }}
            << C{def(ColumnId::ParentName, "Parent name", 1500, true, kLeft),
                 [](const R& r) { return r.ParentFile.Name; }}
            << C{def(ColumnId::Extension, "Extension", 200, true, kCentre),
                 [](const R& r) { return r.Extension; }}
            << C{def(ColumnId::ExtensionDescription, "Extension description", 700, false, kLeft),
                 [](const R& r) { return r.ExtensionInfo.ExtensionDescription; }}
            << C{def(ColumnId::ExtensionType, "Extension type", 700, false, kLeft),
                 [](const R& r) { return r.ExtensionInfo.ExtType; }};
    appendMediaColumns<R, containedMedia>(columns);
    columns << C{def(ColumnId::Folder, "Folder", 1500, false, kLeft),
                 [](const R& r) { return r.FolderName; }}
            << C{def(ColumnId::Size, "Size", 700, true, kRight, CellKind::Size), nullptr,
                 [](const R& r) { return r.Size; }}
            << C{def(ColumnId::CompressorType, "Compressor type", 700, true, kRight),
                 [](const R& r) {
                     // Looks up the compression type as text through a Costants object made on
                     // each call.
                     return QuorvaneSDK::Costants().lookUp_CompressorType(r.CompressionType);
                 }}
            << C{def(ColumnId::CompressedSize, "Compressed size", 700, true, kRight,
                     CellKind::Size),
                 nullptr, [](const R& r) { return packedFigure(r, r.FileCompressedSize); }}
            << C{def(ColumnId::CompressedRatio, "Compressed ratio", 700, true, kRight,
                     CellKind::Number),
                 nullptr,
                 [](const R& r) { return packedFigure(r, double(r.FileCompressionRatio)); }};
    appendDateColumns(columns);
    // Only the optional description is shown here, not Description, and Comment comes last.
    columns << C{def(ColumnId::OptionalDescription, "Description (optional)", 200, false, kLeft),
                 [](const R& r) { return oneLine(r.OptionalDescription); }}
            << C{def(ColumnId::Flag, "Flag", 200, false, kCentre, CellKind::Number), nullptr,
                 [](const R& r) { return double(r.Flag); }}
            << C{def(ColumnId::Comment, "Comment", 700, false, kLeft),
                 [](const R& r) { return oneLine(r.Comment); }};
    return columns;
}

} // namespace

const QList<RecordColumn<FileQuorvane>>& fileColumns() {
    // Built on first call and kept for the life of the program, which the models' stored
    // references need. C++ initialises it once, even with concurrent first callers.
    static const QList<RecordColumn<FileQuorvane>> columns = makeFileColumns();
    return columns;
}

const QList<RecordColumn<FileQuorvaneCompressed>>& containedFileColumns() {
    static const QList<RecordColumn<FileQuorvaneCompressed>> columns = makeContainedFileColumns();
    return columns;
}

// Integer division truncates, so 700 gives 116. A caption wider than that wins: 200 twips (33
// pixels) with an 80-pixel caption gives 80.
int defaultWidthPixels(const ColumnDef& column, int captionWidth) {
    // 1500 becomes 250 pixels, 700 becomes about 117, 200 about 33.
    return std::max(column.widthTwips / 6, captionWidth);
}

QString oneLine(const QString& text) {
    // Text without line breaks is returned as it is.
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString result = text;
    // CRLF is replaced first so it becomes one separator: "a\r\nb" gives "a - b", not "a -  - b".
    result.replace(QLatin1String("\r\n"), QLatin1String(" - "));
    result.replace(u'\r', QLatin1String(" - "));
    result.replace(u'\n', QLatin1String(" - "));
    return result;
}

} // namespace QuorvaneGui
