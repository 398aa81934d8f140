/*
 * Answers dialect questions for the Database it refers to: the default database name of a dialect,
 * and a compaction run through that database's execute_Sql under the caller's class name.
 */
#include "engine/Database_Local.h"

#include "engine/Database.h"

namespace QuorvaneSDK {

// nondefinito stands for the database's predefined dialect; only SqlServer has a name here.
QString Database_Local::get_defaultDBName(SqlSyntax DBType) const {
    if (DBType == SqlSyntax::nondefinito)
        DBType = m_database.get_DBPredefinito();
    switch (DBType) {
    case SqlSyntax::SqlServer:
        return QStringLiteral("Quorvane");
    default:
        return QString();
    }
}

ErrorObject Database_Local::CompactRepairDatabase_SqlServer(const QString& callerClassName) {
    const QString previous = m_database.get_ClassName();
    // Swapped so the statement is logged and reported under the caller, then restored once it
    // returns.
    m_database.set_CLassName(callerClassName);
    ErrorObject result = m_database.execute_Sql(
        QStringLiteral("VACUUM (FULL, ANALYZE)"),
        QStringLiteral("Database.CompactRepairDatabase_SqlServer"), false, 0);
    m_database.set_CLassName(previous);
    return result;
}

} // namespace QuorvaneSDK
