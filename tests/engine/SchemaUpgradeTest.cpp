// UpgradeDataBase against real catalogues: an SQLite file in a temporary
// folder and a scratch database on the PostgreSQL test server.
#include "engine/SchemaUpgrade.h"
#include "engine/Database.h"
#include "engine/ShippedScripts.h"

#include "SchemaTestSupport.h"

#include <QDir>
#include <QFile>

using namespace QuorvaneSDK;

namespace {

// The file is opened with Truncate, so writing a script a second time, as the mending steps below
// do, replaces its whole text rather than appending to it. A failed open is a fatal failure that
// returns from this helper only, and the calling test goes on.
void writeScript(const QString& folder, const QString& name, const QByteArray& text) {
    QFile f(folder + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
    f.write(text);
}

// Whether any recorded error report names the text.
bool reported(const QuorvaneTest::MessageRecorder& recorder, const QString& text) {
    // Both fields are searched because the tests expect the failing script's name and the failing
    // statement to appear in the report, without fixing which of the two fields carries each one.
    for (const auto& e : recorder.errors) {
        if (e.error.Description.contains(text) || e.additionalInformation.contains(text))
            return true;
    }
    return false;
}

// The fixture is parameterised per engine through TEST_P. When the base SetUp skips or fails,
// SetUp returns early, which leaves catalogue null and folder empty. TearDown drops the inspector
// first because it holds a reference into engineDatabase().
class SchemaUpgradeTest : public QuorvaneTest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The inspector reads the catalogue's own metadata through the same engine database the
        // upgrade writes to. The folder is the one that upgrade() hands to runFolder.
        catalogue = std::make_unique<QuorvaneTest::SchemaInspector>(engineDatabase());
        folder = QuorvaneTest::makeTempFolder("qv-scripts");
    }
    void TearDown() override {
        catalogue.reset();
        EngineTest::TearDown();
    }
    // shipped: the scripts that count as the program's own (strict).
    SchemaUpgrade::Outcome upgrade(const QStringList& shipped = {}) {
        // This runs only the scripts in the test's folder. A name listed in shipped counts as the
        // program's own, so its failure stops the run and sets failedScript. Any other name is a
        // user script: its failure lands in userScriptFailures, ok() stays true and later scripts
        // still run.
        return SchemaUpgrade(db()).runFolder(folder, shipped);
    }
    // This counts the rows in t3, where each script applied on this dialect leaves one row. A
    // failed script adds none, so the count shows exactly which scripts were kept.
    qint64 recorded() { return catalogue->scalar("SELECT count(*) FROM t3"); }

    std::unique_ptr<QuorvaneTest::SchemaInspector> catalogue;
    QString folder;
};

// run() takes the installed scripts, so applied must match the per-engine list in order: 9 scripts
// on PostgreSQL and 10 on SQLite. A second run must skip the same names in the same order, leave
// one t3 row per script and leave the schema snapshot unchanged.
TEST_P(SchemaUpgradeTest, FreshCatalogueGetsTheWholeSchemaAndASecondRunChangesNothing) {
    const SchemaUpgrade::Outcome first = SchemaUpgrade(db()).run();
    ASSERT_TRUE(first.ok()) << first.failedScript.toStdString() << ": "
                            << first.error.toStdString();
    // Both catalogues have their short-text lookups in scripts of their own.
    const QStringList shipped =
        isPostgres()
            ? QStringList{"upgrade01.sql", "upgrade04.sql", "upgrade07.sql",
                          "upgrade08.sql", "upgrade10.sql", "upgrade11.sql",
                          "upgrade12.sql", "upgrade14.sql", "upgrade15.sql"}
            : QStringList{"upgrade01.sql", "upgrade04.sql", "upgrade05.sql", "upgrade06.sql",
                          "upgrade07.sql", "upgrade08.sql", "upgrade10.sql", "upgrade11.sql",
                          "upgrade13.sql", "upgrade14.sql"};
    EXPECT_EQ(first.applied, shipped);
    // t3_3 holds the script name and t3_4 the dialect number from get_DBPredefinito, so exactly
    // one row marks upgrade01.sql for the current dialect.
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM t3 WHERE t3_3 = 'upgrade01.sql' AND t3_4 = " +
                                QString::number(int(db().get_DBPredefinito()))),
              1);
    // scalar and isNull read the first column of the first row, so this checks that t3_1 is filled
    // on the first recorded row.
    EXPECT_FALSE(catalogue->isNull("SELECT t3_1 FROM t3"));

    const QStringList schemaBefore = catalogue->schemaSnapshot();
    const SchemaUpgrade::Outcome second = SchemaUpgrade(db()).run();
    EXPECT_TRUE(second.ok());
    EXPECT_TRUE(second.applied.isEmpty());
    EXPECT_EQ(second.skipped, shipped);
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM t3"), shipped.size());
    EXPECT_EQ(catalogue->schemaSnapshot(), schemaBefore);
}

