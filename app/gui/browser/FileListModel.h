#pragma once
// The rows of the browser's two lists: the files of a folder and the entries
// of an archive. One model over the records (no widget per cell); the sort
// role gives each cell's value, so a sort proxy orders sizes and dates by
// value. Each row carries the tag "ID:" + its key.

#include "foundation/Records.h"

#include <QAbstractTableModel>
#include <functional>

namespace QuorvaneGui {

enum ListRole { SortRole = Qt::UserRole + 1, RowTagRole, IdRole };

// "ID:42" gives 42; anything else 0.
qint32 idFromRowTag(const QString& tag);

class FileListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Name, Size, Type, Modified, Created, Folder, Extension, ColumnCount };

    using Renamer = std::function<bool(const QuorvaneSDK::FileQuorvane& file, const QString& name)>;

    explicit FileListModel(QObject* parent = nullptr);

    void setFiles(const QList<QuorvaneSDK::FileQuorvane>& files);
    const QList<QuorvaneSDK::FileQuorvane>& files() const { return m_files; }
    const QuorvaneSDK::FileQuorvane& file(int row) const { return m_files.at(row); }
    void setFileName(int row, const QString& name);
    // Called by an edit of the Name column; the cell takes the new name
    // when it returns true.
    void setRenamer(Renamer renamer) { m_renamer = std::move(renamer); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    QList<QuorvaneSDK::FileQuorvane> m_files;
    Renamer m_renamer;
};

class ContainedListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Name, Path, Size, Packed, Ratio, Modified, Archive, ColumnCount };

    explicit ContainedListModel(QObject* parent = nullptr);

    void setEntries(const QList<QuorvaneSDK::FileQuorvaneCompressed>& entries);
    const QList<QuorvaneSDK::FileQuorvaneCompressed>& entries() const { return m_entries; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<QuorvaneSDK::FileQuorvaneCompressed> m_entries;
};

} // namespace QuorvaneGui
