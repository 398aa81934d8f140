#include "catalogue/FileStore.h"

#include "catalogue/AppendedTotals.h"
#include "catalogue/CatalogueError.h"
#include "catalogue/CatalogueSql.h"
#include "catalogue/FolderRow.h"
#include "catalogue/MediaStore.h"
#include "engine/BatchScope.h"
#include "engine/Database.h"
#include "engine/PreparedStatement.h"
#include "engine/RowValues.h"
#include "foundation/Errors.h"
#include "foundation/Helpers.h"

#include <QSet>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace QuorvaneSDK {

using namespace CatalogueSql;

namespace {

// Every statement of the file store. The per-file ones are prepared once
// and run with bound values.
namespace Sql {

enum Slot { AppendFile, DeleteById, DeleteByName, DeleteFolder };

// The columns a file row is appended with, in the order set_Files gives them.
const HotStatements::AppendTarget appendFile{
    QStringLiteral("Files"),
    QStringLiteral("IDFile"),
    {QStringLiteral("IDMedia"), QStringLiteral("FolderName"), QStringLiteral("FileName"),
     QStringLiteral("FileExtension"), QStringLiteral("FileSize"), QStringLiteral("FileDateCreated"),
     QStringLiteral("FileDateAccessed"), QStringLiteral("FileDateModified"),
     QStringLiteral("FileProperties"), QStringLiteral("FileDescription"),
     QStringLiteral("OptionalDescription"), QStringLiteral("Flag")},
    QStringLiteral("QuorvaneSDK.set_Files")};
const QString deleteById = QStringLiteral("delete from Files where IDFile = ?");
const QString deleteByName =
    QStringLiteral("delete from Files where IDMedia = ? and FolderName = ? and FileName = ?");
const QString deleteFolder =
    QStringLiteral("delete from Files where IDMedia = ? and FolderName = ?");
const QString lastId = QStringLiteral("SELECT Max(IDFile) AS Ultimo FROM Files");

QString fileById(qint32 id) {
    return QStringLiteral("select * from Files where IDFile = ") + QString::number(id);
}

QString rename(const FileQuorvane& f) {
    return QStringLiteral("UPDATE Files SET FileName = ") + quoted(f.Name) +
           QStringLiteral(" WHERE (((Files.IDFile)=") + QString::number(f.id) +
           QStringLiteral("))");
}

// A stored date of a listing as the server's text of it ("yyyy-MM-dd
// HH:mm:ss": the driver sets the ISO date style on every connection), which
// the server sends as it is; the driver would otherwise make a QDateTime of
// every timestamp, which costs more than the rest of a listed row.
QString listedDate(const QString& column, SqlSyntax dialect) {
    if (dialect != SqlSyntax::SqlServer)
        return column;
    return QStringLiteral("CAST(") + column + QStringLiteral(" AS TEXT) AS ") + column;
}

QString containedCount(qint32 id) {
    return QStringLiteral("select Count(IDFile) as Tot from FilesContained WHERE IDFile = ") +
           QString::number(id);
}

} // namespace Sql

qint64 wholeBytes(double size) {
    return std::isfinite(size) ? std::llround(size) : 0;
}

Date clampedDate(const Date& date) {
    return ClampDate1900(date);
}

qint64 monotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The fields of a listed file from a row of the listing's columns (IDFile,
// FolderName, FileName, FileExtension, FileSize, the three dates,
// FileProperties, FileDescription, OptionalDescription, Flag), as
// fileFromRow reads them by name. Values repeated from row to row share
// the copy kept in `shared`.
void fillListedFile(FileQuorvane& f, const RowValues& row, QSet<QString>& shared) {
    const auto sharedText = [&shared](QString text) { return *shared.insert(std::move(text)); };
    f.id = static_cast<qint32>(row.integer(0));
    f.FolderName = sharedText(row.text(1));
    f.Name = row.text(2);
    f.Extension = sharedText(row.text(3).toLower());
    f.Size = row.number(4);
    f.DateCreated = row.date(5);
    f.DateLastAccessed = row.date(6);
    f.DateModified = row.date(7);
    f.Properties = sharedText(row.text(8));
    f.Description = sharedText(row.text(9));
    if (f.Description.isEmpty())
        f.Description = QStringLiteral("**no type**");
    f.OptionalDescription = sharedText(row.text(10));
    f.Flag = static_cast<qint16>(row.integer(11));
}

} // namespace

FileStore::FileStore(Database& db, MediaStore& media, ExtensionLookup extension)
    : m_db(db), m_media(media), m_extension(std::move(extension)), m_ticks(monotonicMs) {
}

void FileStore::set_Files(FileQuorvane& FileToAppend) {
    const FileQuorvane& f = FileToAppend;
    Database& database = m_db;
    RowAppender& row = m_statements.appender(database, Sql::AppendFile, Sql::appendFile);
    // SQLite: the totals of the rows appended here are kept by this store
    // (see AppendedTotals), in the row's own transaction.
    AppendedTotals* totals = nullptr;
    std::optional<BatchScope> own;
    if (database.get_DBPredefinito() != SqlSyntax::SqlServer) {
        if (!row.heldWork())
            row.setHeldWork(std::make_unique<AppendedTotals>(database));
        totals = static_cast<AppendedTotals*>(row.heldWork());
        if (database.batchDepth() == 0)
            own.emplace(database);
    }
    const QString folder = CleanSqlText(f.FolderName);
    const qint64 bytes = wholeBytes(f.Size);
    row.setInt(0, f.Media.id);
    row.setText(1, folder);
    row.setText(2, CleanSqlText(f.Name));
    row.setText(3, CleanSqlText(f.Extension));
    row.setInt(4, bytes);
    row.setDate(5, clampedDate(f.DateCreated));
    row.setDate(6, clampedDate(f.DateLastAccessed));
    row.setDate(7, clampedDate(f.DateModified));
    row.setText(8, f.Properties);
    row.setText(9, CleanSqlText(f.Description));
    row.setText(10, CleanSqlText(f.OptionalDescription));
    row.setInt(11, f.Flag);
    const qint64 key = row.append();
    if (totals && key != 0) {
        totals->add(f.Media.id, folder, bytes, key);
        row.holdWork();
    }
    // A rollback of the row's transaction sets the key back to 0.
    m_lastKey.remember(database, static_cast<qint32>(key));
    if (own && own->isActive())
        own->commit();
    else if (own)
        row.flush();
    FileToAppend.id = m_lastKey.get(database).value_or(0);
}

qint32 FileStore::get_LastIDFile() {
    Database& database = m_db;
    if (const std::optional<qint32> own =
            m_lastKey.getSent(database, m_statements.existingAppender(database, Sql::AppendFile)))
        return *own;
    return static_cast<qint32>(firstValue(
        m_db, Sql::lastId, QStringLiteral("QuorvaneSDK.get_LastIDFile"), QStringLiteral("Ultimo")));
}

FileQuorvane FileStore::get_File(qint32 IDFile) {
    const Recordset rs = query(m_db, Sql::fileById(IDFile), QStringLiteral("QuorvaneSDK.get_File"));
    if (rs.RecordCount() == 0)
        return FileQuorvane{};
    return fileFromRow(rs);
}

FileQuorvane FileStore::fileFromRow(const Recordset& rs) {
    return fileWith(rs, currentMedium(rs.toLong(QStringLiteral("IDMedia"))));
}

FileQuorvane FileStore::fileFromRow(const Recordset& rs, PlainMedia& media) {
    const qint32 key = rs.toLong(QStringLiteral("IDMedia"));
    auto known = media.constFind(key);
    if (known == media.constEnd())
        known = media.insert(key, m_media.get_MediaByID(key, false));
    return fileWith(rs, *known);
}

FileQuorvane FileStore::fileWith(const Recordset& rs, const Media& media) const {
    FileQuorvane f;
    f.id = rs.toLong(QStringLiteral("IDFile"));
    f.Media = media;
    f.FolderName = rs.text(QStringLiteral("FolderName"));
    f.Name = rs.text(QStringLiteral("FileName"));
    f.Extension = rs.text(QStringLiteral("FileExtension")).toLower();
    f.Size = rs.toDouble(QStringLiteral("FileSize"));
    f.DateCreated = rs.toDate(QStringLiteral("FileDateCreated"));
    f.DateLastAccessed = rs.toDate(QStringLiteral("FileDateAccessed"));
    f.DateModified = rs.toDate(QStringLiteral("FileDateModified"));
    f.Properties = rs.text(QStringLiteral("FileProperties"));
    f.Description = rs.text(QStringLiteral("FileDescription"));
    if (f.Description.isEmpty())
        f.Description = QStringLiteral("**no type**");
    f.OptionalDescription = rs.text(QStringLiteral("OptionalDescription"));
    f.Flag = static_cast<qint16>(rs.toLong(QStringLiteral("Flag")));
    f.ExtensionInfo = extensionInfo(f.Extension);
    return f;
}

Extension FileStore::extensionInfo(const QString& extension) const {
    // Only the type text (in the Extension field) and the icon are carried.
    Extension info;
    if (!m_extension)
        return info;
    const Extension looked = m_extension(QLatin1Char('.') + extension);
    info.Extension = looked.ExtType;
    info.SmallIcon = looked.SmallIcon;
    return info;
}

void FileStore::rename_Files(FileQuorvane& FileToModify) {
    m_db.execute_Sql(Sql::rename(FileToModify), QStringLiteral("QuorvaneSDK.rename_Files"), true,
                     60);
}

void FileStore::delete_Files(qint32 IDFile) {
    PreparedStatement& del = m_statements.statement(m_db, Sql::DeleteById, Sql::deleteById,
                                                    QStringLiteral("QuorvaneSDK.delete_Files"));
    del.bind(0, QVariant(IDFile));
    del.exec();
}

void FileStore::delete_File(qint32 IDMedia, const QString& FolderName, const QString& FileName) {
    PreparedStatement& del = m_statements.statement(m_db, Sql::DeleteByName, Sql::deleteByName,
                                                    QStringLiteral("QuorvaneSDK.delete_File"));
    del.bind(0, QVariant(IDMedia));
    del.bind(1, FolderName);
    del.bind(2, FileName);
    del.exec();
}

void FileStore::delete_FolderFiles(qint32 IDMedia, const QString& FolderName) {
    PreparedStatement& del =
        m_statements.statement(m_db, Sql::DeleteFolder, Sql::deleteFolder,
                               QStringLiteral("QuorvaneSDK.delete_FolderFiles"));
    del.bind(0, QVariant(IDMedia));
    del.bind(1, FolderName);
    del.exec();
}

qint32 FileStore::get_NumberOfContainedFiles(qint32 IDContainerFile) {
    return static_cast<qint32>(firstValue(m_db, Sql::containedCount(IDContainerFile),
                                          QStringLiteral("QuorvaneSDK.get_NumberOfContainedFiles"),
                                          QStringLiteral("Tot")));
}

ErrorObject FileStore::execute_Sql(const QString& SqlString) {
    return m_db.execute_Sql(SqlString, QStringLiteral("QuorvaneSDK.execute_Sql"), false, 120);
}

bool FileStore::delete_AllFiles(qint32 IDMedia) {
    PreparedStatement del = m_db.prepare(QStringLiteral("delete from Files where IDMedia = ?"),
                                         QStringLiteral("QuorvaneSDK.delete_AllFiles"));
    del.bind(0, QVariant(IDMedia));
    return del.exec().Number == 0;
}

QStringList FileStore::get_MediaFolders(const Media& media) {
    Recordset rs =
        query(m_db,
              QStringLiteral("SELECT ") + quoted(media.Label) +
                  QStringLiteral(" || TMP.FolderFullPath AS FolderFullPath FROM (SELECT DISTINCT "
                                 "FolderName AS FolderFullPath FROM Files WHERE IDMedia = ") +
                  QString::number(media.id) + QStringLiteral(") AS TMP"),
              QStringLiteral("QuorvaneSDK.CreaTree_Folders"));
    QStringList folders;
    folders.reserve(rs.RecordCount());
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        folders.append(rs.text(QStringLiteral("FolderFullPath")));
    // Binary order on both engines, whatever the server's collation.
    std::sort(folders.begin(), folders.end());
    return folders;
}

QList<FileQuorvane> FileStore::get_FolderFiles(const Media& media, const QString& FolderName) {
    const QString where = QStringLiteral(" FROM Files WHERE IDMedia = ") +
                          QString::number(media.id) + QStringLiteral(" AND FolderName = ") +
                          quoted(FolderName) + QStringLiteral(" AND FileName <> ") +
                          quoted(folderRowName());
    const QString routine = QStringLiteral("QuorvaneSDK.get_FolderFiles");
    // The rows are counted first (on the index alone) so that each record
    // is made in its place: a growing list would move every record again
    // at each growth, which costs as much as reading them.
    qint64 count = 0;
    if (!m_db.readRows(QStringLiteral("SELECT Count(*)") + where, routine,
                       [&count](const RowValues& row) { count = row.integer(0); }))
        throw CatalogueError(Errors::shared().get_LastError(), routine);
    QList<FileQuorvane> files;
    files.reserve(static_cast<qsizetype>(count));
    const SqlSyntax engine = dialect(m_db);
    const QString sql =
        QStringLiteral("SELECT IDFile, FolderName, FileName, FileExtension, FileSize, ") +
        Sql::listedDate(QStringLiteral("FileDateCreated"), engine) + QStringLiteral(", ") +
        Sql::listedDate(QStringLiteral("FileDateAccessed"), engine) + QStringLiteral(", ") +
        Sql::listedDate(QStringLiteral("FileDateModified"), engine) +
        QStringLiteral(", FileProperties, FileDescription, OptionalDescription, Flag") + where +
        QStringLiteral(" ORDER BY FileName, IDFile");
    QSet<QString> shared;
    QHash<QString, Extension> extensions;
    const bool ok = m_db.readRows(sql, routine, [&](const RowValues& row) {
        FileQuorvane& f = files.emplaceBack();
        fillListedFile(f, row, shared);
        f.Media = media;
        auto info = extensions.constFind(f.Extension);
        if (info == extensions.cend())
            info = extensions.insert(f.Extension, extensionInfo(f.Extension));
        f.ExtensionInfo = *info;
    });
    if (!ok)
        throw CatalogueError(Errors::shared().get_LastError(), routine);
    return files;
}

QString FileStore::streamedColumns() const {
    // The listing's columns (see fillListedFile), then the medium's key.
    QStringList dates;
    for (const char* column : {"FileDateCreated", "FileDateAccessed", "FileDateModified"}) {
        const QString name = QStringLiteral("Files.") + QLatin1String(column);
        dates << (dialect(m_db) == SqlSyntax::SqlServer
                      ? QStringLiteral("CAST(") + name + QStringLiteral(" AS TEXT)")
                      : name);
    }
    return QStringLiteral("Files.IDFile, Files.FolderName, Files.FileName, Files.FileExtension, "
                          "Files.FileSize, ") +
           dates.join(QStringLiteral(", ")) +
           QStringLiteral(", Files.FileProperties, Files.FileDescription, "
                          "Files.OptionalDescription, Files.Flag, Files.IDMedia");
}

void FileStore::readStreamed(const QString& sql, const QString& routine, PlainMedia& media,
                             const std::function<void(const FileQuorvane&)>& file) {
    // No other statement may run on the connection while the rows stream
    // in (a PostgreSQL connection reads them one at a time): the media are
    // read before, all of them (a few rows).
    for (const Media& m : m_media.get_Medias(false))
        if (!media.contains(m.id))
            media.insert(m.id, m);
    QSet<QString> shared;
    QHash<QString, Extension> extensions;
    const bool ok = m_db.readRows(sql, routine, [&](const RowValues& row) {
        // Shared copies only help rows that are kept.
        if (shared.size() > 1000)
            shared.clear();
        FileQuorvane f;
        fillListedFile(f, row, shared);
        f.Media = media.value(static_cast<qint32>(row.integer(12)));
        auto info = extensions.constFind(f.Extension);
        if (info == extensions.cend())
            info = extensions.insert(f.Extension, extensionInfo(f.Extension));
        f.ExtensionInfo = *info;
        file(f);
    });
    if (!ok)
        throw CatalogueError(Errors::shared().get_LastError(), routine);
}

QList<FileLine> FileStore::get_MediaFileLines(qint32 IDMedia) {
    // The order of a search of the medium (folder, name, then key), so a
    // listing and the search agree row for row.
    const Recordset rs = query(
        m_db,
        QStringLiteral("SELECT FileName, FolderName, FileSize FROM Files WHERE IDMedia = ") +
            QString::number(IDMedia) + QStringLiteral(" AND FileName <> ") +
            quoted(folderRowName()) + QStringLiteral(" ORDER BY FolderName, FileName, IDFile"),
        QStringLiteral("QuorvaneSDK.get_MediaFileLines"));
    QList<FileLine> lines;
    lines.reserve(rs.RecordCount());
    // By position: three known columns, read for every row of a large medium.
    for (const QVariantList& row : rs.rows())
        lines.append(FileLine{row.at(0).toString(), row.at(1).toString(), row.at(2).toDouble()});
    return lines;
}

void FileStore::setTickSource(TickSource ticks) {
    m_ticks = ticks ? std::move(ticks) : TickSource(monotonicMs);
}

void FileStore::forgetCurrentMedium() {
    m_currentMedium = Media{};
    m_currentMediumLoadedAt = 0;
}

Media FileStore::currentMedium(qint32 IDMedia) {
    const qint64 now = m_ticks();
    if (now - m_currentMediumLoadedAt > kMediumCacheMs || IDMedia != m_currentMedium.id) {
        m_currentMedium = m_media.get_Media(QString(), QString(), IDMedia, true);
        m_currentMediumLoadedAt = now;
    }
    return m_currentMedium;
}

} // namespace QuorvaneSDK
