#include "common/GridSortProxy.h"

#include "common/RecordTableModel.h"

namespace QuorvaneGui {

GridSortProxy::GridSortProxy(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(RecordTableModel::SortRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    // Rows edited in place keep their position until the user sorts again.
    setDynamicSortFilter(false);
}

bool GridSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    // The records' own comparison avoids two QVariants per comparison, which
    // matters when 100,000 rows are sorted.
    if (const auto* model = qobject_cast<const RecordTableModel*>(sourceModel()))
        return model->lessThan(left.row(), right.row(), left.column());
    return QSortFilterProxyModel::lessThan(left, right);
}

} // namespace QuorvaneGui
