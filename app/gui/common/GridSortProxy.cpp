/*
 * Keeps two mirror tables, m_sourceRow (shown row to model row) and m_shownRow (model row to shown
 * row), and rebuilds both whenever an order is applied, the model resets or rows are added. sort
 * and row additions go through requestOrder. requestOrder drops any pending order, then either
 * orders at once or hands the RecordTableModel's task to the global thread pool. A QFutureWatcher
 * carries the pool result back to applyOrder on this object's thread. Removals, moves and column
 * or layout changes of the model are handled as resets.
 */
#include "common/GridSortProxy.h"

#include "common/RecordTableModel.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <numeric>

namespace QuorvaneGui {

GridSortProxy::GridSortProxy(QObject* parent) : QAbstractProxyModel(parent) {
}

GridSortProxy::~GridSortProxy() {
    // m_pending is cleared without sortingChanged. The cancelled pool lambda captures no this, so
    // it only touches the promise it shares.
    dropPending(); // nothing told: the grid that listens may be half gone
}

void GridSortProxy::setSourceModel(QAbstractItemModel* source) {
    // The reset opens before the pending order is dropped, so any sortingChanged(false) falls
    // inside it. The old source's connections are cut so its signals stop reaching these handlers.
    beginResetModel();
    stopPending();
    for (const QMetaObject::Connection& c : std::as_const(m_sourceConnections))
        disconnect(c);
    m_sourceConnections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source)
        connectSource(source);
    // Rows show in the new model's order until sort is called again; m_column and m_order are
    // kept.
    resetOrder();
    endResetModel();
}

void GridSortProxy::connectSource(QAbstractItemModel* source) {
    using M = QAbstractItemModel;
    auto& c = m_sourceConnections;
    c << connect(source, &M::modelAboutToBeReset, this, &GridSortProxy::beginSourceReset)
      << connect(source, &M::modelReset, this, &GridSortProxy::endSourceReset)
      << connect(source, &M::rowsAboutToBeInserted, this, &GridSortProxy::rowsAboutToBeAdded)
      << connect(source, &M::rowsInserted, this, &GridSortProxy::rowsAdded)
      << connect(source, &M::dataChanged, this, &GridSortProxy::cellsChanged)
      << connect(source, &M::headerDataChanged, this,
                 [this](Qt::Orientation orientation, int first, int last) {
                     // Vertical headers follow the row order, so a change to some model rows is
                     // told as the whole shown range; with no rows nothing is emitted.
                     if (orientation == Qt::Horizontal)
                         emit headerDataChanged(orientation, first, last);
                     else if (rowCount() > 0)
                         emit headerDataChanged(orientation, 0, rowCount() - 1);
                 });
    // The file lists never remove, move or lay out rows otherwise; should a
    // model do so, the rows start again from its order.
    const auto before = [this] { beginSourceReset(); };
    const auto after = [this] { endSourceReset(); };
    c << connect(source, &M::rowsAboutToBeRemoved, this, before)
      << connect(source, &M::rowsRemoved, this, after)
      << connect(source, &M::rowsAboutToBeMoved, this, before)
      << connect(source, &M::rowsMoved, this, after)
      << connect(source, &M::columnsAboutToBeInserted, this, before)
      << connect(source, &M::columnsInserted, this, after)
      << connect(source, &M::columnsAboutToBeRemoved, this, before)
      << connect(source, &M::columnsRemoved, this, after)
      << connect(source, &M::columnsAboutToBeMoved, this, before)
      << connect(source, &M::columnsMoved, this, after)
      << connect(source, &M::layoutAboutToBeChanged, this, before)
      << connect(source, &M::layoutChanged, this, after);
}

// The model's own order.
void GridSortProxy::resetOrder() {
    // Identity tables: with 3 model rows both vectors become {0, 1, 2}; with no source both are
    // empty.
    const int rows = sourceModel() ? sourceModel()->rowCount() : 0;
    m_sourceRow.resize(size_t(rows));
    std::iota(m_sourceRow.begin(), m_sourceRow.end(), 0);
    m_shownRow = m_sourceRow;
}

void GridSortProxy::sort(int column, Qt::SortOrder order) {
    m_column = column;
    m_order = order;
    requestOrder();
}

