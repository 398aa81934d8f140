#pragma once
// Shows the rows of a file list (a RecordTableModel) in the order of one
// column: sizes and dates as numbers, texts ignoring letter case; never by
// the text a cell shows ("9 KB" before "10 KB").
//
// A long list is ordered on a pool thread from a snapshot of its records,
// so that sorting 100,000 rows never stalls the window: the rows keep their
// order until the new one is ready, then take it in one layout change (the
// selection and the current row follow their records). A newer request,
// or rows replaced meanwhile, make the older order void. Rows edited in
// place keep their position until the next sort; rows added or replaced
// are sorted again by the order in force.

#include <QAbstractProxyModel>

#include <vector>

template <class T>
class QFutureWatcher;

namespace QuorvaneGui {

class GridSortProxy : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit GridSortProxy(QObject* parent = nullptr);
    ~GridSortProxy() override;

    void setSourceModel(QAbstractItemModel* source) override;

    // Column -1 shows the rows in the model's own order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_column; }
    Qt::SortOrder sortOrder() const { return m_order; }
    // True while an order is being worked out on the pool thread.
    bool isSorting() const { return m_pending != nullptr; }
    // Lists of at least this many rows are ordered on the pool thread;
    // shorter ones at once, which costs less than a frame.
    void setBackgroundFrom(int rows) { m_backgroundFrom = rows; }
    int backgroundFrom() const { return m_backgroundFrom; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    // Captions come from the model even while it has no rows.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

signals:
    // The rows now show the order last asked for.
    void sortApplied();
    // An order began or stopped being worked out on the pool thread.
    void sortingChanged(bool sorting);

private:
    using Watcher = QFutureWatcher<std::vector<int>>;

    void connectSource(QAbstractItemModel* source);
    void resetOrder();
    void requestOrder();
    void startOrder();
    void dropPending();
    void stopPending(); // dropPending, told
    void applyOrder(std::vector<int> rows);
    void rowsAboutToBeAdded(const QModelIndex& parent, int first, int last);
    void rowsAdded(const QModelIndex& parent, int first, int last);
    void cellsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                      const QList<int>& roles);
    void beginSourceReset();
    void endSourceReset();

    std::vector<int> m_sourceRow; // per row shown: the model's row
    std::vector<int> m_shownRow;  // per model row: the row shown
    int m_column = -1;
    Qt::SortOrder m_order = Qt::AscendingOrder;
    int m_backgroundFrom = 5000;
    Watcher* m_pending = nullptr;
    QList<QMetaObject::Connection> m_sourceConnections;
};

} // namespace QuorvaneGui