TEST_P(SchemaUpgradeTest, DatabaseMemberRunsTheUpgrade) {
    // The Database member gives back no outcome, so its effect is checked through the catalogue:
    // the same 9 or 10 t3 rows as run(), and the Files table in place.
    db().UpgradeDataBase();
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM t3"), isPostgres() ? 9 : 10);
    EXPECT_TRUE(catalogue->hasTable("Files"));
}

TEST_P(SchemaUpgradeTest, FailingShippedScriptIsRolledBackNotRecordedAndStopsTheUpgrade) {
    // All three scripts are shipped. In upgrade05.sql a ";;" line separates its two statements,
    // and the second one fails.
    const QStringList shipped = {"upgrade01.sql", "upgrade05.sql", "upgrade06.sql"};
    writeScript(folder, "upgrade01.sql", "CREATE TABLE a (x INTEGER)\n");
    writeScript(folder, "upgrade05.sql",
                "CREATE TABLE b (x INTEGER)\n;;\nINSERT INTO no_such_table VALUES (1)\n");
    writeScript(folder, "upgrade06.sql", "CREATE TABLE c (x INTEGER)\n");

    QuorvaneTest::MessageRecorder recorder;
    const SchemaUpgrade::Outcome first = upgrade(shipped);
    EXPECT_EQ(first.applied, QStringList{"upgrade01.sql"});
    EXPECT_FALSE(first.ok());
    EXPECT_EQ(first.failedScript, "upgrade05.sql");
    EXPECT_EQ(first.failedStatement, "INSERT INTO no_such_table VALUES (1)");
    EXPECT_TRUE(reported(recorder, "upgrade05.sql"));
    EXPECT_TRUE(reported(recorder, "INSERT INTO no_such_table VALUES (1)"));
    // Here a exists, b does not because upgrade05's CREATE TABLE b was undone along with the
    // failing INSERT, and c does not because upgrade06 was never tried after the failure.
    EXPECT_TRUE(catalogue->hasTable("a"));
    EXPECT_FALSE(catalogue->hasTable("b")) << "the failed script was not rolled back";
    EXPECT_FALSE(catalogue->hasTable("c")) << "a later script ran before a failed earlier one";
    // Only upgrade01.sql is recorded, so t3 holds 1 row.
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM t3"), 1);

    // Still broken: tried again, still nothing recorded.
    const SchemaUpgrade::Outcome again = upgrade(shipped);
    // On this retry upgrade01 is skipped because it is recorded, and upgrade05 fails again, so
    // nothing new is applied and t3 stays at 1.
    EXPECT_TRUE(again.applied.isEmpty());
    EXPECT_EQ(again.failedScript, "upgrade05.sql");
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM t3"), 1);

    // Mended: it runs at the next start, then the one that waited.
    writeScript(folder, "upgrade05.sql",
                "CREATE TABLE b (x INTEGER)\n;;\nINSERT INTO b VALUES (1)\n");
    // Once mended, upgrade05 runs, and upgrade06, which waited behind it, runs in the same call.
    // That gives 1 + 2 = 3 recorded rows.
    const SchemaUpgrade::Outcome mended = upgrade(shipped);
    EXPECT_TRUE(mended.ok()) << mended.error.toStdString();
    EXPECT_EQ(mended.skipped, QStringList{"upgrade01.sql"});
    EXPECT_EQ(mended.applied, (QStringList{"upgrade05.sql", "upgrade06.sql"}));
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM b"), 1);
    EXPECT_TRUE(catalogue->hasTable("c"));
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM t3"), 3);
}

