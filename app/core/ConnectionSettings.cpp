/*
 * Builds ConnectionParameters from Database.ini, from a SQLite path, from PostgreSQL fields or
 * from an open Database, and puts them back onto a Database or into Database.ini. As describe()
 * shows, the SqlServer engine value is PostgreSQL here and Access2000 is SQLite. Only the fields
 * of the chosen engine are read, applied or stored.
 */
#include "ConnectionSettings.h"

#include "engine/Database.h"
#include "foundation/BaseFolder.h"
#include "foundation/DatabaseConnection.h"

#include <QFileInfo>

namespace QuorvaneApp {

using namespace QuorvaneSDK;

ConnectionSettings ConnectionSettings::stored() {
    DatabaseConnection ini;
    ConnectionSettings s;
    s.engine = ini.get_DBPredefinito();
    // An engine other than the two known ones leaves host, database name, user and password empty.
    if (s.engine == SqlSyntax::SqlServer) {
        s.hostPath = ini.get_DBSqlServerHost();
        s.databaseName = ini.get_DBSqlServerDatabaseName();
        s.userName = ini.get_DBSqlServerUserName();
        s.password = ini.get_DBSqlServerUserPassword();
    } else if (s.engine == SqlSyntax::Access2000) {
        s.hostPath = ini.get_DBAccessHost();
        s.userName = ini.get_DBAccessUserName();
        s.password = ini.get_DBAccessUserPassword();
    }
    s.logSql = ini.get_ModalitaDebug();
    return s;
}

ConnectionSettings ConnectionSettings::sqlite(const QString& path) {
    ConnectionSettings s;
    s.engine = SqlSyntax::Access2000;
    // Database.ini must name the same file whatever folder the program is
    // started from next: a relative path is taken from the current folder.
    s.hostPath = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    return s;
}

// Copies what the Database holds now, logSql included, so a second connection made from it reaches
// the same catalogue.
ConnectionSettings ConnectionSettings::of(const Database& db) {
    ConnectionSettings s;
    s.engine = db.get_DBPredefinito();
    s.hostPath = db.get_DBHostPath();
    s.databaseName = db.get_DBName();
    s.userName = db.get_DBUserName();
    s.password = db.get_DBPassword();
    s.logSql = db.get_LogSql();
    return s;
}

// logSql is left at the type's default.
ConnectionSettings ConnectionSettings::postgresql(const QString& host, const QString& databaseName,
                                                  const QString& userName,
                                                  const QString& password) {
    ConnectionSettings s;
    s.engine = SqlSyntax::SqlServer;
    s.hostPath = host;
    s.databaseName = databaseName;
    s.userName = userName;
    s.password = password;
    return s;
}

bool ConnectionSettings::knownEngine() const {
    return engine == SqlSyntax::Access2000 || engine == SqlSyntax::SqlServer;
}

// Password and logSql never matter. For SQLite only engine and path are compared, so the same file
// with different users is the same catalogue.
bool ConnectionSettings::sameCatalogue(const ConnectionSettings& o) const {
    if (engine != o.engine || hostPath != o.hostPath)
        return false;
    return engine != SqlSyntax::SqlServer ||
           (databaseName == o.databaseName && userName == o.userName);
}

void ConnectionSettings::applyTo(Database& db) const {
    db.set_DBPredefinito(engine);
    // With an unknown engine only the engine and the SQL log are set; user, password and host keep
    // what the Database had.
    if (knownEngine()) {
        db.set_DBUserName(userName);
        db.set_DBPassword(password);
        db.set_HostPath(hostPath);
        if (engine == SqlSyntax::SqlServer)
            db.set_DBName(databaseName);
    }
    // The SQL log goes in the base folder, passed with a trailing slash.
    db.set_LogSql(logSql, baseFolder() + u'/');
}

// For SQLite only the path is written, not the user or password; logSql is never stored, and an
// unknown engine writes only the engine itself.
void ConnectionSettings::store() const {
    DatabaseConnection ini;
    if (engine == SqlSyntax::SqlServer) {
        ini.set_DBSqlServerHost(hostPath);
        ini.set_DBSqlServerDatabaseName(databaseName);
        ini.set_DBSqlServerUserName(userName);
        ini.set_DBSqlServerUserPassword(password);
    } else if (engine == SqlSyntax::Access2000) {
        ini.set_DBAccessHost(hostPath);
    }
    ini.set_DBPredefinito(engine);
}

// Gives a one-line name for messages; the password is never part of it.
QString ConnectionSettings::describe() const {
    if (engine == SqlSyntax::SqlServer)
        return QStringLiteral("PostgreSQL database %1 on %2 as %3")
            .arg(databaseName, hostPath, userName);
    if (engine == SqlSyntax::Access2000)
        return QStringLiteral("SQLite file %1").arg(hostPath);
    return QStringLiteral("an unknown database");
}

} // namespace QuorvaneApp
