#pragma once
// The rows of a report window (a verification's findings, a comparison's
// differences, the files a checksum run passed over): texts by column, a
// colour for the rows that need the user's eye, and a tag per row.

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QVariant>

namespace QuorvaneGui {

struct ReportRow {
    QStringList cells;
    QColor colour;  // invalid: the view's text colour
    QVariant tag;   // what a double click acts on
    QVariant order; // sort value of the first column (default: its text)
};

class ReportRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ReportRowsModel(QStringList headers, QObject* parent = nullptr);

    void setRows(QList<ReportRow> rows);
    const ReportRow& row(int index) const { return m_rows.at(index); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_headers;
    QList<ReportRow> m_rows;
};

} // namespace QuorvaneGui