TEST_P(SchemaUpgradeTest, FailingUserScriptIsReportedNotRecordedAndTheUpgradeGoesOn) {
    // upgrade05.sql is left out of shipped, so it is a user script. Its statements end with ";" at
    // line ends instead of ";;" lines.
    writeScript(folder, "upgrade01.sql", "CREATE TABLE a (x INTEGER)\n");
    writeScript(folder, "upgrade05.sql",
                "CREATE TABLE b (x INTEGER);\nINSERT INTO no_such_table VALUES (1);\n");
    writeScript(folder, "upgrade06.sql", "CREATE TABLE c (x INTEGER)\n");
    const QStringList shipped = {"upgrade01.sql", "upgrade06.sql"};

    QuorvaneTest::MessageRecorder recorder;
    const SchemaUpgrade::Outcome first = upgrade(shipped);
    EXPECT_TRUE(first.ok()) << first.error.toStdString();
    EXPECT_EQ(first.applied, (QStringList{"upgrade01.sql", "upgrade06.sql"}));
    ASSERT_EQ(first.userScriptFailures.size(), 1);
    EXPECT_EQ(first.userScriptFailures.first().script, "upgrade05.sql");
    EXPECT_EQ(first.userScriptFailures.first().statement, "INSERT INTO no_such_table VALUES (1)");
    // The error must be reported under the upgrade's class and routine names, with the script
    // named in additionalInformation exactly as "Running upgrade upgrade05.sql".
    bool reportedAsUpgrade = false;
    for (const auto& e : recorder.errors)
        reportedAsUpgrade |= e.className == "QuorvaneSDK.UpgradeDataBase" &&
                             e.routine == "UpgradeDataBase" &&
                             e.additionalInformation == "Running upgrade upgrade05.sql";
    EXPECT_TRUE(reportedAsUpgrade);
    EXPECT_FALSE(catalogue->hasTable("b")) << "the failed script was not rolled back whole";
    EXPECT_TRUE(catalogue->hasTable("c"));
    EXPECT_EQ(recorded(), 2);
    EXPECT_TRUE(db().execute_Sql("INSERT INTO a VALUES (1)", "test").Number == 0)
        << "the catalogue stays usable";

    // Tried again at every start until it works; then recorded once.
    const SchemaUpgrade::Outcome again = upgrade(shipped);
    // A failed user script is not recorded, so every run tries it again: one failure each time,
    // and still 2 rows in t3.
    EXPECT_TRUE(again.ok());
    EXPECT_EQ(again.userScriptFailures.size(), 1);
    EXPECT_EQ(recorded(), 2);
    writeScript(folder, "upgrade05.sql",
                "CREATE TABLE b (x INTEGER);\nINSERT INTO b VALUES (1);\n");
    // After mending, only upgrade05 is left to apply, since upgrade01 and upgrade06 are already
    // recorded. It brings t3 to 3 rows.
    const SchemaUpgrade::Outcome mended = upgrade(shipped);
    EXPECT_TRUE(mended.userScriptFailures.isEmpty());
    EXPECT_EQ(mended.applied, QStringList{"upgrade05.sql"});
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM b"), 1);
    EXPECT_EQ(recorded(), 3);
}

