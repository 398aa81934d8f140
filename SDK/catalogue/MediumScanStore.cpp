/*
 * Keeps two facts per medium across scans: whether its last scan is unfinished, in MediaScanState,
 * and its exclude rules, stored as flags in that row plus one MediaExcludeRules row per rule
 * ordered by Position. Both setters first create the medium's state row with ensureRow, since an
 * UPDATE of a missing row succeeds without changing anything. setExcludes runs its statements
 * inside one BatchScope and reaches commit only when every statement succeeded. Reads give nullopt
 * on a failed query, except isIncomplete, which folds failure into false.
 */
#include "catalogue/MediumScanStore.h"

#include "engine/BatchScope.h"
#include "engine/Database.h"
#include "engine/PreparedStatement.h"

namespace QuorvaneSDK {

namespace {

// Every statement of the store; the same text serves both engines.
namespace Sql {
// The key is bound twice, once as the inserted value and once in the NOT EXISTS probe, so a second
// call inserts nothing and still succeeds.
const QString kEnsureRow =
    QStringLiteral("INSERT INTO MediaScanState (IDMedia) SELECT ? WHERE NOT EXISTS (SELECT 1 "
                   "FROM MediaScanState WHERE IDMedia = ?)");
const QString kSetFlags = QStringLiteral(
    "UPDATE MediaScanState SET GlobalExcludes = ?, ExcludesIgnoreCase = ? WHERE IDMedia = ?");
const QString kDeleteRules = QStringLiteral("DELETE FROM MediaExcludeRules WHERE IDMedia = ?");
const QString kInsertRule =
    QStringLiteral("INSERT INTO MediaExcludeRules (IDMedia, Position, Rule) VALUES (?, ?, ?)");
const QString kFlags = QStringLiteral(
    "SELECT GlobalExcludes, ExcludesIgnoreCase FROM MediaScanState WHERE IDMedia = ?");
const QString kRules =
    QStringLiteral("SELECT Rule FROM MediaExcludeRules WHERE IDMedia = ? ORDER BY Position");
const QString kSetIncomplete =
    QStringLiteral("UPDATE MediaScanState SET Incomplete = ? WHERE IDMedia = ?");
const QString kIncompleteOne =
    QStringLiteral("SELECT Incomplete FROM MediaScanState WHERE IDMedia = ?");
const QString kIncompleteAll =
    QStringLiteral("SELECT IDMedia FROM MediaScanState WHERE Incomplete <> 0");
} // namespace Sql

const QString kRoutine = QStringLiteral("QuorvaneSDK.MediumScanStore.");

} // namespace

// True when the statement ran without error, whether or not it inserted a row.
bool MediumScanStore::ensureRow(qint32 IDMedia) {
    PreparedStatement insert = m_db.prepare(Sql::kEnsureRow, kRoutine + "ensureRow");
    insert.bind(0, IDMedia);
    insert.bind(1, IDMedia);
    return insert.exec().Number == 0;
}

bool MediumScanStore::setExcludes(qint32 IDMedia, const MediumExcludes& excludes) {
    BatchScope batch(m_db);
    if (!ensureRow(IDMedia))
        return false;
    PreparedStatement flags = m_db.prepare(Sql::kSetFlags, kRoutine + "setExcludes");
    flags.bind(0, excludes.globalExcludes);
    flags.bind(1, excludes.ignoreCase);
    flags.bind(2, IDMedia);
    PreparedStatement remove = m_db.prepare(Sql::kDeleteRules, kRoutine + "setExcludes");
    remove.bind(0, IDMedia);
    // The || stops at the first failure, so remove does not run when the flags could not be set.
    if (flags.exec().Number != 0 || remove.exec().Number != 0)
        return false;
    PreparedStatement insert = m_db.prepare(Sql::kInsertRule, kRoutine + "setExcludes");
    // Each rule gets its index as Position: rules {"*.tmp", "cache"} become rows 0 and 1. An empty
    // list leaves no rule rows but keeps the flags.
    for (int i = 0; i < excludes.rules.size(); ++i) {
        insert.bind(0, IDMedia);
        insert.bind(1, i);
        insert.bind(2, excludes.rules.at(i));
        if (insert.exec().Number != 0)
            return false;
    }
    return batch.commit();
}

// Gives a value whenever the state row exists, so a row created by setIncomplete alone yields that
// row's flags and no rules.
std::optional<MediumExcludes> MediumScanStore::excludes(qint32 IDMedia) {
    PreparedStatement flags = m_db.prepare(Sql::kFlags, kRoutine + "excludes");
    flags.bind(0, IDMedia);
    const std::optional<Recordset> row = flags.query();
    if (!row || row->RecordCount() == 0)
        return std::nullopt;
    MediumExcludes out;
    out.globalExcludes = row->toLong(QStringLiteral("GlobalExcludes")) != 0;
    out.ignoreCase = row->toLong(QStringLiteral("ExcludesIgnoreCase")) != 0;
    PreparedStatement rules = m_db.prepare(Sql::kRules, kRoutine + "excludes");
    rules.bind(0, IDMedia);
    std::optional<Recordset> rs = rules.query();
    if (!rs)
        return std::nullopt;
    // Rows come ordered by Position, so the list keeps the order setExcludes wrote.
    for (; !rs->Eof(); rs->MoveNext())
        out.rules.append(rs->text(QStringLiteral("Rule")));
    return out;
}

// Two separate statements, with no batch around them.
bool MediumScanStore::setIncomplete(qint32 IDMedia, bool incomplete) {
    if (!ensureRow(IDMedia))
        return false;
    PreparedStatement update = m_db.prepare(Sql::kSetIncomplete, kRoutine + "setIncomplete");
    update.bind(0, incomplete);
    update.bind(1, IDMedia);
    return update.exec().Number == 0;
}

bool MediumScanStore::isIncomplete(qint32 IDMedia) {
    PreparedStatement select = m_db.prepare(Sql::kIncompleteOne, kRoutine + "isIncomplete");
    select.bind(0, IDMedia);
    const std::optional<Recordset> rs = select.query();
    // False covers a failed query, a medium without a row and a cleared flag alike.
    return rs && rs->RecordCount() > 0 && rs->toLong(QStringLiteral("Incomplete")) != 0;
}

std::optional<QSet<qint32>> MediumScanStore::incompleteMedia() {
    std::optional<Recordset> rs =
        m_db.prepare(Sql::kIncompleteAll, kRoutine + "incompleteMedia").query();
    if (!rs)
        return std::nullopt;
    QSet<qint32> out;
    for (; !rs->Eof(); rs->MoveNext())
        out.insert(rs->toLong(QStringLiteral("IDMedia")));
    return out;
}

} // namespace QuorvaneSDK
