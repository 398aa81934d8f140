// A PostgreSQL password given to the program reaches the server and the
// enciphered Database.ini, and nothing else: not the command line, not the
// output, not the logs or error reports (also with the SQL log on).

#include "CliRunner.h"

#include "TestEnvironment.h"
#include "foundation/Database.h"
#include "foundation/DatabaseConnection.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace QuorvaneTest;

namespace {

// The test server trusts loopback, so any password opens it: this one is
// chosen to be found wherever it might leak.
const QString kPassword = QStringLiteral("Pw-Secret-7qZ'\"%");

// Files below `home` whose bytes hold the password, in plain text.
QStringList filesHoldingPassword(const QString& home) {
    QStringList found;
    QDirIterator it(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(kPassword.toUtf8()))
            found << path;
    }
    return found;
}

int modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

class CliPassword : public ::testing::Test {
protected:
    void SetUp() override {
        QUORVANE_REQUIRE_PG();
        QString error;
        m_database = createScratchPgDatabase(QStringLiteral("clipw"), &error);
        ASSERT_FALSE(m_database.isEmpty()) << error.toStdString();
        m_home = makeTempFolder(QStringLiteral("qv-cli-pw"));
    }
    void TearDown() override {
        if (!m_database.isEmpty())
            dropPgDatabase(m_database);
    }
    QStringList useArgs() const {
        const PgServer pg = pgServer();
        return {"db", "use", "postgresql", pg.hostWithPort(), m_database, pg.user};
    }
    void expectNoLeak(const CliResult& r) {
        EXPECT_FALSE(r.out.contains(kPassword)) << r.out.toStdString();
        EXPECT_FALSE(r.err.contains(kPassword)) << r.err.toStdString();
    }

    QString m_database;
    QString m_home;
};

TEST_F(CliPassword, ReadFromStdinAndKeptOnlyEnciphered) {
    const mode_t previous = ::umask(022);
    const CliResult use =
        runCli(m_home, useArgs() << "--password-stdin", kPassword.toUtf8() + "\n");
    ::umask(previous);
    ASSERT_EQ(use.exitCode, 0) << use.err.toStdString();
    expectNoLeak(use);
    EXPECT_EQ(modeOf(m_home + "/Database.ini"), 0600);
    {
        HomeSwitch home(m_home);
        EXPECT_EQ(QuorvaneSDK::DatabaseConnection().get_DBSqlServerUserPassword(), kPassword);
        QuorvaneSDK::DatabaseConnection().set_ModalitaDebug(true);
    }

    // Commands that work, and one whose statement fails (an error report).
    for (const QStringList& args :
         {QStringList{"db", "info", "--json"}, QStringList{"db", "check"}, QStringList{"media"}})
        expectNoLeak(runCli(m_home, args));
    {
        HomeSwitch home(m_home);
        QuorvaneSDK::Database db;
        QuorvaneSDK::DatabaseConnection().set_DBParameters(db);
        ASSERT_EQ(db.execute_Sql("DROP TABLE PreviewFileContained", "test.drop").Number, 0);
    }
    const CliResult failed = runCli(m_home, {"db", "purge-previews"});
    EXPECT_EQ(failed.exitCode, 2);
    expectNoLeak(failed);

    EXPECT_TRUE(QFile::exists(m_home + "/QuorvaneSDK.debug.log"));
    EXPECT_TRUE(QFile::exists(m_home + "/QuorvaneSDK.log"));
    EXPECT_EQ(filesHoldingPassword(m_home), QStringList{});
    for (const char* log : {"/QuorvaneSDK.debug.log", "/QuorvaneSDK.log"})
        EXPECT_EQ(modeOf(m_home + log), 0600) << log;
}

// No option puts a password on the command line, where ps shows it to
// every user of the machine; the refusal does not repeat the value.
TEST_F(CliPassword, OnTheCommandLineIsRefusedWithoutEchoingIt) {
    const CliResult r = runCli(m_home, useArgs() << "--password=" + kPassword);
    EXPECT_EQ(r.exitCode, 1);
    expectNoLeak(r);
    const CliResult spaced = runCli(m_home, useArgs() << "--password" << kPassword);
    EXPECT_EQ(spaced.exitCode, 1);
    expectNoLeak(spaced);
    EXPECT_EQ(filesHoldingPassword(m_home), QStringList{});
}

} // namespace
