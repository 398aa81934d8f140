/*
 * Reads the per-medium totals of files, folders and bytes kept in MediaTotals, recounts them from
 * Files, reports where the two differ and rewrites the kept ones. On SQL Server, rows still
 * waiting in MediaTotalsChanges are summed into the kept totals on every read, cleared by repair
 * and folded in by a server routine. On other dialects MediaTotals is read alone and fold does
 * nothing. Each per-medium read goes through totals(), which maps rows by IDMedia and gives
 * nullopt when the query fails.
 */
#include "catalogue/KeptTotals.h"

#include "engine/BatchScope.h"
#include "engine/Database.h"

namespace QuorvaneSDK {

namespace {

const QString kCaller = QStringLiteral("QuorvaneSDK.KeptTotals");

// Every statement of the store, per dialect where they differ.
namespace Sql {

const QString kept = QStringLiteral("SELECT IDMedia, Files, Folders, Bytes FROM MediaTotals");

// The server's totals with the changes not yet folded into them.
const QString keptWithChanges = QStringLiteral(
    "SELECT t.IDMedia, CAST(t.Files + coalesce(c.Files, 0) AS BIGINT) AS Files, "
    "CAST(t.Folders + coalesce(c.Folders, 0) AS BIGINT) AS Folders, "
    "CAST(t.Bytes + coalesce(c.Bytes, 0) AS BIGINT) AS Bytes "
    "FROM MediaTotals t LEFT JOIN (SELECT IDMedia, Sum(Files) AS Files, Sum(Folders) AS Folders, "
    "Sum(Bytes) AS Bytes FROM MediaTotalsChanges GROUP BY IDMedia) c ON c.IDMedia = t.IDMedia");

// The LEFT JOIN keeps media without files, for which Files and Folders count 0 and coalesce turns
// the empty sum into 0. For example, two files of 10 and 20 bytes in folder "a" give Files 2,
// Folders 1, Bytes 30.
const QString recount = QStringLiteral(
    "SELECT m.IDMedia, Count(f.FileSize) AS Files, Count(DISTINCT f.FolderName) AS Folders, "
    "CAST(coalesce(Sum(f.FileSize), 0) AS BIGINT) AS Bytes FROM Media m LEFT JOIN Files f "
    "ON f.IDMedia = m.IDMedia GROUP BY m.IDMedia");

// Wrapping either totals query as a subquery lets one filter serve both forms.
QString ofMedium(const QString& totals, qint32 id) {
    return QStringLiteral("SELECT * FROM (") + totals + QStringLiteral(") k WHERE IDMedia = ") +
           QString::number(id);
}

QString catalogueBytes(const QString& totals) {
    return QStringLiteral("SELECT CAST(coalesce(Sum(Bytes), 0) AS BIGINT) AS Bytes FROM (") +
           totals + QStringLiteral(") k");
}

const QString clear = QStringLiteral("DELETE FROM MediaTotals");
const QString clearChanges = QStringLiteral("DELETE FROM MediaTotalsChanges");
const QString fill =
    QStringLiteral("INSERT INTO MediaTotals (IDMedia, Files, Folders, Bytes) ") + recount;

// With the owner's rights (see the server's upgrade script).
const QString fold = QStringLiteral("SELECT MediaTotals_Fold()");

} // namespace Sql

} // namespace

MediaStatistics KeptTotal::statistics() const {
    MediaStatistics s;
    s.NumberOfFiles = static_cast<double>(Files);
    s.NumberOfDirectories = static_cast<double>(Folders);
    // Divides by 1024000, so 2048000 bytes give 2.0. The average is in bytes and is 0 for a medium
    // without files, avoiding a division by zero.
    s.FilesSize = static_cast<double>(Bytes) / 1024000.0;
    s.FilesSizeAverage = Files > 0 ? static_cast<double>(Bytes) / static_cast<double>(Files) : 0;
    return s;
}

KeptTotals::KeptTotals(Database& db) : m_db(db) {
}

bool KeptTotals::server() const {
    return m_db.get_DBPredefinito() == SqlSyntax::SqlServer;
}

std::optional<QMap<qint32, KeptTotal>> KeptTotals::totals(const QString& sql, bool quiet) {
    std::optional<Recordset> rs = m_db.get_Recordset(sql, kCaller, quiet);
    if (!rs)
        return std::nullopt;
    QMap<qint32, KeptTotal> map;
    // A repeated IDMedia would overwrite the earlier entry in the map.
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        map.insert(rs->toLong(QStringLiteral("IDMedia")),
                   KeptTotal{rs->toLongLong(QStringLiteral("Files")),
                             rs->toLongLong(QStringLiteral("Folders")),
                             rs->toLongLong(QStringLiteral("Bytes"))});
    return map;
}

std::optional<QMap<qint32, KeptTotal>> KeptTotals::all(bool quiet) {
    return totals(server() ? Sql::keptWithChanges : Sql::kept, quiet);
}

std::optional<KeptTotal> KeptTotals::ofMedium(qint32 IDMedia, bool quiet) {
    const std::optional<QMap<qint32, KeptTotal>> one =
        totals(Sql::ofMedium(server() ? Sql::keptWithChanges : Sql::kept, IDMedia), quiet);
    // Returns nullopt both for a failed query and for a medium with no kept row.
    if (!one || !one->contains(IDMedia))
        return std::nullopt;
    return one->value(IDMedia);
}

std::optional<qint64> KeptTotals::catalogueBytes() {
    const std::optional<Recordset> rs = m_db.get_Recordset(
        Sql::catalogueBytes(server() ? Sql::keptWithChanges : Sql::kept), kCaller, true);
    // Returns nullopt on a failed query or when no row comes back.
    if (!rs || rs->RecordCount() == 0)
        return std::nullopt;
    return rs->toLongLong(QStringLiteral("Bytes"));
}

std::optional<QMap<qint32, KeptTotal>> KeptTotals::recount() {
    return totals(Sql::recount, false);
}

std::optional<QList<KeptTotals::Difference>> KeptTotals::differences() {
    const std::optional<QMap<qint32, KeptTotal>> kept = all();
    const std::optional<QMap<qint32, KeptTotal>> counted = recount();
    if (!kept || !counted)
        return std::nullopt;
    QList<Difference> found;
    // Only media that the recount finds are checked, so kept rows of media missing from Media are
    // not reported. A medium absent from the kept totals is reported with no kept value.
    for (auto it = counted->constBegin(); it != counted->constEnd(); ++it) {
        const auto k = kept->constFind(it.key());
        if (k == kept->constEnd())
            found.append({it.key(), std::nullopt, it.value()});
        else if (!(*k == it.value()))
            found.append({it.key(), *k, it.value()});
    }
    return found;
}

bool KeptTotals::repair() {
    BatchScope batch(m_db);
    QStringList statements{Sql::clear, Sql::fill};
    // On the server, pending changes are cleared first so that they are not added again on top of
    // the fresh count.
    if (server())
        statements.prepend(Sql::clearChanges);
    for (const QString& sql : statements)
        if (m_db.execute_Sql(sql, kCaller, true, 0).isError())
            return false;
    return batch.commit();
}

bool KeptTotals::fold() {
    // Other dialects have nothing to fold, so this counts as success.
    if (!server())
        return true;
    return !m_db.execute_Sql(Sql::fold, kCaller, true, 0).isError();
}

} // namespace QuorvaneSDK
