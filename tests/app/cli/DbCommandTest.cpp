// db info/check/upgrade/compact/purge-previews/use, on both engines.

#include "CliFixture.h"

#include "TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sys/stat.h>

using namespace QuorvaneTest;

namespace {

using DbCommand = CliTest;

// Gives the file's bytes, or an empty array when it cannot be opened. The tests use it to show
// that a refused `db use` leaves Database.ini byte-for-byte unchanged, and that log files hold no
// engine errors.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Media 2, Files 6 and ContainedFiles 2 are the figures of the catalogue the fixture seeds, not
// counts of raw table rows.
TEST_P(DbCommand, InfoTellsEngineAndContents) {
    const CliResult r = cli({"db", "info", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject o = r.json().object();
    EXPECT_EQ(o.value("Engine").toString(), GetParam() == Engine::SQLite ? "SQLite" : "PostgreSQL");
    EXPECT_TRUE(o.value("Reachable").toBool());
    EXPECT_EQ(o.value("Media").toInt(), 2);
    EXPECT_EQ(o.value("Files").toInt(), 6);
    EXPECT_EQ(o.value("ContainedFiles").toInt(), 2);
    // The connection string reported must never carry the PostgreSQL server's password.
    EXPECT_FALSE(
        o.value("ConnectionString")
            .toString()
            .contains(pgServer().password.isEmpty() ? "\x01" : pgServer().password.toUtf8()));
    // Each engine names where the catalogue lives in its own key: DatabaseName on PostgreSQL,
    // HostPath on SQLite.
    if (GetParam() == Engine::PostgreSQL) {
        EXPECT_EQ(o.value("DatabaseName").toString(), m_pgDatabase);
    } else {
        EXPECT_EQ(o.value("HostPath").toString(), m_home + "/Database/Dati.sqlite");
    }
}

// SQLite loses the whole file, and PostgreSQL a recreated empty public schema; either way the
// catalogue can be reached but has no tables.
TEST_P(DbCommand, InfoOnACatalogueWithoutTablesSaysSoWithoutAnError) {
    if (GetParam() == Engine::SQLite) {
        ASSERT_TRUE(QFile::remove(m_home + "/Database/Dati.sqlite"));
    } else {
        sql("DROP SCHEMA public CASCADE");
        sql("CREATE SCHEMA public");
    }
    // The log is removed first, so the checks below only see what this run wrote.
    QFile::remove(m_home + "/QuorvaneSDK.log");
    const CliResult r = cli({"db", "info", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject o = r.json().object();
    EXPECT_TRUE(o.value("Reachable").toBool());
    // With no tables, `info` points to `db upgrade` in Problem and leaves out the content counts
    // instead of failing.
    EXPECT_TRUE(o.value("Problem").toString().contains("db upgrade")) << r.out.toStdString();
    EXPECT_FALSE(o.contains("Media"));
    // These are the errors SQLite and PostgreSQL give for a missing table; `info` must detect the
    // empty catalogue without running queries that raise them.
    EXPECT_FALSE(readFile(m_home + "/QuorvaneSDK.log").contains("no such table"));
    EXPECT_FALSE(readFile(m_home + "/QuorvaneSDK.log").contains("does not exist"));
}

TEST_P(DbCommand, CheckFindsWholeCatalogueAndMissingTable) {
    const CliResult ok = cli({"db", "check", "--json"});
    ASSERT_EQ(ok.exitCode, 0) << ok.err.toStdString() << ok.out.toStdString();
    EXPECT_TRUE(ok.json().object().value("Ok").toBool());
    // Only the SQLite report holds an integrity entry; the loop passes if any entry in Checks is
    // named integrity with status OK.
    if (GetParam() == Engine::SQLite) {
        bool integrityOk = false;
        for (const QJsonValue& c : ok.json().object().value("Checks").toArray())
            integrityOk = integrityOk || (c.toObject().value("Name") == "integrity" &&
                                          c.toObject().value("Status") == "OK");
        EXPECT_TRUE(integrityOk) << ok.out.toStdString();
    }

    // Dropping one index table turns `check` from exit 0 into exit 2, names the table on stdout
    // and gives the verdict on stderr.
    sql("DROP TABLE WordsFileContainedIndex");
    const CliResult broken = cli({"db", "check"});
    EXPECT_EQ(broken.exitCode, 2);
    EXPECT_TRUE(
        broken.out.contains("table WordsFileContainedIndex: FAILED (missing or unreadable)"))
        << broken.out.toStdString();
    EXPECT_TRUE(broken.err.contains("the catalogue is not sound"));
}

TEST_P(DbCommand, UpgradeAndCompactSucceed) {
    const CliResult upgrade = cli({"db", "upgrade"});
    ASSERT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
    // A catalogue that is already current makes `upgrade` print nothing on stdout and one line on
    // stderr.
    EXPECT_TRUE(upgrade.out.isEmpty()) << upgrade.out.toStdString();
    EXPECT_EQ(upgrade.err, "quorvane-cli: the catalogue is up to date\n");

    const CliResult compact = cli({"db", "compact"});
    ASSERT_EQ(compact.exitCode, 0) << compact.err.toStdString();
    // Compaction must keep every row; 10 is the raw Files count of the seeded catalogue.
    EXPECT_EQ(scalar("SELECT count(*) FROM Files"), 10); // nothing lost
}

TEST_P(DbCommand, PurgesPreviewsByKind) {
    // `--text` removes 2 text previews, one of them from the contained-file table, and leaves the
    // single other preview in PreviewFile. A later run with no kind deletes that one, so 3 were
    // seeded.
    const CliResult text = cli({"db", "purge-previews", "--text"});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    EXPECT_EQ(text.out, "2 previews deleted\n");
    EXPECT_EQ(scalar("SELECT count(*) FROM PreviewFile"), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM PreviewFileContained"), 0);

    const CliResult all = cli({"db", "purge-previews"});
    ASSERT_EQ(all.exitCode, 0);
    EXPECT_EQ(all.out, "1 previews deleted\n");
    EXPECT_EQ(scalar("SELECT count(*) FROM PreviewFile"), 0);
}

TEST_P(DbCommand, UseSqliteRefusesMissingFileAndCreatesOnRequest) {
    const QString ini = m_home + "/Database.ini";
    const QByteArray before = readFile(ini);
    // The new path is in a fresh temp folder, so it cannot exist before the first call.
    const QString fresh = makeTempFolder(QStringLiteral("qv-cli-use")) + "/New.sqlite";

    const CliResult refused = cli({"db", "use", "sqlite", fresh});
    // Without `--create`, a missing file is refused with exit 2 and a hint to `--create`; no file
    // is made and the settings stay as they were.
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains("--create")) << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_EQ(readFile(ini), before);

    // Under the usual umask the new catalogue is still owner-only.
    const mode_t umaskBefore = ::umask(022);
    const CliResult created = cli({"db", "use", "sqlite", fresh, "--create"});
    ::umask(umaskBefore);
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    EXPECT_TRUE(QFile::exists(fresh));
    struct stat made {};
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &made), 0);
    // Under umask 022 a plain create would give 0644, so 0600 shows that the command sets the mode
    // of the new file itself.
    EXPECT_EQ(made.st_mode & 0777, 0600u);
    // A fresh catalogue lists no media, and `info` now reports the new file as the host path.
    const CliResult media = cli({"media", "--json"});
    ASSERT_EQ(media.exitCode, 0) << media.err.toStdString();
    EXPECT_TRUE(media.json().array().isEmpty());
    EXPECT_EQ(cli({"db", "info", "--json"}).json().object().value("HostPath").toString(), fresh);
}

TEST_P(DbCommand, UseSqliteOnAnotherProgramsDatabaseNeedsForce) {
    const QString ini = m_home + "/Database.ini";
    const QByteArray before = readFile(ini);
    const QString folder = makeTempFolder(QStringLiteral("qv-cli-other"));
    const QString other = folder + "/contacts.db";
    {
        // The connection is named after the path, and the handle lives in its own block, so it is
        // destroyed before removeDatabase drops the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
        db.setDatabaseName(other);
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE contacts (name text)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(other);
    // Its bytes are kept so the refused run can be shown not to have written to the other
    // program's database.
    const QByteArray untouched = readFile(other);

    const CliResult refused = cli({"db", "use", "sqlite", other});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains("another program's")) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains("--force")) << refused.err.toStdString();
    EXPECT_EQ(readFile(other), untouched);
    EXPECT_EQ(readFile(ini), before);

    // `--force` takes the foreign file anyway, and listing media works on it afterwards.
    const CliResult forced = cli({"db", "use", "sqlite", other, "--force"});
    ASSERT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    EXPECT_EQ(cli({"db", "info", "--json"}).json().object().value("HostPath").toString(), other);
    EXPECT_EQ(cli({"media"}).exitCode, 0);
}

TEST_P(DbCommand, UsePostgresqlKeepsSettingsWhenServerRefuses) {
    const QString ini = m_home + "/Database.ini";
    const QByteArray before = readFile(ini);
    // Nothing listens on port 1 of loopback.
    const CliResult r =
        cli({"db", "use", "postgresql", "127.0.0.1:1", "nodb", "nobody", "--password-stdin"},
            "secret\n");
    EXPECT_EQ(r.exitCode, 2);
    // The failure takes exactly one stderr line, which names database and address but never the
    // password read from stdin.
    ASSERT_EQ(r.errLines().size(), 1) << r.err.toStdString();
    EXPECT_TRUE(
        r.err.startsWith("quorvane-cli: cannot open PostgreSQL database nodb on 127.0.0.1:1"))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("secret"));
    // Database.ini is unchanged, and the previous catalogue is still in use, since `media` still
    // succeeds.
    EXPECT_EQ(readFile(ini), before);
    EXPECT_EQ(cli({"media"}).exitCode, 0);
}

// Every test in the suite runs once per engine; engineName names each instance.
INSTANTIATE_TEST_SUITE_P(Engines, DbCommand, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
