/*
 * Converts between the two engine enums and builds, compares, applies and stores connection
 * values. A value can come from Database.ini through DatabaseConnection, from a live Database,
 * from a Database's built-in defaults, or from explicit arguments. applyTo pushes a value back
 * into a Database, and store writes it to Database.ini. Only PostgreSQL uses databaseName, so it
 * is read, compared and applied only for that engine.
 */
#include "foundation/ConnectionParameters.h"

#include "engine/Database.h"
#include "foundation/BaseFolder.h"
#include "foundation/DatabaseConnection.h"

#include <QFileInfo>

namespace QuorvaneSDK {

// Any SqlSyntax other than the two mapped here, such as nondefinito, gives Unknown.
DatabaseEngine engineOf(SqlSyntax syntax) {
    switch (syntax) {
    case SqlSyntax::Access2000:
        return DatabaseEngine::Sqlite;
    case SqlSyntax::SqlServer:
        return DatabaseEngine::PostgreSql;
    default:
        return DatabaseEngine::Unknown;
    }
}

// Unknown maps to nondefinito, so applying an Unknown value marks the database as having no
// engine.
SqlSyntax syntaxOf(DatabaseEngine engine) {
    switch (engine) {
    case DatabaseEngine::Sqlite:
        return SqlSyntax::Access2000;
    case DatabaseEngine::PostgreSql:
        return SqlSyntax::SqlServer;
    default:
        return SqlSyntax::nondefinito;
    }
}

DatabaseEngine engineOf(const Database& database) {
    return engineOf(database.get_DBPredefinito());
}

QString engineName(DatabaseEngine engine) {
    return Database::lookUp_DataBaseName(syntaxOf(engine));
}

// Each call reads Database.ini afresh and may write missing defaults back to it.
ConnectionParameters ConnectionParameters::stored() {
    return DatabaseConnection().parameters();
}

ConnectionParameters ConnectionParameters::sqlite(const QString& path) {
    ConnectionParameters p;
    p.engine = DatabaseEngine::Sqlite;
    // Database.ini must name the same file whatever folder the program is
    // started from next: a relative path is taken from the current folder.
    p.hostPath = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    return p;
}

ConnectionParameters ConnectionParameters::postgresql(const QString& host,
                                                      const QString& databaseName,
                                                      const QString& userName,
                                                      const QString& password) {
    ConnectionParameters p;
    p.engine = DatabaseEngine::PostgreSql;
    p.hostPath = host;
    p.databaseName = databaseName;
    p.userName = userName;
    p.password = password;
    return p;
}

ConnectionParameters ConnectionParameters::of(const Database& db) {
    ConnectionParameters p;
    p.engine = engineOf(db);
    p.hostPath = db.get_DBHostPath();
    if (p.engine == DatabaseEngine::PostgreSql)
        p.databaseName = db.get_DBName(); // an SQLite file has none
    p.userName = db.get_DBUserName();
    p.password = db.get_DBPassword();
    p.logSql = db.get_LogSql();
    return p;
}

ConnectionParameters ConnectionParameters::defaults(DatabaseEngine engine) {
    // A freshly made Database supplies the defaults, and the engine's syntax picks which set is
    // used.
    const Database db;
    const SqlSyntax syntax = syntaxOf(engine);
    ConnectionParameters p;
    p.engine = engine;
    p.hostPath = db.get_defaultDBHostPath(syntax);
    p.userName = db.get_defaultDBUsername(syntax);
    p.password = db.get_defaultDBPassword(syntax);
    if (engine == DatabaseEngine::PostgreSql)
        p.databaseName = db.get_defaultDBName(syntax);
    return p;
}

bool ConnectionParameters::knownEngine() const {
    return engine != DatabaseEngine::Unknown;
}

// Example: two SQLite values naming the same file but different users are the same catalogue,
// while on PostgreSQL a different user makes them differ. The password and logSql never count.
bool ConnectionParameters::sameCatalogue(const ConnectionParameters& o) const {
    if (engine != o.engine || hostPath != o.hostPath)
        return false;
    return engine != DatabaseEngine::PostgreSql ||
           (databaseName == o.databaseName && userName == o.userName);
}

// For an unknown engine only the dialect and the log switch are set, and the database's
// credentials and host stay as they were.
void ConnectionParameters::applyTo(Database& db) const {
    db.set_DBPredefinito(syntaxOf(engine));
    if (knownEngine()) {
        db.set_DBUserName(userName);
        db.set_DBPassword(password);
        db.set_HostPath(hostPath);
        if (engine == DatabaseEngine::PostgreSql)
            db.set_DBName(databaseName);
    }
    // The log switch goes with the base folder, passed with a trailing slash.
    db.set_LogSql(logSql, baseFolder() + u'/');
}

void ConnectionParameters::store() const {
    DatabaseConnection().store(*this);
}

// Unknown gives fixed text and ignores every field.
QString ConnectionParameters::describe() const {
    switch (engine) {
    case DatabaseEngine::PostgreSql:
        return QStringLiteral("PostgreSQL database %1 on %2 as %3")
            .arg(databaseName, hostPath, userName);
    case DatabaseEngine::Sqlite:
        return QStringLiteral("SQLite file %1").arg(hostPath);
    default:
        return QStringLiteral("an unknown database");
    }
}

} // namespace QuorvaneSDK
