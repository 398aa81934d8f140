// scripts/demo --no-build: the catalogue-and-search part of the demo, on a
// small folder and a demo home of the test's own.

#include "ScanTree.h"

#include "TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace QuorvaneTest;

namespace {

// A timeout leaves exitCode at -1; runDemo sets -2 when the script did not exit normally.
struct ScriptRun {
    int exitCode = -1;
    QString out, err;
};

// The script runs through bash with `--no-build`, pointed at the CLI the tests built and at the
// given demo home. QUORVANE_HOME is removed so the test's own environment cannot carry one into
// the run.
ScriptRun runDemo(const QStringList& args, const QString& home) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVANE_CLI", QUORVANE_CLI_PATH);
    env.insert("QUORVANE_DEMO_HOME", home);
    env.remove("QUORVANE_HOME");
    process.setProcessEnvironment(env);
    process.start("bash", QStringList{QUORVANE_DEMO_SCRIPT, "--no-build"} + args);
    ScriptRun run;
    // The run gets two minutes; after that it is killed and reaped, and the result keeps exit code
    // -1 with no output.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST(DemoScript, CataloguesAFolderIntoItsOwnHomeAndSearchesIt) {
    const QString folder = makeTempFolder("qv-demo-docs") + "/manuals";
    writeTreeFile(folder + "/README.txt", "read this license first\n");
    writeTreeFile(folder + "/pkg/copyright", "copyright and license text\n");
    writeTreeFile(folder + "/pkg/big.log", QByteArray(60 * 1024, 'x'));
    const QString home = makeTempFolder("qv-demo-home") + "/home";

    const ScriptRun run = runDemo({folder}, home);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("QUORVANE_HOME=" + home)) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("\"manuals\": 3 files, 2 folders")) << run.out.toStdString();
    // Each file name must start a line and be followed by whitespace, as a row of the listing, not
    // just appear inside other text.
    EXPECT_TRUE(run.out.contains(QRegularExpression("\\nREADME\\.txt\\s")))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QRegularExpression("\\ncopyright\\s")));
    EXPECT_TRUE(run.out.contains(QRegularExpression("\\nbig\\.log\\s")));
    EXPECT_TRUE(QFile::exists(home + "/Database/Dati.sqlite"));

    // A second run starts from a fresh catalogue: still one medium.
    const ScriptRun again = runDemo({folder}, home);
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    // If the second run added to the old catalogue, "manuals" would appear more often than in the
    // first run's output.
    EXPECT_EQ(again.out.count("manuals"), run.out.count("manuals"));
}

TEST(DemoScript, AFolderThatCannotBeReadFailsBeforeAnythingIsMade) {
    const QString home = makeTempFolder("qv-demo-home") + "/home";
    // A folder that cannot be read ends the script with exit 2 and one message, before the home
    // folder exists.
    const ScriptRun run = runDemo({"/no/such/folder"}, home);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "demo: cannot read the folder /no/such/folder\n");
    EXPECT_FALSE(QFile::exists(home));
}

} // namespace
