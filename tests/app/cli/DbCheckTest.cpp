// db check on a sound catalogue and on catalogues damaged on purpose: orphan
// rows (written with the foreign keys off on SQLite, after dropping the
// constraints on PostgreSQL), a damaged SQLite page, a pending upgrade.

#include "CliFixture.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

using namespace QuorvaneTest;

namespace {

// Runs db check on the fixture's seeded catalogue, per engine, and compares the status of each
// named check.
class DbCheck : public CliTest {
protected:
    // Check name -> status ("OK", "FAILED", "SKIPPED") from db check --json.
    QMap<QString, QString> statuses(const CliResult& r) {
        // With missing or unparsable JSON the map stays empty, so later value() lookups give empty
        // strings and the comparisons fail.
        QMap<QString, QString> out;
        for (const QJsonValue& c : r.json().object().value("Checks").toArray())
            out.insert(c.toObject().value("Name").toString(),
                       c.toObject().value("Status").toString());
        return out;
    }
    // The SQLite catalogue's place under the home; only meaningful when the parameter is SQLite.
    QString sqlitePath() const { return m_home + "/Database/Dati.sqlite"; }

    // Statements on the SQLite file through a plain connection, where the
    // foreign keys are off as SQLite leaves them by default.
    void rawSqlite(const QStringList& statements) {
        // A fresh UUID name keeps this connection apart from the default one and from any other
        // connection still open.
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(sqlitePath());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            for (const QString& s : statements)
                ASSERT_TRUE(q.exec(s))
                    << s.toStdString() << ": " << q.lastError().text().toStdString();
        }
        // Called after the inner scope, once the QSqlDatabase and QSqlQuery handles are destroyed,
        // because Qt warns if the connection is still in use.
        QSqlDatabase::removeDatabase(name);
    }
    qint64 rawSqliteNumber(const QString& query) {
        const QString name = QUuid::createUuid().toString();
        // Stays -1 when the open, the query or the first row fails, which the caller's ASSERT_GT
        // then catches.
        qint64 n = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(sqlitePath());
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(query) && q.next())
                    n = q.value(0).toLongLong();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return n;
    }
    // Drops the foreign key of `table` that points at `parent`, or turns
    // off the triggers that check its keys where those keep the relation.
    void dropServerForeignKey(const QString& table, const QString& parent) {
        // Finds the foreign-key constraint from table to parent by OID and drops it if present,
        // then disables each trigger on table that calls keptkeys_check and whose second trigger
        // argument equals the parent name. tgargs holds NUL-separated arguments, which the escape
        // encoding shows as \000. Both names are lower-cased before substitution.
        sql(QStringLiteral(
                "DO $$ DECLARE c text; BEGIN SELECT conname INTO c FROM pg_constraint WHERE "
                "contype = 'f' AND conrelid = to_regclass('%1') AND confrelid = "
                "to_regclass('%2'); IF c IS NOT NULL THEN EXECUTE 'ALTER TABLE %1 DROP "
                "CONSTRAINT ' || quote_ident(c); END IF; FOR c IN SELECT tgname FROM pg_trigger "
                "WHERE tgrelid = to_regclass('%1') AND tgfoid = to_regproc('keptkeys_check') "
                "AND split_part(encode(tgargs, 'escape'), '\\000', 2) = '%2' LOOP EXECUTE "
                "'ALTER TABLE %1 DISABLE TRIGGER ' || quote_ident(c); END LOOP; END $$")
                .arg(table.toLower(), parent.toLower()));
    }
};

TEST_P(DbCheck, SoundCatalogueIsOkInEveryCheck) {
    // The JSON form lists each check with its Name and Status.
    const CliResult r = cli({"db", "check", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.json().object().value("Ok").toBool());
    const QMap<QString, QString> s = statuses(r);
    // A sound catalogue may still have SKIPPED checks; only FAILED is ruled out.
    for (auto it = s.constBegin(); it != s.constEnd(); ++it)
        EXPECT_NE(it.value(), "FAILED") << it.key().toStdString();
    for (const char* name : {"table Files", "foreign key constraints", "orphans Files.IDMedia",
                             "orphans WordsFileIndex.IDWord", "upgrade scripts"})
        EXPECT_EQ(s.value(name), "OK") << name;
    // The engine-specific checks: integrity and foreign keys on SQLite, indexes and index
    // structure (any status) on PostgreSQL.
    if (GetParam() == Engine::SQLite) {
        EXPECT_EQ(s.value("integrity"), "OK");
        EXPECT_EQ(s.value("foreign keys"), "OK");
    } else {
        EXPECT_EQ(s.value("indexes"), "OK");
        EXPECT_TRUE(s.contains("index structure"));
    }
    // The text form: one line per check.
    const CliResult text = cli({"db", "check"});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    // The leading newline makes the match a whole line, not the tail of a longer check name.
    EXPECT_TRUE(text.out.contains("\norphans Files.IDMedia: OK\n")) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("\nupgrade scripts: OK (")) << text.out.toStdString();
}

