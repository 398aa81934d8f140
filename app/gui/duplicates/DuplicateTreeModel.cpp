/*
 * Serves the duplicate groups to a QTreeView as a two-level tree: top rows are groups, and their
 * children are the group's copies. Every index carries an internal id that tells its level, 0 for
 * a group and the group's row plus 1 for a copy. That lets parent and copyAt find the group
 * without a pointer. data sends each index to groupData or copyData. The connected state is asked
 * of the ConnectedTest on every call, so connectionsChanged only has to signal the Connected
 * column.
 */
#include "duplicates/DuplicateTreeModel.h"

#include <QBrush>
#include <QLocale>

namespace QuorvaneGui {

using QuorvaneSDK::CopyRow;
using QuorvaneSDK::DuplicateConfidence;
using QuorvaneSDK::DuplicateGroup;

namespace {

// Group rows carry id 0; a copy row carries its group's row + 1.
constexpr quintptr kGroupRow = 0;

// Sets the foreground of the Confidence column: green for same content and blue for same name,
// size and date. Brown is for same name and size, and is also the fallback for any other value.
QColor confidenceColour(DuplicateConfidence c) {
    switch (c) {
    case DuplicateConfidence::SameContent:
        return QColor(0x10, 0x70, 0x20);
    case DuplicateConfidence::SameNameSizeAndDate:
        return QColor(0x20, 0x30, 0x80);
    case DuplicateConfidence::SameNameAndSize:
        break;
    }
    return QColor(0x80, 0x50, 0x00);
}

} // namespace

DuplicateTreeModel::DuplicateTreeModel(QObject* parent) : QAbstractItemModel(parent) {
}

// A whole reset rather than row signals: views lose their persistent indexes and expanded rows.
// labels maps IDMedia to the text of the Medium column.
void DuplicateTreeModel::setGroups(QList<DuplicateGroup> groups, QHash<qint32, QString> labels) {
    beginResetModel();
    m_groups = std::move(groups);
    m_labels = std::move(labels);
    endResetModel();
}

// Refreshes at once so the Connected column follows the new test.
void DuplicateTreeModel::setConnectedTest(ConnectedTest test) {
    m_connected = std::move(test);
    connectionsChanged();
}

// Emits dataChanged for each group's Connected cell and for the span of its copy rows; a group
// without copies emits only its own cell.
void DuplicateTreeModel::connectionsChanged() {
    for (int g = 0; g < m_groups.size(); ++g) {
        const QModelIndex group = index(g, Connected);
        emit dataChanged(group, group);
        const int copies = int(m_groups.at(g).Copies.size());
        if (copies > 0)
            emit dataChanged(index(0, Connected, group), index(copies - 1, Connected, group));
    }
}

// For example, copy 2 of group 4 has internal id 5, so it is m_groups.at(4).Copies.at(2).
const CopyRow* DuplicateTreeModel::copyAt(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == kGroupRow)
        return nullptr;
    const DuplicateGroup& g = m_groups.at(int(index.internalId() - 1));
    return &g.Copies.at(index.row());
}

QModelIndex DuplicateTreeModel::index(int row, int column, const QModelIndex& parent) const {
    // Negative or out-of-range rows and columns, rows past the end, and children of copy rows all
    // give an invalid index.
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    if (!parent.isValid())
        return row < m_groups.size() ? createIndex(row, column, kGroupRow) : QModelIndex();
    if (parent.internalId() != kGroupRow || parent.row() >= m_groups.size() ||
        row >= m_groups.at(parent.row()).Copies.size())
        return {};
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex DuplicateTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kGroupRow)
        return {};
    // A copy's parent is column 0 of its group row, taken back from the id: id 5 gives group row
    // 4.
    return createIndex(int(child.internalId() - 1), 0, kGroupRow);
}

int DuplicateTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return int(m_groups.size());
    // Only column 0 of a group has children and copies have none, which keeps the tree at two
    // levels.
    if (parent.internalId() != kGroupRow || parent.column() != 0)
        return 0;
    return int(m_groups.at(parent.row()).Copies.size());
}

int DuplicateTreeModel::columnCount(const QModelIndex&) const {
    return ColumnCount;
}

QVariant DuplicateTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // copyAt returns null for group rows, which fall through to groupData.
    if (const CopyRow* copy = copyAt(index))
        return copyData(*copy, index.column(), role);
    return groupData(m_groups.at(index.row()), index.column(), role);
}

QVariant DuplicateTreeModel::groupData(const DuplicateGroup& g, int column, int role) const {
    const QLocale locale;
    // Non-display roles are answered first for the cells that use them; any other non-display role
    // yields an empty QVariant.
    if (role == Qt::ForegroundRole && column == Confidence)
        return QBrush(confidenceColour(g.Confidence));
    if (role == Qt::ToolTipRole && column == Size)
        return QStringLiteral("%1 bytes each; the copies beyond the first hold %2")
            .arg(locale.toString(g.Size), locale.formattedDataSize(g.wasted()));
    if (role == Qt::TextAlignmentRole && column == Size)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case File:
        return g.Copies.isEmpty() ? QString() : g.Copies.first().FileName;
    case Size:
        return locale.formattedDataSize(g.Size);
    case Medium:
        return QStringLiteral("%1 copies").arg(g.Copies.size());
    // Counts the group's copies whose medium passes the test: 3 copies with 2 media connected show
    // "2 of 3".
    case Connected: {
        int n = 0;
        for (const CopyRow& c : g.Copies)
            n += connected(c.IDMedia) ? 1 : 0;
        return QStringLiteral("%1 of %2").arg(n).arg(g.Copies.size());
    }
    case Confidence:
        return QuorvaneSDK::confidenceText(g.Confidence);
    default:
        return {};
    }
}

QVariant DuplicateTreeModel::copyData(const CopyRow& c, int column, int role) const {
    // The tooltip is the folder and file name joined as they are, with no separator added.
    if (role == Qt::ToolTipRole && (column == Folder || column == File))
        return c.FolderName + c.FileName;
    if (role == Qt::ForegroundRole && column == Connected && !connected(c.IDMedia))
        return QBrush(Qt::darkGray);
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case File:
        return c.FileName;
    case Medium:
        // A medium missing from the labels shows its id instead, for example "7".
        return m_labels.value(c.IDMedia, QString::number(c.IDMedia));
    case Folder:
        return c.FolderName;
    case Connected:
        return connected(c.IDMedia) ? QStringLiteral("connected") : QStringLiteral("not connected");
    default:
        return {};
    }
}

QVariant DuplicateTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractItemModel::headerData(section, orientation, role);
    // Ordered as the Column enum, so a section number indexes its name directly.
    static const char* const names[ColumnCount] = {"File",   "Size",      "Medium",
                                                   "Folder", "Connected", "Confidence"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(names[section]) : QVariant();
}

} // namespace QuorvaneGui
