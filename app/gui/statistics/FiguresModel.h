#pragma once
// A small read-only table of figures (largest files, totals by medium):
// rows of raw values shown formatted, sorted by the raw value (UserRole),
// each row with a tag the window uses to show what it stands for.

#include <QAbstractTableModel>

namespace QuorvaneGui {

class FiguresModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class Format { Text, Number, Size };
    struct Column {
        QString Title;
        Format Kind = Format::Text;
    };

    explicit FiguresModel(QList<Column> columns, QObject* parent = nullptr);

    void setRows(QList<QVariantList> rows, QVariantList tags);
    QVariant tag(int row) const { return m_tags.value(row); }
    Format format(int column) const { return m_columns.value(column).Kind; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<Column> m_columns;
    QList<QVariantList> m_rows;
    QVariantList m_tags;
};

} // namespace QuorvaneGui