TEST_P(SchemaUpgradeTest, UserScriptBesideTheShippedOnesCannotLockTheCatalogue) {
    // installShippedScripts gives back an empty list on success. The extra script goes into the
    // same per-dialect folder under homeFolder() + "/dati/" that run() reads.
    ASSERT_TRUE(installShippedScripts(QuorvaneTest::homeFolder()).isEmpty());
    const QString dialectFolder = QuorvaneTest::homeFolder() + "/dati/" +
                                  SchemaUpgrade::scriptFolderName(db().get_DBPredefinito());
    // The guard's destructor removes upgrade900.sql when the test returns, including an early
    // return from a failed ASSERT, so the file cannot reach later tests that use the same home
    // folder.
    struct RemoveAfterwards {
        QString path;
        ~RemoveAfterwards() { QFile::remove(path); }
    } guard{dialectFolder + "/upgrade900.sql"};
    // upgrade900.sql is not among the program's scripts, so its failing ALTER is a user-script
    // failure. The shipped scripts still apply, the connection still works and t3 gets no row for
    // it.
    writeScript(dialectFolder, "upgrade900.sql", "ALTER TABLE NoSuchTable ADD COLUMN x INTEGER;\n");
    const SchemaUpgrade::Outcome outcome = SchemaUpgrade(db()).run();
    EXPECT_TRUE(outcome.ok()) << outcome.failedScript.toStdString() << outcome.error.toStdString();
    ASSERT_EQ(outcome.userScriptFailures.size(), 1);
    EXPECT_EQ(outcome.userScriptFailures.first().script, "upgrade900.sql");
    EXPECT_TRUE(outcome.applied.contains("upgrade01.sql"));
    EXPECT_TRUE(db().test_Connection());
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM t3 WHERE t3_3 = 'upgrade900.sql'"), 0);
}

TEST_P(SchemaUpgradeTest, SlotsDecideTheOrderAndTheDialectScopesTheRecord) {
    // readme.sql sits in slot 0: upgrade01 can only succeed after it.
    writeScript(folder, "readme.sql", "CREATE TABLE r (x INTEGER)\n");
    // With this set of files the test expects only readme.sql, upgrade01.sql and upgrade10.sql to
    // run, in that order. That gives sum(x) = 1 + 10 = 11, and upgrade1001.sql is named in an
    // error report.
    writeScript(folder, "upgrade01.sql", "INSERT INTO r VALUES (1)\n");
    writeScript(folder, "upgrade02.sql", "INSERT INTO r VALUES (2)\n");
    writeScript(folder, "upgrade03.sql", "INSERT INTO r VALUES (3)\n");
    writeScript(folder, "upgrade10.sql", "INSERT INTO r VALUES (10)\n");
    writeScript(folder, "upgrade1000.sql", "INSERT INTO r VALUES (1000)\n");
    writeScript(folder, "upgrade1001.sql", "INSERT INTO r VALUES (1001)\n");

    QuorvaneTest::MessageRecorder recorder;
    const SchemaUpgrade::Outcome outcome = upgrade();
    EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
    EXPECT_EQ(outcome.applied, (QStringList{"readme.sql", "upgrade01.sql", "upgrade10.sql"}));
    EXPECT_EQ(catalogue->scalar("SELECT sum(x) FROM r"), 11);
    EXPECT_TRUE(reported(recorder, "upgrade1001.sql"));

    // Recorded for the other dialect only: still runs for this one.
    writeScript(folder, "upgrade11.sql", "INSERT INTO r VALUES (100)\n");
    // This is the dialect number of the other engine: 1 while running on SQLite and 0 on
    // PostgreSQL. A t3 row carrying it does not count as applied here, so upgrade11 still runs and
    // sum(x) grows by 100 to 111.
    const int other = !isPostgres() ? 1 : 0;
    ASSERT_FALSE(db().execute_Sql("INSERT INTO t3 (t3_3, t3_4) VALUES ('upgrade11.sql', " +
                                      QString::number(other) + ")",
                                  "test")
                     .isError());
    EXPECT_EQ(upgrade().applied, QStringList{"upgrade11.sql"});
    EXPECT_EQ(catalogue->scalar("SELECT sum(x) FROM r"), 111);
}

