#pragma once
// Sorts a file list by the value of the column (RecordTableModel::SortRole):
// sizes and dates as numbers, texts ignoring letter case; never by the text
// a cell shows ("9 KB" before "10 KB").

#include <QSortFilterProxyModel>

namespace QuorvaneGui {

class GridSortProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit GridSortProxy(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

} // namespace QuorvaneGui