void GridSortProxy::dropPending() {
    if (!m_pending)
        return;
    Watcher* watcher = m_pending;
    m_pending = nullptr;
    // Cleared first and disconnected, so isSorting is false at once and the watcher's finished
    // handler can never apply this order.
    watcher->disconnect(this);
    watcher->cancel(); // the pool thread stops at its next check
    watcher->deleteLater();
}

void GridSortProxy::stopPending() {
    if (!isSorting())
        return;
    dropPending();
    emit sortingChanged(false);
}

void GridSortProxy::requestOrder() {
    // A request that replaces a pending one is not told as an end.
    const bool wasSorting = isSorting();
    dropPending();
    startOrder();
    if (isSorting() != wasSorting)
        emit sortingChanged(isSorting());
}

void GridSortProxy::startOrder() {
    const auto* model = qobject_cast<const RecordTableModel*>(sourceModel());
    // With no usable column, the identity order still goes through applyOrder, so persistent
    // indexes follow their records back to model order.
    if (!model || m_column < 0 || m_column >= model->columnCount()) {
        std::vector<int> rows(m_sourceRow.size());
        std::iota(rows.begin(), rows.end(), 0);
        applyOrder(std::move(rows));
        return;
    }
    RecordTableModel::OrderTask task = model->orderTask(m_column, m_order);
    // Below m_backgroundFrom rows the task runs here with an empty cancel check. With the default
    // 5000, a 4999-row list sorts at once and a 5000-row one on the pool.
    if (model->rowCount() < m_backgroundFrom) {
        applyOrder(task({}));
        return;
    }
    // The promise is shared by the watcher and the pool lambda, so it lives as long as either
    // needs it.
    auto promise = std::make_shared<QPromise<std::vector<int>>>();
    auto* watcher = new Watcher(this);
    m_pending = watcher;
    connect(watcher, &Watcher::finished, this, [this, watcher] {
        // A watcher dropped meanwhile is no longer m_pending, and its result is ignored.
        if (watcher != m_pending)
            return;
        m_pending = nullptr;
        watcher->deleteLater();
        QFuture<std::vector<int>> future = watcher->future();
        // A cancelled run adds no result, so the rows keep their order; sortingChanged(false) is
        // emitted either way.
        if (!future.isCanceled() && future.resultCount() > 0)
            applyOrder(future.takeResult());
        emit sortingChanged(false);
    });
    watcher->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, task = std::move(task)] {
        // The task gets a check it may call to stop early once dropPending cancels the watcher.
        std::vector<int> rows = task([&promise] { return promise->isCanceled(); });
        if (!promise->isCanceled())
            promise->addResult(std::move(rows));
        promise->finish();
    });
}

