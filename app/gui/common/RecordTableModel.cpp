/*
 * Turns the values a subclass reads per cell (cellText, cellNumber) into the roles a view asks
 * for, choosing the text by each column's CellKind. A number that is NaN means not known: its cell
 * is blank and its tool tip says so. Edits go the other way. setData checks and trims the text,
 * writes it through setCellText, and then signals the change.
 */
#include "common/RecordTableModel.h"

#include "FileDetails.h"
#include "catalogue/Formatting.h"
#include "common/CellText.h"
#include "common/FileTypeIcons.h"
#include "common/RowTag.h"

#include <cmath>

namespace QuorvaneGui {

namespace {

QString numberText(double value) {
    // Grouped digits, whatever the locale's default ("700,000,000").
    QLocale locale = QuorvaneSDK::Formatting::numberLocale();
    // Only clearing OmitGroupSeparator forces grouping; the separators themselves are the number
    // locale's.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    // Whole values get no decimals and others get two: 1234.5 becomes "1,234.50" where the group
    // separator is a comma.
    const bool whole = std::isfinite(value) && value == std::floor(value);
    return locale.toString(value, 'f', whole ? 0 : 2);
}

QString dateText(double oleDate) {
    const QuorvaneSDK::Date date(oleDate);
    // A null date gives an empty cell.
    if (date.isNull())
        return QString();
    const QLocale locale;
    return locale.toString(date.toDateTime(), shortDateTimeFormat(locale));
}

} // namespace

QString RecordTableModel::displayText(int row, int column, CellKind kind) const {
    // Checked once here for every non-text kind, so the cases below only see known numbers.
    if (kind != CellKind::Text && std::isnan(cellNumber(row, column)))
        return QString(); // not known: left blank
    switch (kind) {
    case CellKind::Text:
        return cellText(row, column);
    case CellKind::Number:
        return numberText(cellNumber(row, column));
    case CellKind::Size:
        return sizeText(cellNumber(row, column));
    case CellKind::Date:
        return dateText(cellNumber(row, column));
    case CellKind::Boolean:
        // Any non-zero value reads True.
        return cellNumber(row, column) != 0.0 ? QStringLiteral("True") : QStringLiteral("False");
    }
    return QString();
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    const ColumnDef& def = columnDef(column);
    switch (role) {
    case Qt::DisplayRole:
        return displayText(row, column, def.kind);
    case Qt::EditRole:
        // Editors get the raw value, not the formatted text.
        return def.kind == CellKind::Text ? QVariant(cellText(row, column))
                                          : QVariant(cellNumber(row, column));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(def.alignment);
    case Qt::DecorationRole:
        // The name's column: the picture of the file's type.
        return column == 0 ? QVariant(fileTypeIcon(iconExtension(row))) : QVariant();
    case Qt::ToolTipRole:
        // Any non-text column holding NaN gets this tip. A Size cell otherwise shows its exact
        // byte count, such as "1,048,576 bytes".
        if (def.kind != CellKind::Text && std::isnan(cellNumber(row, column)))
            return QuorvaneApp::unknownCompressedSizeText();
        if (def.kind == CellKind::Size)
            return numberText(cellNumber(row, column)) + QStringLiteral(" bytes");
        return QVariant();
    case SortRole:
        return def.kind == CellKind::Text ? QVariant(cellText(row, column))
                                          : QVariant(sortNumber(row, column));
    case RowTagRole:
        return rowTag(recordId(row));
    case IdRole:
        return recordId(row);
    default:
        return QVariant();
    }
}

int RecordTableModel::columnOf(ColumnId id) const {
    // A linear scan; the first matching column wins.
    for (int column = 0; column < columnCount(); ++column)
        if (columnDef(column).id == id)
            return column;
    return -1;
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only column headers; rows have none.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QVariant();
    const ColumnDef& def = columnDef(section);
    if (role == Qt::DisplayRole)
        return def.caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(def.alignment);
    return QVariant();
}

Qt::ItemFlags RecordTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (columnDef(index.column()).editable)
        result |= Qt::ItemIsEditable;
    return result;
}

bool RecordTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        !columnDef(index.column()).editable)
        return false;
    // A name is never made empty or blank by an edit.
    const QString text = value.toString().trimmed();
    // An unchanged name would signal an edit that changed nothing; returning false leaves the
    // model untouched.
    if (text.isEmpty() || text == cellText(index.row(), index.column()))
        return false;
    // The record is written before both signals, so receivers of cellEdited already read the new
    // text.
    setCellText(index.row(), index.column(), text);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole, SortRole});
    emit cellEdited(recordId(index.row()), index.column(), text);
    return true;
}

} // namespace QuorvaneGui
