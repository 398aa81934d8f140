/*
 * Runs the statements that keep and check the shared-checksum set: candidates() gives the query a
 * reader uses, fold() has the server fold its pending changes, difference() counts both ways
 * between the set and a fresh grouping of FileChecksums, and repair() rewrites the set from that
 * grouping. Server or file catalogue is read from the database's syntax on every call, and only
 * the server path takes the fold, the lock and the change table.
 */
#include "catalogue/SharedChecksums.h"

#include "engine/BatchScope.h"
#include "engine/Database.h"
#include "engine/RowValues.h"

namespace QuorvaneSDK {

namespace {

const QString kCaller = QStringLiteral("QuorvaneSDK.SharedChecksums");

// Every statement of the store, per dialect where they differ.
namespace Sql {

// Checksums found on two or more FileChecksums rows; fill inserts exactly these, so a freshly
// repaired set compares equal to them.
const QString counted =
    QStringLiteral("SELECT Checksum FROM FileChecksums GROUP BY Checksum HAVING Count(*) > 1");

const QString kept = QStringLiteral("SELECT Checksum FROM SharedChecksums");

QString countOf(const QString& rows) {
    return QStringLiteral("SELECT Count(*) FROM (") + rows + QStringLiteral(") d");
}

// Counts the distinct checksums of a that are not in b: with counted {x, y} and kept {y, z},
// except(counted, kept) is 1 (x) and except(kept, counted) is 1 (z).
QString except(const QString& a, const QString& b) {
    return countOf(QStringLiteral("SELECT Checksum FROM (") + a +
                   QStringLiteral(") a EXCEPT SELECT Checksum FROM (") + b + QStringLiteral(") b"));
}

// With the owner's rights (see the server's upgrade script).
const QString fold = QStringLiteral("SELECT SharedChecksums_Fold()");

// Only a fold waits for the lock; readers do not.
const QString lock = QStringLiteral("LOCK TABLE SharedChecksums IN EXCLUSIVE MODE");
const QString clearChanges = QStringLiteral("DELETE FROM SharedChecksumsChanges");
const QString clear = QStringLiteral("DELETE FROM SharedChecksums");
const QString fill = QStringLiteral("INSERT INTO SharedChecksums (Checksum) ") + counted;

} // namespace Sql

} // namespace

SharedChecksums::SharedChecksums(Database& db) : m_db(db) {
}

// UNION ALL needs no duplicate removal here because NOT EXISTS drops changes already in the kept
// set and DISTINCT merges repeated changes; NULL checksums among the changes are skipped.
QString SharedChecksums::candidates(bool server) {
    // Each checksum once: the changes are few, the kept set is not sorted again.
    return server ? QStringLiteral("SELECT Checksum FROM SharedChecksums UNION ALL SELECT DISTINCT "
                                   "l.Checksum FROM SharedChecksumsChanges l WHERE l.Checksum IS "
                                   "NOT NULL AND NOT EXISTS (SELECT 1 FROM SharedChecksums k "
                                   "WHERE k.Checksum = l.Checksum)")
                  : Sql::kept;
}

bool SharedChecksums::server() const {
    return m_db.get_DBPredefinito() == SqlSyntax::SqlServer;
}

bool SharedChecksums::fold() {
    if (!server())
        return true;
    return !m_db.execute_Sql(Sql::fold, kCaller, true, 0).isError();
}

std::optional<SharedChecksums::Difference> SharedChecksums::difference() {
    if (!fold())
        return std::nullopt;
    Difference d;
    for (const auto& [sql, out] : {std::pair{Sql::except(Sql::counted, Sql::kept), &d.missing},
                                   std::pair{Sql::except(Sql::kept, Sql::counted), &d.extra}}) {
        // A count query returns one row; reading none is taken as a failure rather than as zero.
        bool read = false;
        if (!m_db.readRows(sql, kCaller,
                           [&](const RowValues& row) {
                               *out = row.integer(0);
                               read = true;
                           }) ||
            !read)
            return std::nullopt;
    }
    return d;
}

bool SharedChecksums::repair() {
    BatchScope batch(m_db);
    QStringList statements{Sql::clear, Sql::fill};
    // On the server the lock comes first so a concurrent fold waits, and the changes are cleared
    // because the fresh count already covers them; the order is lock, clear changes, clear set,
    // fill.
    if (server())
        statements = QStringList{Sql::lock, Sql::clearChanges} + statements;
    for (const QString& sql : std::as_const(statements))
        if (m_db.execute_Sql(sql, kCaller, true, 0).isError())
            return false;
    return batch.commit();
}

} // namespace QuorvaneSDK
