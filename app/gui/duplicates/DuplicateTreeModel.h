#pragma once
// The duplicate groups as a tree: a group per top row (its name, the size
// of each copy, how many copies, how many of them are on a connected
// medium, its confidence), its copies below it (medium, folder,
// connected). Whether a medium is connected is asked of a function, so
// the rows follow the mount table without a new read.

#include "catalogue/CopyRow.h"

#include <QAbstractItemModel>
#include <QHash>
#include <functional>

namespace QuorvaneGui {

class DuplicateTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { File, Size, Medium, Folder, Connected, Confidence, ColumnCount };

    explicit DuplicateTreeModel(QObject* parent = nullptr);

    void setGroups(QList<QuorvaneSDK::DuplicateGroup> groups, QHash<qint32, QString> labels);
    using ConnectedTest = std::function<bool(qint32 IDMedia)>;
    void setConnectedTest(ConnectedTest test);
    // The connected column is read again (the mount table changed).
    void connectionsChanged();

    const QList<QuorvaneSDK::DuplicateGroup>& groups() const { return m_groups; }
    // The copy at an index of a copy row; nullptr for a group row.
    const QuorvaneSDK::CopyRow* copyAt(const QModelIndex& index) const;

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVariant groupData(const QuorvaneSDK::DuplicateGroup& group, int column, int role) const;
    QVariant copyData(const QuorvaneSDK::CopyRow& copy, int column, int role) const;
    bool connected(qint32 IDMedia) const { return m_connected && m_connected(IDMedia); }

    QList<QuorvaneSDK::DuplicateGroup> m_groups;
    QHash<qint32, QString> m_labels;
    ConnectedTest m_connected;
};

} // namespace QuorvaneGui