TEST_P(DbCheck, OrphanRowsMakeTheCatalogueUnsound) {
    // Each row refers to parent ID 987654; the test expects no Media or Files row with that ID, so
    // each new row is an orphan.
    const QStringList orphans = {
        "INSERT INTO Files (IDMedia, FolderName, FileName, FileSize) VALUES (987654, '/x/', "
        "'lost.txt', 1)",
        QStringLiteral("INSERT INTO PreviewFile (IDFile, PreviewText, Type) VALUES (987654, "
                       "'lost', 1)"),
        QStringLiteral("INSERT INTO FilesContained (IDFile, FileName, FilePath) VALUES "
                       "(987654, 'lost.txt', '')")};
    // SQLite takes the rows through a plain connection with foreign keys off; PostgreSQL needs the
    // constraint or key triggers of each child table removed first.
    if (GetParam() == Engine::SQLite) {
        rawSqlite(orphans);
    } else {
        dropServerForeignKey("Files", "Media");
        dropServerForeignKey("PreviewFile", "Files");
        dropServerForeignKey("FilesContained", "Files");
        for (const QString& s : orphans)
            sql(s);
    }
    const CliResult r = cli({"db", "check", "--json"});
    // Exit 2 marks an unsound catalogue, as it does for a catalogue that cannot be opened.
    EXPECT_EQ(r.exitCode, 2) << r.out.toStdString();
    EXPECT_FALSE(r.json().object().value("Ok").toBool());
    const QMap<QString, QString> s = statuses(r);
    EXPECT_EQ(s.value("orphans Files.IDMedia"), "FAILED");
    EXPECT_EQ(s.value("orphans PreviewFile.IDFile"), "FAILED");
    EXPECT_EQ(s.value("orphans FilesContained.IDFile"), "FAILED");
    // Tables left untouched stay OK, which shows the orphan checks are made table by table.
    EXPECT_EQ(s.value("orphans Mp3TagsFile.IDFile"), "OK");
    EXPECT_EQ(s.value("orphans WordsFileIndex.IDFile"), "OK");
    // On SQLite the declared constraints and the pages are intact, so only the foreign keys check
    // fails; on PostgreSQL the removed constraints show in the constraint check.
    if (GetParam() == Engine::SQLite) {
        EXPECT_EQ(s.value("foreign keys"), "FAILED");
        EXPECT_EQ(s.value("integrity"), "OK");
        EXPECT_EQ(s.value("foreign key constraints"), "OK");
    } else {
        EXPECT_EQ(s.value("foreign key constraints"), "FAILED");
    }

    const CliResult text = cli({"db", "check"});
    EXPECT_EQ(text.exitCode, 2);
    EXPECT_TRUE(
        text.out.contains("orphans Files.IDMedia: FAILED (1 rows without their Media row)\n"))
        << text.out.toStdString();
    EXPECT_EQ(text.err, "quorvane-cli: the catalogue is not sound (see the FAILED checks)\n");
}

TEST_P(DbCheck, PendingUpgradeScriptIsReportedUntilApplied) {
    // Upgrade scripts are looked up in an engine-specific folder under the home; the test places
    // an unapplied one there.
    const QString folder =
        m_home + (GetParam() == Engine::SQLite ? "/dati/Access" : "/dati/SqlServer");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile script(folder + "/upgrade99.sql");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("CREATE TABLE CheckProbe (ID INTEGER)\n");
    script.close();

    const CliResult pending = cli({"db", "check"});
    EXPECT_EQ(pending.exitCode, 2);
    EXPECT_TRUE(pending.out.contains(
        "upgrade scripts: FAILED (not applied: upgrade99.sql (run db upgrade))\n"))
        << pending.out.toStdString();

    // Once db upgrade applies the script, the same check passes with exit 0.
    ASSERT_EQ(cli({"db", "upgrade"}).exitCode, 0);
    const CliResult done = cli({"db", "check"});
    EXPECT_EQ(done.exitCode, 0) << done.out.toStdString();
}

TEST_P(DbCheck, FailingScriptOfTheUsersIsNamedAndTheCatalogueStaysUsable) {
    const QString folder =
        m_home + (GetParam() == Engine::SQLite ? "/dati/Access" : "/dati/SqlServer");
    ASSERT_TRUE(QDir().mkpath(folder));
    auto writeScript = [&](const QByteArray& text) {
        QFile script(folder + "/upgrade98.sql");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(text);
    };
    // The first statement works and the second names a table that does not exist, so the script
    // fails partway.
    writeScript("CREATE TABLE Probe (ID INTEGER);\nINSERT INTO NoSuchTable VALUES (1);\n");

    // A failing user script does not fail the upgrade command: exit 0, with the script named on
    // stderr.
    const CliResult upgrade = cli({"db", "upgrade"});
    EXPECT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
    EXPECT_TRUE(upgrade.err.contains("quorvane-cli: upgrade script upgrade98.sql failed and was "
                                     "not applied (tried again at the next start): "))
        << upgrade.err.toStdString();
    const CliResult info = cli({"media", "list"}); // any command: the catalogue is usable
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    // The failure is reported again on a later start, as the message said.
    EXPECT_TRUE(info.err.contains("upgrade98.sql failed")) << info.err.toStdString();

    // The same file name with valid statements is applied on the next upgrade; creating Probe
    // again succeeds, so nothing of the failed run was kept.
    writeScript("CREATE TABLE Probe (ID INTEGER);\nINSERT INTO Probe VALUES (1);\n");
    const CliResult mended = cli({"db", "upgrade"});
    EXPECT_EQ(mended.exitCode, 0) << mended.err.toStdString();
    EXPECT_TRUE(mended.out.contains("applied upgrade98.sql")) << mended.out.toStdString();
    EXPECT_FALSE(mended.err.contains("failed")) << mended.err.toStdString();
}

TEST_P(DbCheck, DamagedSqlitePageIsReported) {
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the server keeps its own files";
    // All of the catalogue in the main file, then one index page overwritten.
    rawSqlite({"PRAGMA wal_checkpoint(TRUNCATE)"});
    // Read after the checkpoint, so the file holds every page.
    const qint64 pageSize = rawSqliteNumber("PRAGMA page_size");
    // SQLite numbers pages from 1, and page 1 holds the file header; a root above 1 means the
    // overwrite leaves the header intact.
    const qint64 root = rawSqliteNumber(
        "SELECT rootpage FROM sqlite_master WHERE name = 'Files_Media_Folder_Name'");
    ASSERT_GT(pageSize, 0);
    ASSERT_GT(root, 1);
    QFile file(sqlitePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Page n starts at (n-1)*pageSize; e.g. root 5 with 4096-byte pages starts at byte 16384.
    ASSERT_TRUE(file.seek((root - 1) * pageSize));
    // The whole page is filled with one repeated byte value, which destroys that index page.
    ASSERT_EQ(file.write(QByteArray(int(pageSize), '\x5a')), pageSize);
    file.close();

    const CliResult r = cli({"db", "check"});
    EXPECT_EQ(r.exitCode, 2) << r.out.toStdString() << r.err.toStdString();
    // The integrity check fails and SQLite's report, which contains "malformed", is quoted in the
    // line.
    EXPECT_TRUE(r.out.contains("\nintegrity: FAILED (")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("malformed")) << r.out.toStdString();
    // The other checks still run and report.
    EXPECT_TRUE(r.out.contains("\ntable Media: OK\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\nupgrade scripts: OK")) << r.out.toStdString();
    // stderr carries only the summary line.
    EXPECT_EQ(r.err, "quorvane-cli: the catalogue is not sound (see the FAILED checks)\n");
}

// Both engines run every test; the damaged-page test skips itself on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Engines, DbCheck, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
