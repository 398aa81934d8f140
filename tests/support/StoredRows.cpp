/*
 * Reads catalogue rows back as text for comparisons. queryRows turns any query into one "a|b|c"
 * line per row. storedMediumRows runs one such query per table holding a medium's data, tags each
 * line with its kind, and sorts the whole list so insertion order does not matter.
 */
#include "StoredRows.h"

namespace QuorvaneTest {

QStringList queryRows(QuorvaneSDK::Database& db, const QString& query) {
    std::optional<QuorvaneSDK::Recordset> rs = db.get_Recordset(query, QStringLiteral("test.rows"));
    QStringList out;
    // An empty list when no recordset could be obtained.
    if (!rs)
        return out;
    // Example: a row ("docs", "a.txt", 12) becomes "docs|a.txt|12".
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        QStringList columns;
        for (int i = 0; i < rs->FieldCount(); ++i)
            columns << rs->value(i).toString();
        out << columns.join(QLatin1Char('|'));
    }
    return out;
}

QStringList storedMediumRows(QuorvaneSDK::Database& db, qint32 media) {
    const QString id = QString::number(media);
    // Child rows are tied to their medium through their file, and show the file's folder and name
    // instead of numeric keys.
    const QString owner = QStringLiteral("JOIN Files f ON f.IDFile = x.IDFile WHERE f.IDMedia = ");
    QStringList out;
    const auto add = [&](const QString& kind, const QString& query) {
        for (const QString& row : queryRows(db, query))
            out << kind + QLatin1Char(':') + row;
    };
    // Folders are Files rows named '##nullfile##', so the file query below excludes them.
    add("folder",
        "SELECT FolderName FROM Files WHERE FileName = '##nullfile##' AND IDMedia = " + id);
    add("file", "SELECT FolderName, FileName, FileExtension, FileSize, FileDateCreated, "
                "FileDateModified, FileProperties, FileDescription FROM Files "
                "WHERE FileName <> '##nullfile##' AND IDMedia = " +
                    id);
    add("entry", "SELECT f.FolderName, f.FileName, x.FilePath, x.FileName, x.FileSize, "
                 "x.FileCompressedSize, x.FileDateLastModified FROM FilesContained x " +
                     owner + id);
    add("word", "SELECT f.FolderName, f.FileName, w.Word FROM WordsFileIndex x "
                "JOIN Words w ON w.IDWord = x.IDWord " +
                    owner + id);
    add("mp3", "SELECT f.FolderName, f.FileName, x.Title, x.Artist, x.Album, x.Year "
               "FROM Mp3TagsFile x " +
                   owner + id);
    add("preview",
        "SELECT f.FolderName, f.FileName, x.Type, x.PreviewText FROM PreviewFile x " + owner + id);
    // Sorting removes any dependence on key values or insert order.
    out.sort();
    return out;
}

} // namespace QuorvaneTest
