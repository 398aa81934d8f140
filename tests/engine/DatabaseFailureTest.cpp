// A catalogue that is missing or cannot be reached, a connection that
// breaks, and the SQL debug log.
#include "SdkTestSupport.h"

#include "engine/BatchScope.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace QuorvaneSDK;

TEST(DatabaseFailure, MissingSqliteFileIsNeverCreated) {
    const QString path = QuorvaneTest::makeTempFolder() + "/Missing.sqlite";
    Database db;
    db.set_HostPath(path);
    QuorvaneTest::MessageRecorder recorder;

    EXPECT_FALSE(db.test_Connection());
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages.first().first, "Database non trovato: " + path);
    EXPECT_EQ(recorder.messages.first().second, MessageType::Warning);
    EXPECT_TRUE(recorder.errors.isEmpty()); // no connection was attempted

    // Unlike test_Connection, execute_Sql does try to open a connection, so this is where the
    // single error entry appears, and it is reported under the connection routine rather than
    // under the caller's "QuorvaneSDK.test".
    const ErrorObject e = db.execute_Sql("CREATE TABLE t (a INTEGER)", "QuorvaneSDK.test");
    EXPECT_NE(e.Number, 0); // a write that did not happen is not a success
    ASSERT_EQ(recorder.errors.size(), 1);
    EXPECT_EQ(recorder.errors.first().routine, "DBConnection.get_NewConnection");
    EXPECT_FALSE(db.get_Recordset("SELECT 1", "QuorvaneSDK.test").has_value());
    EXPECT_FALSE(db.get_EmptyRecordSet().has_value());
    EXPECT_FALSE(db.IsDatabaseReadyFor("SELECT 1"));
    // With no connection, inBatch stays false and a BatchScope built on this Database reports
    // itself inactive, so a batch cannot begin on a missing catalogue.
    EXPECT_FALSE(db.inBatch());
    {
        BatchScope batch(db);
        EXPECT_FALSE(batch.isActive());
    }
    // The existence check comes after every call above, so none of them may leave a file behind:
    // not the refused write, not the reads and not the batch.
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(DatabaseFailure, CatalogueFileIsCreatedOnlyOnPurpose) {
    // Neither nested folder exists yet, so createCatalogueFile has to make them along with the
    // file, and the file it writes must have a non-zero size.
    const QString path = QuorvaneTest::makeTempFolder() + "/sub/dir/Dati.sqlite";
    EXPECT_TRUE(Database::createCatalogueFile(path));
    EXPECT_GT(QFileInfo(path).size(), 0);
    EXPECT_FALSE(Database::createCatalogueFile(path)); // never over an existing file
    Database db;
    db.set_HostPath(path);
    EXPECT_EQ(db.execute_Sql("CREATE TABLE t (a INTEGER)", "t").Number, 0);
    // foreign keys are enforced on SQLite connections
    EXPECT_EQ(db.execute_Sql("CREATE TABLE p (id INTEGER PRIMARY KEY)", "t").Number, 0);
    EXPECT_EQ(db.execute_Sql("CREATE TABLE c (pid INTEGER REFERENCES p(id))", "t").Number, 0);
    // Table p is empty, so pid 42 refers to no row, and the insert fails only because the
    // connection enforces foreign keys.
    EXPECT_NE(db.execute_Sql("INSERT INTO c (pid) VALUES (42)", "t").Number, 0);
}

TEST(DatabaseFailure, PathsWithOddCharactersOpen) {
    // The folder name mixes a space, a percent sequence, '#', '?', an apostrophe and an accented
    // letter, characters with meaning in URLs or SQL literals, and the file name itself has a
    // space.
    const QString path = QuorvaneTest::makeTempFolder() + "/a b%20#?c'è/Dati 1.sqlite";
    ASSERT_TRUE(Database::createCatalogueFile(path));
    Database db;
    db.set_HostPath(path);
    EXPECT_EQ(db.execute_Sql("CREATE TABLE t (a INTEGER)", "t").Number, 0);
    EXPECT_TRUE(db.IsDatabaseReadyFor("SELECT a FROM t"));
}

TEST(DatabaseFailure, UnreachableServerIsCapturedAndReported) {
    Database db;
    db.set_DBPredefinito(SqlSyntax::SqlServer);
    db.set_HostPath("127.0.0.1:1"); // nothing listens there
    db.set_DBName("nothing");
    db.set_DBUserName("nobody");
    db.set_DBPassword("pw");
    QuorvaneTest::MessageRecorder recorder;
    // SqlSyntax::SqlServer is the PostgreSQL dialect here: both the error's Source and the
    // recorded DBUsed name PostgreSQL.
    const ErrorObject e = db.execute_Sql("SELECT 1", "QuorvaneSDK.test");
    EXPECT_NE(e.Number, 0);
    EXPECT_EQ(e.Source, "PostgreSQL");
    EXPECT_FALSE(e.Description.isEmpty());
    EXPECT_FALSE(db.get_Recordset("SELECT 1", "QuorvaneSDK.test", true).has_value());
    EXPECT_FALSE(db.test_Connection());
    // The three calls above record one error each, in call order, so index 1 is the get_Recordset
    // call made with true as its third argument.
    EXPECT_EQ(recorder.errors.size(), 3);
    EXPECT_FALSE(recorder.errors.at(1).showInstanceInfo);
    EXPECT_EQ(recorder.errors.first().error.DBUsed, "PostgreSQL");
}

