#include "common/GridSortProxy.h"

#include "common/RecordTableModel.h"

namespace QuorvaneGui {

GridSortProxy::GridSortProxy(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(RecordTableModel::SortRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    // Rows edited in place keep their position until the user sorts again.
    setDynamicSortFilter(false);
}

void GridSortProxy::sort(int column, Qt::SortOrder order) {
    const auto* model = qobject_cast<const RecordTableModel*>(sourceModel());
    if (model && column >= 0 && column < model->columnCount()) {
        const int rows = model->rowCount();
        if (model->columnDef(column).kind == CellKind::Text) {
            m_textKeys.reserve(rows);
            for (int row = 0; row < rows; ++row)
                m_textKeys << model->sortText(row, column).toCaseFolded();
        } else {
            m_numberKeys.reserve(rows);
            for (int row = 0; row < rows; ++row)
                m_numberKeys.push_back(model->sortNumber(row, column));
        }
    }
    QSortFilterProxyModel::sort(column, order);
    m_textKeys = QList<QString>();
    m_numberKeys = std::vector<double>();
}

bool GridSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const auto l = size_t(left.row());
    const auto r = size_t(right.row());
    if (!m_numberKeys.empty() && l < m_numberKeys.size() && r < m_numberKeys.size())
        return m_numberKeys[l] < m_numberKeys[r];
    if (!m_textKeys.isEmpty() && l < size_t(m_textKeys.size()) && r < size_t(m_textKeys.size()))
        return m_textKeys[qsizetype(l)] < m_textKeys[qsizetype(r)];
    // The records' own comparison avoids two QVariants per comparison, which
    // matters when 100,000 rows are sorted.
    if (const auto* model = qobject_cast<const RecordTableModel*>(sourceModel()))
        return model->lessThan(left.row(), right.row(), left.column());
    return QSortFilterProxyModel::lessThan(left, right);
}

} // namespace QuorvaneGui