TEST_P(SchemaUpgradeTest, ScriptOfSeveralStatementsEndedBySemicolonsRunsAndIsRecorded) {
    // Each engine gets a body whose semicolons sit inside something that must stay whole. On
    // PostgreSQL that is a dollar-quoted function body, a trailing comment, and a string holding
    // "$$" and ";". On SQLite it is a trigger's BEGIN…END block.
    const QByteArray body =
        isPostgres()
            ? "CREATE FUNCTION next_x() RETURNS integer AS $body$\nBEGIN\n  RETURN (SELECT "
              "max(x) + 1 FROM a); -- one; two\nEND;\n$body$ LANGUAGE plpgsql;\n"
              "INSERT INTO a VALUES (next_x(), 'from a function; with $$ in it');\n"
            : "CREATE TRIGGER a_log AFTER INSERT ON a BEGIN\n  INSERT INTO log VALUES "
              "(new.x);\n  INSERT INTO log VALUES (CASE WHEN new.x > 1 THEN 10 ELSE 20 "
              "END);\nEND;\nINSERT INTO a VALUES (3, 'after the trigger; too');\n";
    // Semicolons also appear in a line comment, inside a block comment spanning two lines, and in
    // a string with a doubled quote. The script is wrapped in its own BEGIN and COMMIT.
    writeScript(folder, "upgrade01.sql",
                "-- A script as people write them; nothing on a line of its own.\n"
                "BEGIN;\n"
                "CREATE TABLE a (x INTEGER, t TEXT);\n"
                "CREATE TABLE log (x INTEGER);\n"
                "INSERT INTO a VALUES (1, 'one; two');  -- a comment; with a semicolon\n"
                "/* a block comment;\n   over two lines; */ INSERT INTO a VALUES (2, 'it''s "
                "\"quoted\";');\n" +
                    body + "COMMIT;\n");
    const SchemaUpgrade::Outcome outcome = upgrade();
    EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
    EXPECT_TRUE(outcome.userScriptFailures.isEmpty())
        << (outcome.userScriptFailures.isEmpty()
                ? std::string()
                : outcome.userScriptFailures.first().error.toStdString());
    EXPECT_EQ(outcome.applied, QStringList{"upgrade01.sql"});
    // Table a gets 3 rows: x = 1 and 2, plus a third with x = 3, which comes from next_x() =
    // max(x) + 1 on PostgreSQL and is written directly on SQLite.
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM a"), 3);
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM a WHERE t = 'it''s \"quoted\";'"), 1);
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM a WHERE x = 3"), 1);
    if (!isPostgres()) {
        // The SQLite trigger exists only for the third insert, x = 3. It logs 3, then 10 because 3
        // > 1, so sum(x) is 13.
        EXPECT_EQ(catalogue->scalar("SELECT sum(x) FROM log"), 13);
    }
    EXPECT_EQ(recorded(), 1);
}

TEST_P(SchemaUpgradeTest, MissingFolderAndEmptyFolderDoNothing) {
    // A folder that does not exist is not an error and applies nothing.
    const SchemaUpgrade::Outcome missing = SchemaUpgrade(db()).runFolder(folder + "/absent");
    EXPECT_TRUE(missing.ok());
    EXPECT_TRUE(missing.applied.isEmpty());
    // An empty folder succeeds without creating t3, so the record table comes only with a script
    // to run.
    const SchemaUpgrade::Outcome empty = upgrade();
    EXPECT_TRUE(empty.ok());
    EXPECT_FALSE(catalogue->hasTable("t3")) << "nothing to run, nothing to create";
}

