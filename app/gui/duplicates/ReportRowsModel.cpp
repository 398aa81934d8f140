/*
 * Holds a report's rows as a flat table. setRows replaces the whole list inside a model reset, so
 * attached views drop any old indexes. data answers each role from the row at the index: text
 * comes from cells by column, the sort value comes from order for the first column, and the text
 * colour is a brush made from colour.
 */
#include "duplicates/ReportRowsModel.h"

#include <QBrush>

namespace QuorvaneGui {

ReportRowsModel::ReportRowsModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), m_headers(std::move(headers)) {
}

void ReportRowsModel::setRows(QList<ReportRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int ReportRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ReportRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant ReportRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ReportRow& r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // QStringList::value gives an empty string for a column past the row's cells, so a short
        // row shows blank cells rather than failing.
        return r.cells.value(index.column());
    case Qt::UserRole:
        // UserRole is the sort value. Column 0 uses order when the row sets it; every other
        // column, and column 0 without order, sorts by its text.
        return index.column() == 0 && r.order.isValid() ? r.order : r.cells.value(index.column());
    case Qt::ForegroundRole:
        // An invalid colour returns no brush, so the view keeps its own text colour.
        return r.colour.isValid() ? QVariant(QBrush(r.colour)) : QVariant();
    default:
        return {};
    }
}

QVariant ReportRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace QuorvaneGui
