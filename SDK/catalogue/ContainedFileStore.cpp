/*
 * Appends and reads the entries of archive files in FilesContained. Appends go through a reused
 * row appender from m_statements, and m_lastKey remembers the key of the last append, so
 * get_LastIDFileCompressed can answer without a Max query. Reads build records with entryFromRow
 * and fill in the extension details, and the archive's record, from FileStore. Reads by key let a
 * CatalogueError reach the caller, while the sum and list reads report to raiseError and return 0
 * or what they have.
 */
#include "catalogue/ContainedFileStore.h"

#include "catalogue/CatalogueError.h"
#include "catalogue/CatalogueSql.h"
#include "catalogue/FileStore.h"
#include "foundation/Errors.h"
#include "foundation/Helpers.h"

#include <cmath>

namespace QuorvaneSDK {

using namespace CatalogueSql;

namespace {

// Every statement of the contained-file store.
namespace Sql {

// The slot under which m_statements keeps the appender; AppendEntry is its only value.
enum Slot { AppendEntry };

// The columns an entry row is appended with, in the order
// set_FilesCompressed gives them.
const HotStatements::AppendTarget appendEntry{
    QStringLiteral("FilesContained"),
    QStringLiteral("IDFileContained"),
    {QStringLiteral("IDFile"), QStringLiteral("FileName"), QStringLiteral("FileExtension"),
     QStringLiteral("FilePath"), QStringLiteral("FileCompressedSize"),
     QStringLiteral("FileCompressionRatio"), QStringLiteral("FileDateLastModified"),
     QStringLiteral("FileProperties"), QStringLiteral("Comment"), QStringLiteral("FileSize"),
     QStringLiteral("FileDateCreated"), QStringLiteral("FileDateAccessed"),
     QStringLiteral("CompressorType"), QStringLiteral("OptionalDescription"),
     QStringLiteral("Flag")},
    QStringLiteral("QuorvaneSDK.set_FilesCompressed")};
// Max over the whole table; it is NULL when the table is empty, which firstValue turns into 0.
const QString lastId = QStringLiteral("SELECT Max(IDFileContained) AS Ultimo FROM FilesContained");

QString entryById(qint32 id) {
    return QStringLiteral("select * from FilesContained where IDFileContained = ") +
           QString::number(id);
}

QString compressedSum(qint32 idFile) {
    return QStringLiteral(
               "select Sum(FileCompressedSize) as Tot from FilesContained WHERE IDFile = ") +
           QString::number(idFile);
}

// Ordered by the entry name only; the key keeps equal names in a stable order.
QString entriesOf(qint32 idFile) {
    return QStringLiteral("select * from FilesContained WHERE IDFile = ") +
           QString::number(idFile) + QStringLiteral(" ORDER BY FileName, IDFileContained");
}

} // namespace Sql

// Rounds to the nearest whole byte, half away from zero, e.g. 1023.5 gives 1024; NaN or infinity
// gives 0.
qint64 wholeBytes(double size) {
    return std::isfinite(size) ? std::llround(size) : 0;
}

Date clampedDate(const Date& date) {
    return ClampDate1900(date);
}

// The columns of one row; parent and medium are the caller's business.
FileQuorvaneCompressed entryFromRow(const Recordset& rs) {
    FileQuorvaneCompressed c;
    c.id = rs.toLong(QStringLiteral("IDFileContained"));
    c.IDParentFile = rs.toLong(QStringLiteral("IDFile"));
    c.Name = rs.text(QStringLiteral("FileName"));
    c.Extension = rs.text(QStringLiteral("FileExtension"));
    c.FolderName = rs.text(QStringLiteral("FilePath"));
    c.FileCompressedSize = rs.toDouble(QStringLiteral("FileCompressedSize"));
    // The ratio is stored as a double and rounded back, e.g. 42.5 becomes 43.
    c.FileCompressionRatio =
        static_cast<qint32>(std::llround(rs.toDouble(QStringLiteral("FileCompressionRatio"))));
    c.DateModified = rs.toDate(QStringLiteral("FileDateLastModified"));
    c.Properties = rs.text(QStringLiteral("FileProperties"));
    c.Comment = rs.text(QStringLiteral("Comment"));
    c.Size = rs.toDouble(QStringLiteral("FileSize"));
    c.DateCreated = rs.toDate(QStringLiteral("FileDateCreated"));
    c.DateLastAccessed = rs.toDate(QStringLiteral("FileDateAccessed"));
    c.CompressionType = static_cast<CompressorType>(rs.toLong(QStringLiteral("CompressorType")));
    c.OptionalDescription = rs.text(QStringLiteral("OptionalDescription"));
    c.Flag = static_cast<qint16>(rs.toLong(QStringLiteral("Flag")));
    return c;
}

// Joins description and routine with CRLF, the form raiseError expects.
QString eventText(const QString& description, const char* routine) {
    return description + QStringLiteral("\r\n") + QLatin1String(routine);
}

} // namespace

ContainedFileStore::ContainedFileStore(Database& db, FileStore& files,
                                       std::function<void(const QString&)> raiseError)
    : m_db(db), m_files(files), m_raiseError(std::move(raiseError)) {
}

void ContainedFileStore::set_FilesCompressed(
    FileQuorvaneCompressed& FileQuorvaneCompressedToUpdate) {
    // c is a read-only alias of the same object; only id is written back, after the append.
    const FileQuorvaneCompressed& c = FileQuorvaneCompressedToUpdate;
    Database& database = m_db;
    const QString name = CleanSqlText(c.Name);
    if (name.isEmpty()) {
        // Nothing is stored, so nothing may hang on "the entry just appended".
        m_lastKey.remember(database, 0);
        return;
    }
    // The column indices below follow the order of Sql::appendEntry, 0 to 14. The parent key is
    // taken from ParentFile.id, not from IDParentFile.
    RowAppender& row = m_statements.appender(database, Sql::AppendEntry, Sql::appendEntry);
    row.setInt(0, c.ParentFile.id);
    row.setText(1, name);
    row.setText(2, c.Extension);
    row.setText(3, CleanSqlText(c.FolderName));
    // Sizes are stored as whole bytes through wholeBytes, and every date goes through the 1900
    // clamp.
    row.setInt(4, wholeBytes(c.FileCompressedSize));
    row.setDouble(5, static_cast<double>(c.FileCompressionRatio));
    row.setDate(6, clampedDate(c.DateModified));
    row.setText(7, c.Properties);
    row.setText(8, CleanSqlText(c.Comment));
    row.setInt(9, wholeBytes(c.Size));
    row.setDate(10, clampedDate(c.DateCreated));
    row.setDate(11, clampedDate(c.DateLastAccessed));
    row.setInt(12, static_cast<qint32>(c.CompressionType));
    row.setText(13, CleanSqlText(c.OptionalDescription));
    row.setInt(14, c.Flag);
    // The key is known as the row is appended (a server may still hold
    // the row back with its neighbours, to send them together).
    FileQuorvaneCompressedToUpdate.id = static_cast<qint32>(row.append());
    // The key remembered here is what get_LastIDFileCompressed returns before it falls back to a
    // query.
    m_lastKey.remember(database, FileQuorvaneCompressedToUpdate.id);
}

qint32 ContainedFileStore::get_LastIDFileCompressed() {
    Database& database = m_db;
    // The remembered key is used when m_lastKey can give it for this database and appender.
    // Otherwise the largest key in the table is read, 0 when the table is empty, and a failed read
    // throws.
    if (const std::optional<qint32> own =
            m_lastKey.getSent(database, m_statements.existingAppender(database, Sql::AppendEntry)))
        return *own;
    return static_cast<qint32>(firstValue(m_db, Sql::lastId,
                                          QStringLiteral("QuorvaneSDK.get_LastIDFileCompressed"),
                                          QStringLiteral("Ultimo")));
}

FileQuorvaneCompressed ContainedFileStore::get_FileCompressed(qint32 IDFileContained,
                                                              bool LoadParentFile) {
    const Recordset rs = query(m_db, Sql::entryById(IDFileContained),
                               QStringLiteral("QuorvaneSDK.get_FileCompressed"));
    // An unknown key gives an empty record rather than an error; a failed query throws from query
    // and is not caught here.
    if (rs.RecordCount() == 0)
        return FileQuorvaneCompressed{};
    FileQuorvaneCompressed c = entryFromRow(rs);
    c.id = IDFileContained;
    // Loading the parent costs a further get_File call and also sets the medium from it.
    if (LoadParentFile) {
        c.ParentFile = m_files.get_File(c.IDParentFile);
        c.Media = c.ParentFile.Media;
    }
    c.ExtensionInfo = m_files.extensionInfo(c.Extension);
    return c;
}

FileQuorvaneCompressed ContainedFileStore::entryRecord(const Recordset& rs) const {
    FileQuorvaneCompressed c = entryFromRow(rs);
    c.ExtensionInfo = m_files.extensionInfo(c.Extension);
    return c;
}

qint64 ContainedFileStore::get_SumOfCompressedContainedFiles(qint32 IDFile) {
    const std::optional<Recordset> rs =
        m_db.get_Recordset(Sql::compressedSum(IDFile),
                           QStringLiteral("QuorvaneSDK.get_SumOfCompressedContainedFiles"));
    if (!rs) {
        m_raiseError(eventText(Errors::shared().get_LastError().Description,
                               "get_SumOfCompressedContainedFiles"));
        return 0;
    }
    // 0 stands alike for no entries, a NULL sum and, above, a failed read.
    if (rs->RecordCount() == 0 || rs->isNull(QStringLiteral("Tot")))
        return 0;
    // Exact as an integer when the engine gives one (PostgreSQL's numeric
    // sum arrives as text or a whole number), else rounded.
    const QVariant total = rs->value(QStringLiteral("Tot"));
    bool exact = false;
    // When the value does not convert to an integer, it is read as a double and rounded to the
    // nearest.
    const qint64 whole = total.toLongLong(&exact);
    return exact ? whole : std::llround(total.toDouble());
}

QList<FileQuorvaneCompressed>
ContainedFileStore::get_ListOfCompressedContainedFiles(qint32 IDFile) {
    QList<FileQuorvaneCompressed> list;
    try {
        // One query for the entries; the archive's own record is read once,
        // as every entry of the list shares it.
        Recordset rs = query(m_db, Sql::entriesOf(IDFile),
                             QStringLiteral("QuorvaneSDK.get_ListOfCompressedContainedFiles"));
        if (rs.RecordCount() == 0)
            return list;
        // Read only when the archive has entries; every entry gets a copy of it and of its medium.
        const FileQuorvane parent = m_files.get_File(IDFile);
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            FileQuorvaneCompressed c = entryFromRow(rs);
            c.ParentFile = parent;
            c.Media = parent.Media;
            c.ExtensionInfo = m_files.extensionInfo(c.Extension);
            list.append(c);
        }
    } catch (const CatalogueError& error) {
        m_raiseError(eventText(error.error().Description, "get_ListOfCompressedContainedFiles"));
    }
    return list;
}

} // namespace QuorvaneSDK
