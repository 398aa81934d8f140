// The screenshot tool over a catalogue of one small medium: it starts as the
// program starts, walks the windows, saves their pictures and leaves as a
// user leaves (the settings written back). Without a picture folder it says
// so and opens nothing.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ScreenshotToolTest : public ::testing::Test {
protected:
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORVANE_HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("QUORVANE_SCREENSHOTS"));
        return env;
    }

    // Runs `path` to its end (false when it did not end within `ms`).
    bool run(QProcess& process, const QString& path, const QStringList& arguments,
             const QProcessEnvironment& env, int ms) {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(path, arguments);
        if (process.waitForFinished(ms))
            return true;
        process.kill();
        process.waitForFinished();
        return false;
    }

    // A folder of a few files in two sub-folders, with a text to read.
    QString makeTree(const QString& name) const {
        const QDir base(work.path());
        for (const QString& file :
             {name + "/letters/one.txt", name + "/letters/two.txt", name + "/notes/list.txt"}) {
            base.mkpath(QFileInfo(base.filePath(file)).path());
            QFile out(base.filePath(file));
            if (out.open(QIODevice::WriteOnly))
                out.write("a line to catalogue\n");
        }
        return base.filePath(name);
    }

    QTemporaryDir home;
    QTemporaryDir work;
};

TEST_F(ScreenshotToolTest, WalksTheWindowsSavesTheirPicturesAndLeaves) {
    ASSERT_TRUE(home.isValid() && work.isValid());
    QProcess cli;
    ASSERT_TRUE(run(cli, QStringLiteral(QUORVANE_CLI_PATH),
                    {QStringLiteral("scan"), makeTree(QStringLiteral("Trip")),
                     QStringLiteral("--label"), QStringLiteral("Trip")},
                    environment(), 60000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAll().toStdString();

    QProcessEnvironment env = environment();
    const QString shots = QDir(work.path()).filePath(QStringLiteral("shots"));
    env.insert(QStringLiteral("QUORVANE_SCREENSHOTS"), shots);
    // The folder the tour catalogues from the new-catalogue dialog.
    env.insert(QStringLiteral("QUORVANE_SCREENSHOT_TREE"), makeTree(QStringLiteral("Card")));
    QProcess tool;
    ASSERT_TRUE(run(tool, QStringLiteral(QUORVANE_SCREENSHOT_TOOL), {}, env, 240000))
        << tool.readAll().toStdString();
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAll().toStdString();
    for (const char* picture :
         {"01-main-window", "02-medium-open", "05c-new-catalogue", "05e-scan-finished",
          "05f-drive-info", "05t-find", "06-about", "07-closing-question"})
        EXPECT_TRUE(QFile::exists(QDir(shots).filePath(QLatin1String(picture) + ".png")))
            << picture;
    QFile ini(QDir(home.path()).filePath(QStringLiteral("Quorvane.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("ScanSubFolders="));
}

TEST_F(ScreenshotToolTest, WithoutAPictureFolderItSaysSoAndOpensNothing) {
    ASSERT_TRUE(home.isValid());
    QProcess tool;
    ASSERT_TRUE(run(tool, QStringLiteral(QUORVANE_SCREENSHOT_TOOL), {}, environment(), 30000));
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_TRUE(tool.readAll().contains("QUORVANE_SCREENSHOTS"));
    EXPECT_TRUE(QDir(home.path()).isEmpty()) << "the catalogue was opened";
}

} // namespace
