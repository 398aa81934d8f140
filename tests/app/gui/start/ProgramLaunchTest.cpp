// The desktop program as a process in a home of its own: a second instance
// leaves after its notice, a normal exit writes the settings back. A user
// is played by the end-to-end test's input plugin on its shortest journey
// (the first window shown, then closed), so the program carries no test code.

#include "InstanceGuard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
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

    // The environment that loads the plugin with the shortest journey; the
    // steps go to visitLog(). The picture folder is named as well: the
    // program must take no pictures, whatever it is asked.
    QStringList visit() {
        const QDir dir(work.path());
        const QString itinerary = dir.filePath(QStringLiteral("visit.json"));
        QFile file(itinerary);
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(QJsonObject{{QStringLiteral("plan"), QStringLiteral("visit")},
                                                 {QStringLiteral("log"), visitLogPath()},
                                                 {QStringLiteral("limitSeconds"), 80}})
                           .toJson());
        return {QStringLiteral("QT_PLUGIN_PATH=") + QStringLiteral(QUORVANE_JOURNEY_PLUGINS),
                QStringLiteral("QT_QPA_GENERIC_PLUGINS=quorvane-journey:") + itinerary,
                QStringLiteral("QUORVANE_SCREENSHOTS=") + dir.filePath(QStringLiteral("shots"))};
    }

    QString visitLogPath() const { return QDir(work.path()).filePath(QStringLiteral("visit.log")); }

    QString visitLog() const {
        QFile file(visitLogPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The shipped program has no picture tour.
    bool noPictures() const {
        return !QDir(QDir(work.path()).filePath(QStringLiteral("shots"))).exists();
    }

    QTemporaryDir home;
    QTemporaryDir work;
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
    QProcess program;
    // The main window is closed and the closing question answered Yes.
    ASSERT_TRUE(run(program, visit())) << program.readAll().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
    EXPECT_TRUE(visitLog().contains(QLatin1String("the main window is shown")))
        << visitLog().toStdString();
    EXPECT_TRUE(visitLog().contains(QLatin1String("journey complete")));
    EXPECT_TRUE(noPictures());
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
    QProcess program;
    // The panel shown alone, then closed as a user closes it.
    ASSERT_TRUE(run(program, visit(), {QStringLiteral("-SetUp")}))
        << program.readAll().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
    EXPECT_TRUE(visitLog().contains(QLatin1String("the control panel is shown alone")))
        << visitLog().toStdString();
    EXPECT_TRUE(visitLog().contains(QLatin1String("journey complete")));
    EXPECT_TRUE(noPictures());
    QFile ini(base.filePath(QStringLiteral("Quorvane.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("ScanCompressedFilesMaxSize="));
    EXPECT_FALSE(QFile::exists(missing)); // never made by the panel
}

} // namespace
