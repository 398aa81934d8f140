#pragma once
// The order of a grid's rows by one column, worked out from plain records
// and the column's reader alone, so that it can run on any thread: nothing
// here touches a model, a widget or any other Qt GUI type.

#include "common/ReportColumns.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace QuorvaneGui {

// Asked now and then while an order is worked out: true when nobody waits
// for it any more.
using CancelCheck = std::function<bool()>;

namespace RowOrderDetail {

// How often a long loop asks whether it should stop.
constexpr int kCheckEvery = 4096;

// Sorts (key, row) pairs stably: rows with equal keys keep their order,
// in both directions.
template <class Key>
std::vector<int> orderOf(std::vector<std::pair<Key, int>>& keyed, Qt::SortOrder order,
                         const CancelCheck& cancelled) {
    if (cancelled && cancelled())
        return {};
    if (order == Qt::AscendingOrder)
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    else
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return b.first < a.first; });
    std::vector<int> rows;
    rows.reserve(keyed.size());
    for (const auto& k : keyed)
        rows.push_back(k.second);
    return rows;
}

} // namespace RowOrderDetail

// The sort value of a number cell: an unknown number (NaN) sorts before
// every known one, so that the order stays strict.
inline double sortableNumber(double n) {
    return std::isnan(n) ? -std::numeric_limits<double>::infinity() : n;
}

// The rows of `records` in the order of `column`: element i is the record
// shown at position i. Texts sort ignoring letter case, every other kind
// by its number. Empty when `cancelled` said stop.
template <class R>
std::vector<int> rowOrder(const QList<R>& records, const RecordColumn<R>& column,
                          Qt::SortOrder order, const CancelCheck& cancelled = {}) {
    using namespace RowOrderDetail;
    const int rows = int(records.size());
    if (column.def.kind == CellKind::Text) {
        std::vector<std::pair<QString, int>> keyed;
        keyed.reserve(size_t(rows));
        for (int row = 0; row < rows; ++row) {
            if (row % kCheckEvery == 0 && cancelled && cancelled())
                return {};
            const R& record = records.at(row);
            keyed.emplace_back(column.text ? column.text(record).toCaseFolded() : QString(), row);
        }
        return orderOf(keyed, order, cancelled);
    }
    std::vector<std::pair<double, int>> keyed;
    keyed.reserve(size_t(rows));
    for (int row = 0; row < rows; ++row)
        keyed.emplace_back(sortableNumber(column.number ? column.number(records.at(row)) : 0.0),
                           row);
    return orderOf(keyed, order, cancelled);
}

} // namespace QuorvaneGui
