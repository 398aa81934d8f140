/*
 * Two table models for the browser: FileListModel lists catalogued files and lets the Name column
 * be edited once a renamer is set; ContainedListModel lists entries inside archives and is never
 * editable. Each cell serves locale-formatted text for display and a raw value under SortRole, so
 * sorting follows bytes and dates rather than text. Every row also answers IdRole with its record
 * id and RowTagRole with an "ID:<n>" tag that idFromRowTag reads back. Each list is replaced whole
 * with a model reset.
 */
#include "FileListModel.h"

#include <QLocale>

namespace QuorvaneGui {

using QuorvaneSDK::FileQuorvane;
using QuorvaneSDK::FileQuorvaneCompressed;

namespace {

QString dateText(const QuorvaneSDK::Date& date) {
    // A null date shows as an empty cell.
    return date.isNull() ? QString() : QLocale().toString(date.toDateTime(), QLocale::ShortFormat);
}

QVariant dateValue(const QuorvaneSDK::Date& date) {
    // The numeric form orders rows by time rather than by the locale's date text.
    return date.toDouble();
}

QString sizeText(double bytes) {
    // One decimal in 1024-based units: 1536 bytes shows as "1.5 KB"; fractions of a byte are
    // dropped by the cast.
    return QLocale().formattedDataSize(static_cast<qint64>(bytes), 1,
                                       QLocale::DataSizeTraditionalFormat);
}

QString tagOf(qint32 id) {
    return QStringLiteral("ID:") + QString::number(id);
}

} // namespace

qint32 idFromRowTag(const QString& tag) {
    // A missing prefix or a non-number after it gives 0: "ID:42" gives 42, "ID:x" gives 0, the
    // same as "ID:0".
    if (!tag.startsWith(QLatin1String("ID:")))
        return 0;
    bool ok = false;
    const qint32 id = tag.mid(3).toInt(&ok);
    return ok ? id : 0;
}

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent) {
}

void FileListModel::setFiles(const QList<FileQuorvane>& files) {
    // The reset makes views drop every index and selection into the old list.
    beginResetModel();
    m_files = files;
    endResetModel();
}

void FileListModel::setFileName(int row, const QString& name) {
    if (row < 0 || row >= m_files.size())
        return;
    m_files[row].Name = name;
    // Only the one Name cell is announced as changed, so views keep their selection and scroll
    // position.
    emit dataChanged(index(row, Name), index(row, Name));
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_files.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    // Rows past the list are refused here; a column past the last falls to the switch's default.
    if (!index.isValid() || index.row() >= m_files.size())
        return QVariant();
    const FileQuorvane& f = m_files.at(index.row());
    if (role == RowTagRole)
        return tagOf(f.id);
    if (role == IdRole)
        return f.id;
    if (role == Qt::TextAlignmentRole)
        return index.column() == Size ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    // EditRole gets the display text, so the editor opens with the current name.
    const bool display = role == Qt::DisplayRole || role == Qt::EditRole;
    if (!display && role != SortRole)
        return QVariant();
    switch (index.column()) {
    case Name:
        // Lower-cased for sorting, so "apple" and "Banana" sort alphabetically regardless of case.
        return role == SortRole ? QVariant(f.Name.toLower()) : QVariant(f.Name);
    case Size:
        return role == SortRole ? QVariant(f.Size) : QVariant(sizeText(f.Size));
    case Type:
        // Type, Folder and Extension give the same text for every role, so they sort by the text
        // shown.
        return f.Description;
    case Modified:
        return role == SortRole ? dateValue(f.DateModified) : QVariant(dateText(f.DateModified));
    case Created:
        return role == SortRole ? dateValue(f.DateCreated) : QVariant(dateText(f.DateCreated));
    case Folder:
        return f.FolderName;
    case Extension:
        return f.Extension;
    default:
        return QVariant();
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // captions is indexed by section, so its order must match the column enum.
    static const char* const captions[] = {"Name",    "Size",   "Type",     "Modified",
                                           "Created", "Folder", "Extension"};
    return section >= 0 && section < ColumnCount ? QVariant(QString::fromLatin1(captions[section]))
                                                 : QVariant();
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Names become editable only when a renamer callback is set.
    if (index.isValid() && index.column() == Name && m_renamer)
        f |= Qt::ItemIsEditable;
    return f;
}

bool FileListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.column() != Name || !m_renamer)
        return false;
    const QString name = value.toString().trimmed();
    // Trimmed input that is empty or equals the current name is rejected without calling the
    // renamer.
    if (name.isEmpty() || name == m_files.at(index.row()).Name)
        return false;
    // The renamer sees the row before the change and can refuse; the model changes only after it
    // agrees.
    if (!m_renamer(m_files.at(index.row()), name))
        return false;
    setFileName(index.row(), name);
    return true;
}

ContainedListModel::ContainedListModel(QObject* parent) : QAbstractTableModel(parent) {
}

void ContainedListModel::setEntries(const QList<FileQuorvaneCompressed>& entries) {
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

int ContainedListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int ContainedListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ContainedListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size())
        return QVariant();
    const FileQuorvaneCompressed& e = m_entries.at(index.row());
    if (role == RowTagRole)
        return tagOf(e.id);
    if (role == IdRole)
        return e.id;
    if (role == Qt::TextAlignmentRole)
        return index.column() == Size || index.column() == Packed || index.column() == Ratio
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant();
    // No EditRole here, matching that archive entries cannot be renamed.
    if (role != Qt::DisplayRole && role != SortRole)
        return QVariant();
    const bool sort = role == SortRole;
    switch (index.column()) {
    case Name:
        return sort ? QVariant(e.Name.toLower()) : QVariant(e.Name);
    case Path:
        return e.FolderName;
    case Size:
        return sort ? QVariant(e.Size) : QVariant(sizeText(e.Size));
    case Packed:
        return sort ? QVariant(e.FileCompressedSize) : QVariant(sizeText(e.FileCompressedSize));
    case Ratio:
        // A ratio of 45 shows as "45%" but sorts as the number 45.
        return sort ? QVariant(e.FileCompressionRatio)
                    : QVariant(QString::number(e.FileCompressionRatio) + QLatin1Char('%'));
    case Modified:
        return sort ? dateValue(e.DateModified) : QVariant(dateText(e.DateModified));
    case Archive:
        // The Archive column shows the containing file's name.
        return e.ParentFile.Name;
    default:
        return QVariant();
    }
}

QVariant ContainedListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Indexed by section, so the order must match ContainedListModel's column enum.
    static const char* const captions[] = {"Name",  "Path",     "Size",   "Packed",
                                           "Ratio", "Modified", "Archive"};
    return section >= 0 && section < ColumnCount ? QVariant(QString::fromLatin1(captions[section]))
                                                 : QVariant();
}

} // namespace QuorvaneGui
