// A PostgreSQL password given to the program reaches the server and the
// enciphered Database.ini, and nothing else: not the command line, not the
// output, not the logs or error reports (also with the SQL log on).

#include "CliRunner.h"

#include "TestEnvironment.h"
#include "engine/Database.h"
#include "foundation/DatabaseConnection.h"

#include <QDirIterator>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace QuorvaneTest;

namespace {

// The test server trusts loopback, so any password opens it: this one is
// chosen to be found wherever it might leak.
const QString kPassword = QStringLiteral("Pw-Secret-7qZ'\"%");

// Files below `home` whose bytes hold the password, in plain text.
QStringList filesHoldingPassword(const QString& home) {
    return filesHolding(home, kPassword.toUtf8());
}

int modeOf(const QString& path) {
    return fileMode(path);
}

// The private files below `home`: settings and logs.
QStringList settingsAndLogs(const QString& home) {
    QStringList found;
    QDirIterator it(home, {"*.ini", "*.log"}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

QByteArray procFile(qint64 pid, const QString& name) {
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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

// Whatever command makes them first, settings files and logs are private
// (the umask would leave them readable by everyone).
TEST(CliPrivateFiles, FirstRunOfEachPathMakesThemOwnerOnly) {
    const QList<QList<QStringList>> firstRuns{
        {{"db", "upgrade"}},
        {{"db", "info"}},
        {{"media"}, {"settings", "ScanSubFolders", "false"}},
        {{"db", "use", "sqlite", "@/other.sqlite", "--create"}},
        {{"scan", "@/missing"}, {"db", "purge-previews", "--images"}},
        {{"scan", "TREE"}},
    };
    const QString tree = makeTempFolder(QStringLiteral("qv-cli-first-tree"));
    QFile(tree + "/one.txt").open(QIODevice::WriteOnly);
    const mode_t previous = ::umask(022);
    for (const QList<QStringList>& commands : firstRuns) {
        const QString home = makeTempFolder(QStringLiteral("qv-cli-first"));
        for (QStringList args : commands) {
            args.replaceInStrings(QStringLiteral("@"), home);
            args.replaceInStrings(QStringLiteral("TREE"), tree);
            runCli(home, args);
        }
        SCOPED_TRACE(commands.first().join(' ').toStdString());
        const QStringList files = settingsAndLogs(home);
        EXPECT_TRUE(files.contains(home + "/Database.ini")) << files.join(' ').toStdString();
        for (const QString& file : files)
            EXPECT_EQ(modeOf(file), 0600) << file.toStdString();
    }
    ::umask(previous);
}

// A running scan shows the password neither on its command line (ps) nor in
// its environment, and starts no program that would.
TEST_F(CliPassword, RunningScanShowsItNowhere) {
    const CliResult use =
        runCli(m_home, useArgs() << "--password-stdin", kPassword.toUtf8() + "\n");
    ASSERT_EQ(use.exitCode, 0) << use.err.toStdString();
    const QString tree = makeTempFolder(QStringLiteral("qv-cli-pw-tree"));
    for (int i = 0; i < 2000; ++i)
        QFile(QStringLiteral("%1/f%2.txt").arg(tree).arg(i)).open(QIODevice::WriteOnly);
    CliProcess run(m_home, {"scan", tree, "--label", "Pw"});
    ASSERT_TRUE(run.started());
    QList<qint64> seen{run.pid()};
    while (run.running()) {
        for (const QByteArray& child :
             procFile(run.pid(), QStringLiteral("task/%1/children").arg(run.pid())).split(' '))
            if (child.toLongLong() > 0 && !seen.contains(child.toLongLong()))
                seen << child.toLongLong();
        for (qint64 pid : seen)
            for (const char* what : {"cmdline", "environ"})
                EXPECT_FALSE(procFile(pid, QLatin1String(what)).contains(kPassword.toUtf8()))
                    << pid << " " << what;
        QThread::msleep(20);
    }
    EXPECT_EQ(seen.size(), 1) << "the scan started other programs";
    const CliResult r = run.finish();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    expectNoLeak(r);
    EXPECT_EQ(filesHoldingPassword(m_home), QStringList{});
}

} // namespace
