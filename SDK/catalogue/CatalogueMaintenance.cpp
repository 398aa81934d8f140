/*
 * Purges stored previews and counts what a catalogue holds, sending every statement to the
 * Database given at construction. purge_Previews walks both preview tables inside one BatchScope,
 * counting rows before deleting them, and commits only after both tables succeeded; any failed
 * statement returns nullopt at once. get_CatalogueCounts reads its three totals from a single row.
 */
#include "catalogue/CatalogueMaintenance.h"

#include "catalogue/FolderRow.h"
#include "engine/BatchScope.h"
#include "engine/Database.h"
#include "foundation/Enums.h"

#include <QStringList>

namespace QuorvaneSDK {

namespace {

const QString kPurgeRoutine = QStringLiteral("QuorvaneSDK.purge_Previews");
const QStringList kPreviewTables{QStringLiteral("PreviewFile"),
                                 QStringLiteral("PreviewFileContained")};

} // namespace

CatalogueMaintenance::CatalogueMaintenance(Database& db) : m_db(db) {
}

// Gives nullopt both when the query fails and when it gives no row, so either case stops a purge.
std::optional<qint64> CatalogueMaintenance::count(const QString& sql) {
    std::optional<Recordset> rs = m_db.get_Recordset(sql, kPurgeRoutine);
    if (!rs || rs->RecordCount() == 0)
        return std::nullopt;
    rs->MoveFirst();
    return rs->value(0).toLongLong();
}

bool CatalogueMaintenance::isSetUp() {
    return m_db.IsDatabaseReadyFor(QStringLiteral("SELECT count(*) FROM Media"));
}

std::optional<qint64> CatalogueMaintenance::purge_Previews(PreviewPurge what) {
    // A purge of one kind removes that kind's rows (a row without its data
    // would only take space) and clears that kind's column in any other row.
    const qint32 type =
        static_cast<qint32>(what == PreviewPurge::Texts ? Preview::Text : Preview::Image);
    const QString column = what == PreviewPurge::Texts ? QStringLiteral("PreviewText")
                                                       : QStringLiteral("PreviewBinary");
    BatchScope batch(m_db);
    qint64 removed = 0;
    for (const QString& table : kPreviewTables) {
        const QString where =
            what == PreviewPurge::Any ? QString() : QStringLiteral(" WHERE Type = %1").arg(type);
        // The count runs with the same WHERE as the DELETE that follows, so it is the number of
        // rows that DELETE removes; e.g. a Texts purge with 3 text rows in PreviewFile and 2 in
        // PreviewFileContained returns 5.
        const std::optional<qint64> n =
            count(QStringLiteral("SELECT count(*) FROM ") + table + where);
        if (!n)
            return std::nullopt;
        QStringList statements{QStringLiteral("DELETE FROM ") + table + where};
        // The UPDATE runs after the DELETE, so it touches only the rows of other kinds left
        // behind; for Any every row is already gone and no UPDATE is needed.
        if (what != PreviewPurge::Any)
            statements.append(
                QStringLiteral("UPDATE %1 SET %2 = null WHERE %2 IS NOT NULL").arg(table, column));
        for (const QString& sql : statements)
            if (m_db.execute_Sql(sql, kPurgeRoutine).Number != 0)
                return std::nullopt; // the batch rolls back
        removed += *n;
    }
    if (batch.isActive() && !batch.commit())
        return std::nullopt;
    return removed;
}

std::optional<CatalogueCounts> CatalogueMaintenance::get_CatalogueCounts() {
    // Folder rows are excluded by name, so F counts only real files.
    std::optional<Recordset> rs = m_db.get_Recordset(
        QStringLiteral("SELECT (SELECT count(*) FROM Media) AS M, (SELECT count(*) FROM Files "
                       "WHERE FileName <> '%1') AS F, (SELECT count(*) FROM FilesContained) AS C")
            .arg(folderRowName()),
        QStringLiteral("QuorvaneSDK.get_CatalogueCounts"), true);
    if (!rs || rs->RecordCount() == 0)
        return std::nullopt;
    rs->MoveFirst();
    CatalogueCounts c;
    c.media = rs->toLongLong(QStringLiteral("M"));
    c.files = rs->toLongLong(QStringLiteral("F"));
    c.containedFiles = rs->toLongLong(QStringLiteral("C"));
    return c;
}

} // namespace QuorvaneSDK
