#pragma once
// Table models over the records of a file list: one row per record, the
// cells read on demand from the column tables of ReportColumns.h (nothing is
// copied per cell). Every cell also gives its value for sorting (SortRole),
// so that sizes and dates sort as numbers whatever their text reads.

#include "common/ReportColumns.h"
#include "common/RowOrder.h"

#include <QAbstractTableModel>

namespace QuorvaneGui {

class RecordTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        SortRole = Qt::UserRole + 1, // QString for text columns, double for the others
        RowTagRole,                  // "ID:" + key
        IdRole,                      // the key (qint32)
    };

    using QAbstractTableModel::QAbstractTableModel;

    virtual const ColumnDef& columnDef(int column) const = 0;
    // The index of the column showing `id`; -1 when this grid has none.
    int columnOf(ColumnId id) const;
    virtual qint32 recordId(int row) const = 0;
    // The sort value of a number cell (see sortableNumber).
    double sortNumber(int row, int column) const { return sortableNumber(cellNumber(row, column)); }

    // Works out the order of the rows by a column (see rowOrder) from a
    // snapshot of the records taken when this is called: the task may run
    // on another thread while the model changes, and never reads the model.
    using OrderTask = std::function<std::vector<int>(const CancelCheck&)>;
    virtual OrderTask orderTask(int column, Qt::SortOrder order) const = 0;

    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // An in-place edit changed a cell: the record's key, the column and the
    // new text (trimmed, never empty). The record already holds it.
    void cellEdited(qint32 id, int column, const QString& text);

protected:
    // The extension whose picture the first column shows.
    virtual QString iconExtension(int row) const = 0;
    virtual QString cellText(int row, int column) const = 0;
    virtual double cellNumber(int row, int column) const = 0;
    virtual void setCellText(int row, int column, const QString& text) = 0;

private:
    QString displayText(int row, int column, CellKind kind) const;
};

// The model over one kind of record.
template <class R>
class RecordTableModelOf : public RecordTableModel {
public:
    RecordTableModelOf(const QList<RecordColumn<R>>& columns, QObject* parent)
        : RecordTableModel(parent), m_columns(columns) {}

    // Replaces every row at once (one reset, however many rows).
    void setRecords(QList<R> records) {
        beginResetModel();
        m_records = std::move(records);
        endResetModel();
    }
    void clear() { setRecords({}); }
    // Adds rows after the last one; the rows there stay where they are.
    void appendRecords(const QList<R>& records) {
        if (records.isEmpty())
            return;
        const int first = int(m_records.size());
        beginInsertRows({}, first, first + int(records.size()) - 1);
        m_records += records;
        endInsertRows();
    }
    const QList<R>& records() const { return m_records; }
    const R& record(int row) const { return m_records.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_records.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_columns.size());
    }
    const ColumnDef& columnDef(int column) const override { return m_columns.at(column).def; }
    qint32 recordId(int row) const override { return m_records.at(row).id; }
    // The records are shared with the task, not copied: a later change of
    // this model detaches its own list and leaves the task's as it was.
    OrderTask orderTask(int column, Qt::SortOrder order) const override {
        return [records = m_records, c = m_columns.at(column), order](const CancelCheck& stop) {
            return rowOrder(records, c, order, stop);
        };
    }

protected:
    QString iconExtension(int row) const override { return m_records.at(row).Extension; }
    QString cellText(int row, int column) const override {
        const auto& c = m_columns.at(column);
        return c.text ? c.text(m_records.at(row)) : QString();
    }
    double cellNumber(int row, int column) const override {
        const auto& c = m_columns.at(column);
        return c.number ? c.number(m_records.at(row)) : 0.0;
    }
    void setCellText(int row, int column, const QString& text) override {
        if (const auto& c = m_columns.at(column); c.setText)
            c.setText(m_records[row], text);
    }

private:
    const QList<RecordColumn<R>>& m_columns;
    QList<R> m_records;
};

class FileTableModel : public RecordTableModelOf<QuorvaneSDK::FileQuorvane> {
public:
    explicit FileTableModel(QObject* parent = nullptr)
        : RecordTableModelOf(fileColumns(), parent) {}
};

class ContainedFileTableModel : public RecordTableModelOf<QuorvaneSDK::FileQuorvaneCompressed> {
public:
    explicit ContainedFileTableModel(QObject* parent = nullptr)
        : RecordTableModelOf(containedFileColumns(), parent) {}
};

} // namespace QuorvaneGui
