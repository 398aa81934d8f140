// The connection value: the one conversion between the SDK's public engine
// names and the plain engine enum, Database.ini read and written through it
// with its keys as they were, and a Database given and read back.
#include "foundation/ConnectionParameters.h"
#include "engine/Database.h"
#include "foundation/DatabaseConnection.h"
#include "foundation/NX_Ini.h"

#include "FreshHome.h"

#include <gtest/gtest.h>

using namespace QuorvaneSDK;

namespace {

QString stored(const FreshHome& home, const QString& section, const QString& key) {
    return NX_Ini().ReadValue(home.file("Database.ini"), section, key);
}

ConnectionParameters server() {
    return ConnectionParameters::postgresql("pg.local:6543", "quorvane_x", "cat", "pw'1");
}

} // namespace

TEST(ConnectionParameters, EnginesConvertBothWaysInOnePlace) {
    const struct {
        SqlSyntax syntax;
        QuorvaneSDK::DatabaseEngine engine;
        const char* name;
    } cases[] = {{SqlSyntax::Access2000, QuorvaneSDK::DatabaseEngine::Sqlite, "SQLite"},
                 {SqlSyntax::SqlServer, QuorvaneSDK::DatabaseEngine::PostgreSql, "PostgreSQL"},
                 {SqlSyntax::nondefinito, QuorvaneSDK::DatabaseEngine::Unknown, nullptr}};
    for (const auto& c : cases) {
        EXPECT_EQ(engineOf(c.syntax), c.engine);
        EXPECT_EQ(syntaxOf(c.engine), c.syntax);
        if (c.name) {
            EXPECT_EQ(engineName(c.engine), c.name);
        }
        Database db;
        db.set_DBPredefinito(c.syntax);
        EXPECT_EQ(engineOf(db), c.engine);
    }
}

// Settings files written before keep being read, and what is stored now
// is read by the same keys.
TEST(ConnectionParameters, StoredUnderTheKeysDatabaseIniAlwaysHad) {
    FreshHome home;
    Database current; // the defaults come from it (none is made for the thread)
    server().store();
    EXPECT_EQ(stored(home, "SetUp", "DBPredefinito"), "PostgreSQL");
    EXPECT_EQ(stored(home, "SqlServer", "DBSqlServerHost"), "pg.local:6543");
    EXPECT_EQ(stored(home, "SqlServer", "DBSqlServerDatabaseName"), "quorvane_x");
    EXPECT_EQ(stored(home, "SqlServer", "DBSqlServerUserName"), "cat");
    EXPECT_NE(stored(home, "SqlServer", "DBSqlServerUserPassword"), "pw'1"); // enciphered
    EXPECT_EQ(ConnectionParameters::stored(), server());
    EXPECT_EQ(DatabaseConnection().parameters(), server());

    const ConnectionParameters file = ConnectionParameters::sqlite(home.path() + "/c.sqlite");
    file.store();
    EXPECT_EQ(stored(home, "SetUp", "DBPredefinito"), "SQLite");
    EXPECT_EQ(stored(home, "Access", "DBAccessHost"), home.path() + "/c.sqlite");
    const ConnectionParameters read = ConnectionParameters::stored();
    EXPECT_EQ(read.engine, QuorvaneSDK::DatabaseEngine::Sqlite);
    EXPECT_EQ(read.hostPath, file.hostPath);
    EXPECT_EQ(read.userName, "Admin"); // the default, as before
    // The server's keys stay for the next switch back.
    EXPECT_EQ(stored(home, "SqlServer", "DBSqlServerHost"), "pg.local:6543");
}

TEST(ConnectionParameters, AFileWrittenByHandIsReadAsBefore) {
    FreshHome home;
    putFile(home.file("Database.ini"),
            "[SetUp]\nDBPredefinito=sqlserver\nModalitaDebug=True\n"
            "[SqlServer]\nDBSqlServerHost=db:5433\nDBSqlServerUserName=u\n"
            "DBSqlServerDatabaseName=q\n");
    Database db;
    const ConnectionParameters p = ConnectionParameters::stored();
    EXPECT_EQ(p.engine, QuorvaneSDK::DatabaseEngine::PostgreSql);
    EXPECT_EQ(p.hostPath, "db:5433");
    EXPECT_EQ(p.userName, "u");
    EXPECT_EQ(p.databaseName, "q");
    EXPECT_TRUE(p.logSql);
    EXPECT_EQ(p.password,
              ConnectionParameters::defaults(QuorvaneSDK::DatabaseEngine::PostgreSql).password);
    DatabaseConnection().set_DBParameters(db);
    EXPECT_EQ(ConnectionParameters::of(db), p);
}

TEST(ConnectionParameters, GivenToADatabaseAndReadBack) {
    FreshHome home;
    ConnectionParameters file = ConnectionParameters::sqlite(home.path() + "/d.sqlite");
    file.userName = "reader"; // a blank one reads back as the engine's default
    for (const ConnectionParameters& p : {server(), file}) {
        Database db;
        p.applyTo(db);
        EXPECT_EQ(ConnectionParameters::of(db), p) << p.describe().toStdString();
        EXPECT_TRUE(ConnectionParameters::of(db).sameCatalogue(p));
    }
    ConnectionParameters otherUser = server();
    otherUser.userName = "someone";
    EXPECT_FALSE(otherUser.sameCatalogue(server()));
    EXPECT_EQ(server().describe(), "PostgreSQL database quorvane_x on pg.local:6543 as cat");
}
