// The desktop program as a process in a home of its own: a second instance
// leaves after its notice, a normal exit writes the settings back.

#include "InstanceGuard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ProgramLaunchTest : public ::testing::Test {
protected:
    // Runs the program; false when it did not end within the time.
    bool run(QProcess& program, const QStringList& extraEnvironment = {},
             const QStringList& arguments = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORVANE_HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const QString& pair : extraEnvironment)
            env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(QUORVANE_GUI_PROGRAM), arguments);
        if (program.waitForFinished(90000))
            return true;
        program.kill();
        program.waitForFinished();
        return false;
    }

    QTemporaryDir home;
};

TEST_F(ProgramLaunchTest, ASecondInstanceShowsItsNoticeWaitsAndLeaves) {
    ASSERT_TRUE(home.isValid());
    QuorvaneApp::InstanceGuard first(QDir(home.path()).filePath(QStringLiteral("Quorvane.lock")));
    ASSERT_TRUE(first.acquired());
    QProcess program;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(run(program));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // The notice stays for its wait before the program ends.
    EXPECT_GE(clock.elapsed(), 4500);
    // It left before the settings: nothing of them was written.
    EXPECT_FALSE(QFile::exists(QDir(home.path()).filePath(QStringLiteral("Quorvane.ini"))));
}

TEST_F(ProgramLaunchTest, ANormalExitWritesTheSettingsBack) {
    ASSERT_TRUE(home.isValid());
    QTemporaryDir pictures;
    QProcess program;
    // The picture tour walks the windows and leaves through the exit sequence.
    ASSERT_TRUE(run(program, {QStringLiteral("QUORVANE_SCREENSHOTS=") + pictures.path()}))
        << program.readAll().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
    QFile ini(QDir(home.path()).filePath(QStringLiteral("Quorvane.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The whole record, not only the dates the start sets.
    EXPECT_TRUE(ini.readAll().contains("ScanSubFolders="));
    // The instance lock is free again.
    QuorvaneApp::InstanceGuard next(QDir(home.path()).filePath(QStringLiteral("Quorvane.lock")));
    EXPECT_TRUE(next.acquired());
}

TEST_F(ProgramLaunchTest, SetUpModeShowsThePanelAloneAndItsClosingWritesTheSettings) {
    ASSERT_TRUE(home.isValid());
    const QDir base(home.path());
    // Another instance runs: the panel opens all the same (its compaction asks
    // the user to close the others).
    QuorvaneApp::InstanceGuard running(base.filePath(QStringLiteral("Quorvane.lock")));
    ASSERT_TRUE(running.acquired());
    // The stored catalogue cannot be opened: setting it right is what this mode is for.
    const QString missing = base.filePath(QStringLiteral("gone/Missing.sqlite"));
    QFile connection(base.filePath(QStringLiteral("Database.ini")));
    ASSERT_TRUE(connection.open(QIODevice::WriteOnly));
    connection.write("[SetUp]\nDBPredefinito=SQLite\n[Access]\nDBAccessHost=" + missing.toUtf8() +
                     "\n");
    connection.close();
    QTemporaryDir pictures;
    QProcess program;
    // The picture taken, the panel closes as a user closes it.
    ASSERT_TRUE(run(program, {QStringLiteral("QUORVANE_SCREENSHOTS=") + pictures.path()},
                    {QStringLiteral("-SetUp")}))
        << program.readAll().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
    EXPECT_TRUE(QFile::exists(QDir(pictures.path()).filePath(QStringLiteral("00-setup-mode.png"))));
    QFile ini(base.filePath(QStringLiteral("Quorvane.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("ScanCompressedFilesMaxSize="));
    EXPECT_FALSE(QFile::exists(missing)); // never made by the panel
}

} // namespace
