/*
 * Stores and reads one checksum per catalogued file in FileChecksums. Writes and single reads use
 * prepared statements with a bound key. Per-medium reads stream rows through readRows into a hash,
 * a list or a totals record, with the medium key formatted into the text. pending and counts join
 * Files and skip the folder row by its name. Every method maps a database failure to false or
 * nullopt.
 */
#include "catalogue/ChecksumStore.h"

#include "catalogue/FolderRow.h"
#include "engine/Database.h"
#include "engine/PreparedStatement.h"
#include "engine/RowValues.h"

namespace QuorvaneSDK {

namespace {

// Every statement of the store; the same text serves both engines. Keys
// are numbers the store formats itself, so the streamed reads need no
// bound values.
namespace Sql {

// Insert or replace in one statement: when IDFile already has a row, the ON CONFLICT branch
// overwrites its checksum with the proposed value (excluded). This needs IDFile to be unique in
// FileChecksums.
QString upsert() {
    return QStringLiteral("INSERT INTO FileChecksums (IDFile, Checksum) VALUES (?, ?) "
                          "ON CONFLICT (IDFile) DO UPDATE SET Checksum = excluded.Checksum");
}

QString checksumOf() {
    return QStringLiteral("SELECT Checksum FROM FileChecksums WHERE IDFile = ?");
}

QString notFolderRow() {
    return QStringLiteral(" AND f.FileName <> '") + folderRowName() + QStringLiteral("'");
}

QString checksums(qint32 IDMedia) {
    return QStringLiteral("SELECT f.IDFile, c.Checksum FROM Files f JOIN FileChecksums c ON "
                          "c.IDFile = f.IDFile WHERE f.IDMedia = %1")
        .arg(IDMedia);
}

// Picks files with no FileChecksums row at all; IDFile last in the ORDER BY keeps files of equal
// folder and name in a fixed order.
QString pending(qint32 IDMedia) {
    return QStringLiteral("SELECT f.IDFile, f.FolderName, f.FileName, f.FileSize, "
                          "f.FileDateModified FROM Files f WHERE f.IDMedia = %1")
               .arg(IDMedia) +
           notFolderRow() +
           QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM FileChecksums c WHERE c.IDFile = "
                          "f.IDFile) ORDER BY f.FolderName, f.FileName, f.IDFile");
}

// The LEFT JOIN keeps files without a checksum. count(*) counts every file, count(c.IDFile) only
// the matched ones, and the CASE adds the sizes of matched ones alone. Files of 10, 20 and 30
// bytes with only the second hashed give 3, 1, 60, 20.
QString counts(qint32 IDMedia) {
    return QStringLiteral("SELECT count(*), count(c.IDFile), sum(f.FileSize), sum(CASE WHEN "
                          "c.IDFile IS NULL THEN 0 ELSE f.FileSize END) FROM Files f LEFT JOIN "
                          "FileChecksums c ON c.IDFile = f.IDFile WHERE f.IDMedia = %1")
               .arg(IDMedia) +
           notFolderRow();
}

} // namespace Sql

} // namespace

bool ChecksumStore::setChecksum(qint32 IDFile, const QString& checksum) {
    PreparedStatement upsert =
        m_db.prepare(Sql::upsert(), QStringLiteral("QuorvaneSDK.ChecksumStore.setChecksum"));
    upsert.bind(0, IDFile);
    upsert.bind(1, checksum);
    return upsert.exec().Number == 0;
}

std::optional<QString> ChecksumStore::checksum(qint32 IDFile) {
    PreparedStatement select =
        m_db.prepare(Sql::checksumOf(), QStringLiteral("QuorvaneSDK.ChecksumStore.checksum"));
    select.bind(0, IDFile);
    const std::optional<Recordset> rs = select.query();
    if (!rs)
        return std::nullopt;
    // No row means the file has no checksum and gives an empty string, kept apart from nullopt for
    // a failed query.
    return rs->RecordCount() == 0 ? QStringLiteral("") : rs->text(QStringLiteral("Checksum"));
}

std::optional<QHash<qint32, QString>> ChecksumStore::checksums(qint32 IDMedia) {
    QHash<qint32, QString> out;
    const bool ok = m_db.readRows(
        Sql::checksums(IDMedia), QStringLiteral("QuorvaneSDK.ChecksumStore.checksums"),
        [&](const RowValues& row) { out.insert(qint32(row.integer(0)), row.text(1)); });
    if (!ok)
        return std::nullopt;
    return out;
}

std::optional<QList<ChecksumTarget>> ChecksumStore::pending(qint32 IDMedia) {
    QList<ChecksumTarget> out;
    const bool ok =
        m_db.readRows(Sql::pending(IDMedia), QStringLiteral("QuorvaneSDK.ChecksumStore.pending"),
                      [&](const RowValues& row) {
                          out.append({qint32(row.integer(0)), row.text(1), row.text(2),
                                      row.integer(3), row.date(4)});
                      });
    if (!ok)
        return std::nullopt;
    return out;
}

std::optional<ChecksumCounts> ChecksumStore::counts(qint32 IDMedia) {
    std::optional<ChecksumCounts> out;
    const bool ok = m_db.readRows(
        Sql::counts(IDMedia), QStringLiteral("QuorvaneSDK.ChecksumStore.counts"),
        [&](const RowValues& row) {
            // An aggregate without GROUP BY gives one row, so out is set once; it stays nullopt
            // only if readRows delivers no row.
            out = ChecksumCounts{row.integer(0), row.integer(1), row.integer(2), row.integer(3)};
        });
    if (!ok)
        return std::nullopt;
    return out;
}

} // namespace QuorvaneSDK
