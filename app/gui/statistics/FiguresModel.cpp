/*
 * A read-only flat table model. Its columns and their formats are fixed at construction, and
 * setRows replaces all rows and their tags at once. data() formats each cell by its column's
 * Format for display, returns the raw value for UserRole, and aligns everything but text columns
 * to the right.
 */
#include "statistics/FiguresModel.h"

#include <QLocale>

namespace QuorvaneGui {

FiguresModel::FiguresModel(QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)) {
}

void FiguresModel::setRows(QList<QVariantList> rows, QVariantList tags) {
    // The reset makes attached views drop every row at once. Tags are matched to rows only by
    // index, and tag() of a row without one gives an invalid QVariant.
    beginResetModel();
    m_rows = std::move(rows);
    m_tags = std::move(tags);
    endResetModel();
}

int FiguresModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FiguresModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant FiguresModel::data(const QModelIndex& index, int role) const {
    // Rejects invalid indexes, indexes of another model and out-of-range rows or columns before
    // the lists are indexed.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    // A row shorter than the columns gives an invalid value here. A Size or Number column then
    // shows 0, a Text column an empty string.
    const QVariant value = m_rows[index.row()].value(index.column());
    const Format kind = m_columns[index.column()].Kind;
    switch (role) {
    case Qt::DisplayRole:
        if (kind == Format::Size)
            return QLocale().formattedDataSize(value.toLongLong());
        if (kind == Format::Number)
            return QLocale().toString(value.toLongLong());
        return value.toString();
    // The value comes back unformatted, so numbers compare as numbers and not as their formatted
    // text.
    case Qt::UserRole:
        return value;
    case Qt::TextAlignmentRole:
        return kind == Format::Text ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                    : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant FiguresModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the horizontal header has titles; rows are unnumbered.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_columns.size())
        return {};
    return m_columns[section].Title;
}

} // namespace QuorvaneGui
