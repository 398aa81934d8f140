/*
 * Reads and changes a medium's rows in Files through prepared statements with every value bound.
 * entries lists each row with its size and modification time in whole seconds, for comparison
 * against a scan. moveFile and rewriteFile then change a row while it keeps its IDFile.
 * rewriteFile clears the rows that depend on the file before it updates the file's own row.
 */
#include "catalogue/MediumChangeStore.h"

#include "engine/Database.h"
#include "engine/PreparedStatement.h"
#include "foundation/Helpers.h"

#include <cmath>

namespace QuorvaneSDK {

namespace {

// Every statement of the store; the same text serves both engines.
namespace Sql {
// IDFile ends the ordering so that rows with equal folder and name always come out in the same
// order.
const QString kEntries =
    QStringLiteral("SELECT IDFile, FolderName, FileName, FileSize, FileDateModified FROM Files "
                   "WHERE IDMedia = ? ORDER BY FolderName, FileName, IDFile");
const QString kMove = QStringLiteral("UPDATE Files SET FolderName = ? WHERE IDFile = ?");
const QString kRewrite = QStringLiteral(
    "UPDATE Files SET FileExtension = ?, FileSize = ?, FileDateCreated = ?, FileDateAccessed = ?, "
    "FileDateModified = ?, FileProperties = ?, FileDescription = ?, OptionalDescription = ? "
    "WHERE IDFile = ?");
// What hangs on a file: its archive entries take their own tags, previews
// and words with them; the checksum of its old content goes too.
const QStringList kDependents{
    QStringLiteral("DELETE FROM FilesContained WHERE IDFile = ?"),
    QStringLiteral("DELETE FROM Mp3TagsFile WHERE IDFile = ?"),
    QStringLiteral("DELETE FROM PreviewFile WHERE IDFile = ?"),
    QStringLiteral("DELETE FROM WordsFileIndex WHERE IDFile = ?"),
    QStringLiteral("DELETE FROM FileChecksums WHERE IDFile = ?"),
};
} // namespace Sql

// Prefix of every routine name passed to the database layer, and each method appends its own name.
const QString kRoutine = QStringLiteral("QuorvaneSDK.MediumChangeStore.");

} // namespace

qint64 MediumChangeStore::secondsOf(const Date& date) {
    // A stored date counts days, so a day is 86,400 seconds. Rounding makes 0.5 days exactly
    // 43,200 and hides sub-second drift when times are compared.
    return std::llround(date.toDouble() * 86400.0);
}

std::optional<QList<StoredEntry>> MediumChangeStore::entries(qint32 IDMedia) {
    PreparedStatement select = m_db.prepare(Sql::kEntries, kRoutine + QStringLiteral("entries"));
    select.bind(0, IDMedia);
    std::optional<Recordset> rs = select.query();
    if (!rs)
        return std::nullopt;
    QList<StoredEntry> out;
    // The row count only sizes the list in advance.
    out.reserve(rs->RecordCount());
    for (; !rs->Eof(); rs->MoveNext()) {
        StoredEntry e;
        e.IDFile = rs->toLong(QStringLiteral("IDFile"));
        e.FolderName = rs->text(QStringLiteral("FolderName"));
        e.Name = rs->text(QStringLiteral("FileName"));
        e.Size = rs->toDouble(QStringLiteral("FileSize"));
        // Goes through secondsOf, so it compares directly with other times made by that function.
        e.Modified = secondsOf(rs->toDate(QStringLiteral("FileDateModified")));
        out.append(std::move(e));
    }
    return out;
}

bool MediumChangeStore::moveFile(qint32 IDFile, const QString& FolderName) {
    PreparedStatement update = m_db.prepare(Sql::kMove, kRoutine + QStringLiteral("moveFile"));
    update.bind(0, CleanSqlText(FolderName));
    update.bind(1, IDFile);
    return update.exec().Number == 0;
}

bool MediumChangeStore::rewriteFile(qint32 IDFile, const FileQuorvane& f) {
    const QString routine = kRoutine + QStringLiteral("rewriteFile");
    // Dependents are deleted first, in the listed order. The first failing delete returns false,
    // and the file's row is then not updated.
    for (const QString& sql : Sql::kDependents) {
        PreparedStatement remove = m_db.prepare(sql, routine);
        remove.bind(0, IDFile);
        if (remove.exec().Number != 0)
            return false;
    }
    PreparedStatement update = m_db.prepare(Sql::kRewrite, routine);
    update.bind(0, CleanSqlText(f.Extension));
    // Non-finite sizes become 0, and others are rounded to whole bytes with halves away from zero,
    // so 10.5 becomes 11.
    update.bind(1, std::isfinite(f.Size) ? std::llround(f.Size) : 0);
    // Each date passes ClampDate1900 before it is bound.
    update.bind(2, ClampDate1900(f.DateCreated));
    update.bind(3, ClampDate1900(f.DateLastAccessed));
    update.bind(4, ClampDate1900(f.DateModified));
    update.bind(5, f.Properties);
    update.bind(6, CleanSqlText(f.Description));
    update.bind(7, CleanSqlText(f.OptionalDescription));
    // The key is the ninth placeholder, after the eight columns being set.
    update.bind(8, IDFile);
    return update.exec().Number == 0;
}

} // namespace QuorvaneSDK
