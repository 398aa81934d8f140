#pragma once
// Sorts a file list by the value of the column (RecordTableModel::SortRole):
// sizes and dates as numbers, texts ignoring letter case; never by the text
// a cell shows ("9 KB" before "10 KB").

#include <QSortFilterProxyModel>

#include <vector>

namespace QuorvaneGui {

class GridSortProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit GridSortProxy(QObject* parent = nullptr);

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // The sort values of the column, read once per sort: comparing them is
    // far cheaper than reading two records (each a cache miss in a large
    // list) for every one of the n log n comparisons.
    std::vector<double> m_numberKeys;
    QList<QString> m_textKeys; // case-folded
};

} // namespace QuorvaneGui