TEST(DatabaseFailure, EndedServerSessionIsReopenedBeforeSendingButNotUnderABatch) {
    QUORVANE_REQUIRE_PG();
    QuorvaneTest::EngineDatabase engine(QuorvaneTest::Engine::PostgreSQL);
    ASSERT_TRUE(engine.ready()) << engine.error().toStdString();
    Database& db = engine.db();
    ASSERT_EQ(db.execute_Sql("CREATE TABLE t (a INTEGER)", "t").Number, 0);

    // The lambda opens a separate admin connection to the server's postgres database and ends
    // every other session on the test's database, the SDK's own session included.
    auto killOtherSessions = [&] {
        const auto server = QuorvaneTest::pgServer();
        QSqlDatabase admin = QSqlDatabase::addDatabase("QPSQL", "qv-kill");
        admin.setHostName(server.host);
        admin.setPort(server.port);
        admin.setUserName(server.user);
        admin.setPassword(server.password);
        admin.setDatabaseName("postgres");
        ASSERT_TRUE(admin.open());
        QSqlQuery q(admin);
        ASSERT_TRUE(
            q.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                   engine.pgDatabase() + "' AND pid <> pg_backend_pid()"));
        // Gone before the next statement: the SDK then finds the session
        // ended before sending anything, the one case it reopens in.
        EXPECT_TRUE(QuorvaneTest::waitUntil([&] {
            QSqlQuery left(admin);
            return left.exec("SELECT count(*) FROM pg_stat_activity WHERE datname = '" +
                             engine.pgDatabase() + "' AND pid <> pg_backend_pid()") &&
                   left.next() && left.value(0).toInt() == 0;
        }));
        admin.close();
    };
    killOtherSessions();
    // removeDatabase runs only after the lambda returns, when its QSqlDatabase handle has gone out
    // of scope, so the "qv-kill" name is free again for the second call.
    QSqlDatabase::removeDatabase("qv-kill");
    // Outside a batch the ended session is found and reopened before the statement is sent, so
    // this insert succeeds.
    EXPECT_EQ(db.execute_Sql("INSERT INTO t VALUES (1)", "t").Number, 0);

    {
        BatchScope batch(db);
        ASSERT_TRUE(batch.isActive());
        EXPECT_EQ(db.execute_Sql("INSERT INTO t VALUES (2)", "t").Number, 0);
        killOtherSessions();
        QSqlDatabase::removeDatabase("qv-kill");
        // Under the batch the session is not reopened, so this insert fails and commit returns
        // false; a reopened session would not hold the transaction that row 2 was written in.
        EXPECT_NE(db.execute_Sql("INSERT INTO t VALUES (3)", "t").Number, 0);
        EXPECT_FALSE(batch.commit());
    }
    auto rs = db.get_Recordset("SELECT a FROM t ORDER BY a", "t");
    ASSERT_TRUE(rs.has_value());
    EXPECT_EQ(rs->RecordCount(), 1); // the batch's rows never reached the catalogue
}

TEST(DatabaseFailure, SqlDebugLogMasksPasswords) {
    const QString folder = QuorvaneTest::makeTempFolder();
    const QString path = folder + "/Dati.sqlite";
    ASSERT_TRUE(Database::createCatalogueFile(path));
    {
        Database db;
        db.set_HostPath(path);
        db.set_LogSql(true, folder);
        // Comparing with a default ErrorObject checks that the whole error is empty, not just its
        // Number.
        EXPECT_EQ(db.execute_Sql("create table t (a integer)", "QuorvaneSDK.make"), ErrorObject());
        EXPECT_NE(db.execute_Sql("insert into nowhere values (1)", "QuorvaneSDK.fail").Number, 0);
    }
    {
        Database db;
        db.set_DBPredefinito(SqlSyntax::SqlServer);
        db.set_HostPath("127.0.0.1:1");
        db.set_DBPassword("TopSecret99");
        // The folder is given here with a trailing slash and above without one, yet both blocks
        // write to the same QuorvaneSDK.debug.log.
        db.set_LogSql(true, folder + "/");
        db.execute_Sql("SELECT 1", "QuorvaneSDK.pg");
    }
    QFile log(folder + "/QuorvaneSDK.debug.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // Each entry starts after a line of 96 dashes and uses CRLF line endings. The first entry for
    // a connection logs its connection string. SQL is logged upper-cased, and result entries carry
    // an OK:: or ERROR:: prefix.
    EXPECT_TRUE(text.contains(QString(96, '-') +
                              "\r\nProcedure : SDK.Database.DebugLog\r\nid           : 1\r\n"
                              "Sql          : PROVIDER=QSQLITE;"));
    EXPECT_TRUE(text.contains(
        "Procedure : QuorvaneSDK.Database.execute_Sql.QuorvaneSDK.make\r\nid           : 1\r\n"
        "Sql          : CREATE TABLE T (A INTEGER)\r\n"));
    EXPECT_TRUE(text.contains("Sql          : OK::CREATE TABLE T (A INTEGER)\r\n"));
    EXPECT_TRUE(text.contains("Sql          : ERROR::INSERT INTO NOWHERE VALUES (1)\r\n"));
    // The password in the logged connection string becomes one asterisk per character, 11 for an
    // 11-character password, and no case variant of it may appear anywhere in the log.
    EXPECT_TRUE(text.contains("PASSWORD=***********;"));
    EXPECT_FALSE(text.contains("TOPSECRET99", Qt::CaseInsensitive));
}