TEST_P(SchemaUpgradeTest, BodiesWithSemicolonsStayWhole) {
    const QByteArray trigger =
        isPostgres()
            ? "CREATE FUNCTION a_log() RETURNS trigger AS $$\nBEGIN\n  INSERT INTO log VALUES "
              "(NEW.x);\n  INSERT INTO log VALUES (NEW.x + 1);\n  RETURN NEW;\nEND;\n$$ LANGUAGE "
              "plpgsql\n;;\nCREATE TRIGGER a_log AFTER INSERT ON a FOR EACH ROW EXECUTE FUNCTION "
              "a_log()\n"
            : "CREATE TRIGGER a_log AFTER INSERT ON a BEGIN\n  INSERT INTO log VALUES (new.x);\n  "
              "INSERT INTO log VALUES (new.x + 1);\nEND\n";
    // Statements are separated by ";;" lines. The trigger body's own semicolons must not split it.
    writeScript(folder, "upgrade01.sql",
                "CREATE TABLE a (x INTEGER)\n;;\nCREATE TABLE log (x INTEGER)\n;;\n" + trigger +
                    ";;\nINSERT INTO a VALUES (1)\n");
    const SchemaUpgrade::Outcome outcome = upgrade();
    EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
    // Inserting x = 1 fires the trigger once, which logs 1 and then 2, so sum(x) is 3.
    EXPECT_EQ(catalogue->scalar("SELECT sum(x) FROM log"), 3);
}

TEST_P(SchemaUpgradeTest, RefusedOptionalFeatureOnlyTurnsItselfOff) {
    if (!isPostgres()) {
        // On SQLite installOptionalFeatures has nothing to install and reports success, yet
        // trigram search stays unavailable.
        EXPECT_TRUE(SchemaUpgrade(db()).installOptionalFeatures()) << "SQLite needs none";
        EXPECT_FALSE(SchemaUpgrade::trigramSearchAvailable(db()));
        return;
    }
    // The schema, without the optional step.
    ASSERT_TRUE(installShippedScripts(QuorvaneTest::homeFolder()).isEmpty());
    // Running the scripts folder alone leaves out the optional step, so trigram search must still
    // be off before the restricted user tries it.
    ASSERT_TRUE(SchemaUpgrade(db()).runFolder(QuorvaneTest::homeFolder() + "/dati/SqlServer").ok());
    ASSERT_FALSE(SchemaUpgrade::trigramSearchAvailable(db()));

    // A user who may read the catalogue but not add extensions to it.
    const QString role = "qv_plain_" + engineDatabase().pgDatabase().section('_', -1);
    ASSERT_FALSE(db().execute_Sql("CREATE ROLE " + role + " LOGIN", "test").isError());
    ASSERT_FALSE(db().execute_Sql("GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + role, "test")
                     .isError());
    {
        const QuorvaneTest::PgServer server = QuorvaneTest::pgServer();
        Database plain;
        plain.set_DBPredefinito(SqlSyntax::SqlServer);
        plain.set_HostPath(server.hostWithPort());
        plain.set_DBName(engineDatabase().pgDatabase());
        plain.set_DBUserName(role);
        QuorvaneTest::MessageRecorder recorder;
        // Connected as the restricted role, the optional step fails and answers false. It must
        // raise a Warning that mentions pg_trgm, and the connection must stay usable.
        EXPECT_FALSE(SchemaUpgrade(plain).installOptionalFeatures());
        bool warned = false;
        for (const auto& m : recorder.messages)
            warned |= m.second == MessageType::Warning && m.first.contains("pg_trgm");
        EXPECT_TRUE(warned);
        EXPECT_FALSE(SchemaUpgrade::trigramSearchAvailable(plain));
        EXPECT_TRUE(plain.test_Connection()) << "the catalogue itself still works";
        plain.closeConnection();
    }
    // DROP OWNED BY also revokes the SELECT grant given to the role, and DROP ROLE then removes
    // it. Their results are not checked.
    db().execute_Sql("DROP OWNED BY " + role, "test");
    db().execute_Sql("DROP ROLE " + role, "test");
}

QUORVANE_ENGINE_TEST_SUITE(SchemaUpgradeTest);

} // namespace