// One layout change, whatever the number of rows; persistent indexes (the
// selection, the current row) stay on their records.
void GridSortProxy::applyOrder(std::vector<int> rows) {
    const int count = sourceModel() ? sourceModel()->rowCount() : 0;
    // The task was built for the row count at request time. If rows were added or replaced since,
    // the sizes differ and this order is discarded.
    if (int(rows.size()) != count || int(m_sourceRow.size()) != count)
        return; // an order for other rows: a newer request follows
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Each persistent index is first turned into its model row. Example: with shown order {2,0,1},
    // a selection on shown row 0 is model row 2. With the new order {1,2,0}, m_shownRow[2] is 1,
    // so the selection moves to shown row 1.
    const QModelIndexList before = persistentIndexList();
    QList<int> recordRows;
    recordRows.reserve(before.size());
    for (const QModelIndex& index : before)
        recordRows << m_sourceRow.at(size_t(index.row()));
    m_sourceRow = std::move(rows);
    for (int shown = 0; shown < count; ++shown)
        m_shownRow[size_t(m_sourceRow[size_t(shown)])] = shown;
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after << createIndex(m_shownRow[size_t(recordRows[i])], before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    emit sortApplied();
}

void GridSortProxy::beginSourceReset() {
    // A pending order counts the old rows; it is dropped, and its end told, before the reset
    // opens.
    stopPending();
    beginResetModel();
}

// Replaced rows are sorted by the order in force: short lists before they
// are shown, long ones on the pool thread.
void GridSortProxy::endSourceReset() {
    resetOrder();
    const auto* model = qobject_cast<const RecordTableModel*>(sourceModel());
    const bool sorted = model && m_column >= 0 && m_column < model->columnCount();
    // Sorting short lists before endResetModel lets views see sorted rows at once, with no second
    // layout change. Long lists show model order until the pool result arrives.
    const bool now = sorted && model->rowCount() < m_backgroundFrom;
    if (now) {
        m_sourceRow = model->orderTask(m_column, m_order)({});
        for (size_t shown = 0; shown < m_sourceRow.size(); ++shown)
            m_shownRow[size_t(m_sourceRow[shown])] = int(shown);
    }
    endResetModel();
    if (now)
        emit sortApplied();
    else if (sorted)
        requestOrder();
}

// Added rows come last until they are sorted with the others.
void GridSortProxy::rowsAboutToBeAdded(const QModelIndex& parent, int first, int last) {
    // This proxy is a flat list; insertions under a parent are ignored.
    if (parent.isValid())
        return;
    stopPending();
    const int shown = int(m_sourceRow.size());
    // New rows always open at the end of the shown rows, wherever the model inserts them. For
    // example, with 10 shown rows, model rows 3 to 4 become shown rows 10 and 11.
    beginInsertRows({}, shown, shown + last - first);
}

void GridSortProxy::rowsAdded(const QModelIndex& parent, int first, int last) {
    if (parent.isValid())
        return;
    const int added = last - first + 1;
    // Model rows at or after the insert point moved down by the number added. Example: m_sourceRow
    // {1,0} with one row inserted at 1 becomes {2,0}, then 1 is appended, giving {2,0,1}.
    // m_shownRow is then rebuilt to {1,2,0}.
    for (int& row : m_sourceRow)
        if (row >= first)
            row += added;
    for (int row = first; row <= last; ++row)
        m_sourceRow.push_back(row);
    m_shownRow.resize(m_sourceRow.size());
    for (size_t shown = 0; shown < m_sourceRow.size(); ++shown)
        m_shownRow[size_t(m_sourceRow[shown])] = int(shown);
    endInsertRows();
    // With a sort column set, the whole list, the new rows included, is ordered again.
    if (m_column >= 0)
        requestOrder();
}

void GridSortProxy::cellsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                 const QList<int>& roles) {
    if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.parent().isValid())
        return;
    // A single row maps to one shown row and keeps its place, even when the edited value would
    // move it under the current order.
    if (topLeft.row() == bottomRight.row()) {
        const QModelIndex first = mapFromSource(topLeft);
        if (first.isValid())
            emit dataChanged(first, index(first.row(), bottomRight.column()), roles);
        return;
    }
    // Several rows are scattered over the order: tell them as one range.
    emit dataChanged(index(0, topLeft.column()), index(rowCount() - 1, bottomRight.column()),
                     roles);
}

QModelIndex GridSortProxy::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex GridSortProxy::parent(const QModelIndex&) const {
    return {};
}

QModelIndex GridSortProxy::sibling(int row, int column, const QModelIndex&) const {
    // The given index is ignored: in a flat list every sibling is a top-level index.
    return index(row, column);
}

int GridSortProxy::rowCount(const QModelIndex& parent) const {
    // The count comes from m_sourceRow, so between the model's rowsAboutToBeInserted and rowsAdded
    // it is still the old count.
    return parent.isValid() ? 0 : int(m_sourceRow.size());
}

int GridSortProxy::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

bool GridSortProxy::hasChildren(const QModelIndex& parent) const {
    return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
}

QVariant GridSortProxy::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!sourceModel())
        return QVariant();
    if (orientation == Qt::Horizontal)
        return sourceModel()->headerData(section, orientation, role);
    if (section < 0 || section >= rowCount())
        return QVariant();
    // Vertical sections are shown rows, mapped to the model row whose header they carry.
    return sourceModel()->headerData(m_sourceRow[size_t(section)], orientation, role);
}

QModelIndex GridSortProxy::mapToSource(const QModelIndex& proxyIndex) const {
    // Indexes from another model or past the shown rows map to an invalid index.
    if (!proxyIndex.isValid() || !sourceModel() || proxyIndex.model() != this ||
        size_t(proxyIndex.row()) >= m_sourceRow.size())
        return {};
    return sourceModel()->index(m_sourceRow[size_t(proxyIndex.row())], proxyIndex.column());
}

QModelIndex GridSortProxy::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid() || sourceIndex.model() != sourceModel() ||
        size_t(sourceIndex.row()) >= m_shownRow.size())
        return {};
    return createIndex(m_shownRow[size_t(sourceIndex.row())], sourceIndex.column());
}

} // namespace QuorvaneGui
