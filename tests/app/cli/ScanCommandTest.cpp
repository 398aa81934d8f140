// scan, on both engines: rows and summary, updates, the switches against
// the settings, usage and failures.

#include "CliFixture.h"
#include "ScanTree.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <QRegularExpression>
#include <csignal>

using namespace QuorvaneTest;

namespace {

class ScanCommand : public CliTest {
protected:
    ScanCommand() { m_seed = false; }
    // The tests below rely on the shape of the tree that writeScanTree makes: 6 files in 3 folders
    // (the start folder plus sub/ and sub/deeper/), 4 of the files in the start folder, among them
    // alpha.txt and big.bin, with report.txt further down, and at least one archive and one MP3
    // with tags.
    void SetUp() override {
        CliTest::SetUp();
        m_root = makeTempFolder(QStringLiteral("qv-cli-tree"));
        writeScanTree(m_root);
    }

    // A non-zero exit is recorded as a failure, but the parsed object is still returned, so
    // callers go on and may then read an id of 0 from it.
    QJsonObject scanJson(const QStringList& extra) {
        const CliResult r = cli(QStringList{"scan", m_root, "--json"} + extra);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.json().object();
    }
    // Folders are stored in Files as rows whose FileName is '##nullfile##', so this count leaves
    // them out and folders() counts only them.
    qint64 files(qint32 media) {
        return scalar(QStringLiteral("SELECT count(*) FROM Files WHERE IDMedia = %1 AND "
                                     "FileName <> '##nullfile##'")
                          .arg(media));
    }
    qint64 folders(qint32 media) {
        return scalar(QStringLiteral("SELECT count(*) FROM Files WHERE IDMedia = %1 AND "
                                     "FileName = '##nullfile##'")
                          .arg(media));
    }
    // The name goes into the statement as written, so callers pass only names without a single
    // quote.
    qint64 named(qint32 media, const QString& name) {
        return scalar(
            QStringLiteral("SELECT count(*) FROM Files WHERE IDMedia = %1 AND FileName = '%2'")
                .arg(media)
                .arg(name));
    }

    QString m_root;
};

// --archives makes the scan list archive members; the archived count in the summary must equal the
// rows of FilesContained, which hold only this one medium's members here.
TEST_P(ScanCommand, CataloguesTheTreeAndSummarises) {
    const CliResult r = cli({"scan", m_root, "--label", "Docs", "--group", "Work", "--description",
                             "test tree", "--archives"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Not a terminal: no progress line, nothing passed over.
    EXPECT_EQ(r.err, "");
    // The first group captures the new medium's id and the second the archived count; the time
    // always has one decimal.
    const QRegularExpression summary(
        "^medium (\\d+) \"Docs\": 6 files, 3 folders, (\\d+) archived files in \\d+\\.\\d s\\n$");
    const QRegularExpressionMatch m = summary.match(r.out);
    ASSERT_TRUE(m.hasMatch()) << r.out.toStdString();
    const qint32 id = m.captured(1).toInt();
    EXPECT_EQ(files(id), 6);
    EXPECT_EQ(folders(id), 3);
    EXPECT_EQ(m.captured(2).toLongLong(), scalar("SELECT count(*) FROM FilesContained"));
    EXPECT_GE(m.captured(2).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Media WHERE IDMedia = %1 AND "
                                    "MediaGroup = 'Work' AND MediaDescription = 'test tree'")
                         .arg(id)),
              1);

    // Reading the medium back through another command shows the label was stored, not only
    // printed.
    const QJsonObject shown = cli({"media", "show", QString::number(id), "--json"}).json().object();
    EXPECT_EQ(shown.value("Label").toString(), "Docs");
}

// With --no-archives no archive is opened, so ArchivedFiles is 0 and FilesContained stays empty.
TEST_P(ScanCommand, JsonSummaryCarriesTheMediumAndCounts) {
    const QJsonObject o = scanJson({"--label", "J", "--no-archives"});
    const QJsonObject media = o.value("Media").toObject();
    EXPECT_GT(media.value("id").toInt(), 0);
    EXPECT_EQ(media.value("Label").toString(), "J");
    EXPECT_EQ(o.value("Files").toInt(), 6);
    EXPECT_EQ(o.value("Folders").toInt(), 3);
    EXPECT_EQ(o.value("ArchivedFiles").toInt(), 0);
    EXPECT_TRUE(o.value("Seconds").isDouble());
    // The run's two phases: the walk and bringing the name index up to date.
    EXPECT_TRUE(o.value("WalkSeconds").isDouble());
    EXPECT_TRUE(o.value("IndexSeconds").isDouble());
    // The two phases cannot add up to more than the whole run; 0.01 leaves room for rounding in
    // the three figures.
    EXPECT_LE(o.value("WalkSeconds").toDouble() + o.value("IndexSeconds").toDouble(),
              o.value("Seconds").toDouble() + 0.01);
    EXPECT_EQ(o.value("Problems").toInt(), 0);
    EXPECT_EQ(o.value("Errors").toInt(), 0);
    EXPECT_FALSE(o.value("Stopped").toBool());
    EXPECT_EQ(scalar("SELECT count(*) FROM FilesContained"), 0);
}

TEST_P(ScanCommand, WithoutLabelTheMediumGetsOne) {
    const QJsonObject o = scanJson({});
    EXPECT_FALSE(o.value("Media").toObject().value("Label").toString().trimmed().isEmpty());
}

// Thirty files under a folder whose name is 120 characters long make every path wider than 79
// columns, so the progress line must be cut; they also raise the total to 6 + 30 = 36 files.
TEST_P(ScanCommand, OnATerminalAProgressLineIsDrawnAndCleared) {
    // script(1) gives the program a terminal; its size is unknown there,
    // so lines are cut to 79 columns.
    for (int i = 0; i < 30; ++i)
        writeTreeFile(m_root + "/" + QString(120, QChar('d')) + "/f" + QString::number(i), "x");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVANE_HOME", m_home);
    process.setProcessEnvironment(env);
    // 2>&1 merges the progress line (on stderr) and the summary (on stdout) into the one stream
    // that script records.
    const QString command = QStringLiteral("'%1' scan '%2' --label T 2>&1")
                                .arg(QStringLiteral(QUORVANE_CLI_PATH), m_root);
    process.start("script", {"-qec", command, "/dev/null"});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0);
    const QString screen = QString::fromUtf8(process.readAllStandardOutput());
    // Each redraw starts with a carriage return and an erase to the end of the line, so splitting
    // on that pair gives one piece per drawn line, and the last piece is what follows the final
    // clear.
    const QStringList drawn = screen.split("\r\x1b[K", Qt::SkipEmptyParts);
    ASSERT_GE(drawn.size(), 2) << screen.toStdString();
    // After the counters come two spaces and the start of the path being read.
    const QRegularExpression progress("^\\d+ files, \\d+ archived, \\d+ files/s, \\d+ s  \\S");
    EXPECT_TRUE(progress.match(drawn.first()).hasMatch()) << drawn.first().toStdString();
    // Only progress lines are held to 79 columns; the summary, the last piece, is not.
    for (const QString& line : drawn.mid(0, drawn.size() - 1))
        EXPECT_LE(line.size(), 79) << line.toStdString();
    // The progress line is cleared before the summary.
    EXPECT_TRUE(drawn.last().trimmed().startsWith("medium ")) << drawn.last().toStdString();
    EXPECT_TRUE(drawn.last().contains("36 files")) << drawn.last().toStdString();
}

// The first scan stores all 6 files; then one file is added to and big.bin removed from the start
// folder, which keeps it at 4 files.
TEST_P(ScanCommand, UpdateAppendKeepsFoldersNotReadAgainAndCleanDropsThem) {
    const qint32 id = scanJson({"--label", "U"}).value("Media").toObject().value("id").toInt();
    ASSERT_GT(id, 0);
    writeTreeFile(m_root + "/added.txt", "new");
    QFile::remove(m_root + "/big.bin");

    // Only the start folder (now 4 files) is read again: sub/ and
    // sub/deeper/ keep their rows.
    const QJsonObject appended =
        scanJson({"--update", QString::number(id), "--append", "--no-subfolders"});
    // An update reuses the medium's id instead of making a new medium, as the Media count of 1
    // confirms.
    EXPECT_EQ(appended.value("Media").toObject().value("id").toInt(), id);
    EXPECT_EQ(appended.value("Files").toInt(), 4);
    EXPECT_EQ(appended.value("Folders").toInt(), 1);
    EXPECT_EQ(named(id, "added.txt"), 1);
    EXPECT_EQ(named(id, "big.bin"), 0);
    EXPECT_EQ(named(id, "report.txt"), 1);
    // 4 files read again plus the 2 kept rows in sub/ and sub/deeper/ give 6, and the 3 folder
    // rows also stay.
    EXPECT_EQ(files(id), 6);
    EXPECT_EQ(folders(id), 3);
    EXPECT_EQ(scalar("SELECT count(*) FROM Media"), 1);

    // --clean drops the rows of folders not read again, leaving only the start folder: 4 files, 1
    // folder, and report.txt gone.
    const QJsonObject cleaned =
        scanJson({"--update", QString::number(id), "--clean", "--no-subfolders"});
    EXPECT_EQ(cleaned.value("Files").toInt(), 4);
    EXPECT_EQ(named(id, "report.txt"), 0);
    EXPECT_EQ(files(id), 4);
    EXPECT_EQ(folders(id), 1);
    // The stored label stays.
    EXPECT_EQ(cleaned.value("Media").toObject().value("Label").toString(), "U");
}

TEST_P(ScanCommand, SwitchesOverrideTheSettingsForOneRunOnly) {
    // Both settings are stored; the scans below change them only through switches.
    ASSERT_EQ(cli({"settings", "ScanOnlyFolders", "true"}).exitCode, 0);
    ASSERT_EQ(cli({"settings", "ScanSubFolders", "true"}).exitCode, 0);

    const QJsonObject onlyFolders = scanJson({"--label", "S1"});
    EXPECT_EQ(onlyFolders.value("Files").toInt(), 0);
    EXPECT_EQ(onlyFolders.value("Folders").toInt(), 3);

    // --files and --no-subfolders outweigh both stored settings for this run: the start folder's 4
    // files and its own folder row.
    const QJsonObject withFiles = scanJson({"--label", "S2", "--files", "--no-subfolders"});
    EXPECT_EQ(withFiles.value("Files").toInt(), 4);
    EXPECT_EQ(withFiles.value("Folders").toInt(), 1);

    // The settings file is as it was.
    EXPECT_EQ(cli({"settings", "ScanOnlyFolders"}).out, "True\n");
    EXPECT_EQ(cli({"settings", "ScanSubFolders"}).out, "True\n");

    ASSERT_EQ(cli({"settings", "ScanOnlyFolders", "false"}).exitCode, 0);
    // With ScanOnlyFolders false the stored ScanSubFolders (true) now takes effect, so all 6 files
    // are read.
    const QJsonObject fromSettings = scanJson({"--label", "S3"});
    EXPECT_EQ(fromSettings.value("Files").toInt(), 6);
    const QJsonObject onlyAgain = scanJson({"--label", "S4", "--only-folders"});
    EXPECT_EQ(onlyAgain.value("Files").toInt(), 0);
    const qint32 s4 = onlyAgain.value("Media").toObject().value("id").toInt();
    EXPECT_EQ(files(s4), 0);
    EXPECT_EQ(folders(s4), 3);
}

// MP3 tags are read whatever Quorvane.ini says, unless one run says not to.
TEST_P(ScanCommand, NoMp3LeavesTheTagsOutForOneRun) {
    // The other analyses are turned off for both runs so that the only difference between them is
    // --no-mp3.
    ASSERT_EQ(cli({"settings", "ScanCompressedFiles", "false"}).exitCode, 0);
    const QStringList noOtherAnalysis{"--no-words", "--no-text-previews", "--no-image-previews"};
    const qint32 without = scanJson(QStringList{"--label", "N", "--no-mp3"} + noOtherAnalysis)
                               .value("Media")
                               .toObject()
                               .value("id")
                               .toInt();
    const qint32 with = scanJson(QStringList{"--label", "Y"} + noOtherAnalysis)
                            .value("Media")
                            .toObject()
                            .value("id")
                            .toInt();
    // Tags are counted per medium through the Files row each tag row belongs to.
    const QString tagsOf = QStringLiteral("SELECT count(*) FROM Mp3TagsFile t JOIN Files f ON "
                                          "f.IDFile = t.IDFile WHERE f.IDMedia = %1");
    EXPECT_EQ(scalar(tagsOf.arg(without)), 0);
    EXPECT_GT(scalar(tagsOf.arg(with)), 0);
    // Leaving the tags out must not change which files are catalogued.
    EXPECT_EQ(files(without), files(with));
}

// Each case is malformed usage: no path, two paths, --clean without --update, --update with
// neither or both of --clean and --append, an id that is not a number, a label with --update, a
// pair of opposite switches, --label with no value, and an unknown option.
TEST_P(ScanCommand, BadUsageIsStatusOneWithOneLine) {
    const QList<QStringList> cases{
        {"scan"},
        {"scan", m_root, m_root},
        {"scan", m_root, "--clean"},
        {"scan", m_root, "--update", "1"},
        {"scan", m_root, "--update", "1", "--clean", "--append"},
        {"scan", m_root, "--update", "x", "--clean"},
        {"scan", m_root, "--update", "1", "--clean", "--label", "L"},
        {"scan", m_root, "--archives", "--no-archives"},
        {"scan", m_root, "--only-folders", "--files"},
        {"scan", m_root, "--mp3", "--no-mp3"},
        {"scan", m_root, "--label"},
        {"scan", m_root, "--bogus"},
    };
    for (const QStringList& args : cases) {
        const CliResult r = cli(args);
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_EQ(r.errLines().size(), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith("quorvane-cli: ")) << r.err.toStdString();
        EXPECT_EQ(r.out, "");
    }
    // Bad usage is refused before anything is written, so after all the cases no medium exists.
    EXPECT_EQ(scalar("SELECT count(*) FROM Media"), 0);
    const CliResult help = cli({"scan", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("--only-folders"));
}

// Failures met while running give status 2, unlike the status 1 of bad usage.
TEST_P(ScanCommand, UnreadablePathOrUnknownMediumFailsWithOneLine) {
    const QString missing = m_root + "/not-there";
    const CliResult r = cli({"scan", missing});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "quorvane-cli: cannot read " + missing + ": No such file or directory\n");
    EXPECT_EQ(r.out, "");

    // A path that exists but is a file fails with the system's "Not a directory" reason.
    const CliResult notFolder = cli({"scan", m_root + "/alpha.txt"});
    EXPECT_EQ(notFolder.exitCode, 2);
    EXPECT_EQ(notFolder.errLines().size(), 1);
    EXPECT_TRUE(notFolder.err.contains("Not a directory")) << notFolder.err.toStdString();

    const CliResult unknown = cli({"scan", m_root, "--update", "99", "--append"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.err, "quorvane-cli: no medium with ID 99\n");
    // Nothing was stored by any of them.
    EXPECT_EQ(scalar("SELECT count(*) FROM Media"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM Files"), 0);
}

TEST_P(ScanCommand, ADamagedArchiveIsPassedOverAndTheRunSucceeds) {
    // A .zip file that cannot be read as an archive.
    writeTreeFile(m_root + "/broken.zip", QByteArray("PK\x03\x04") + QByteArray(60, '\x7f'));
    const CliResult r = cli({"scan", m_root, "--label", "D", "--archives", "--json"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // 7 is the 6 files of the tree plus the damaged archive, which still gets its own row.
    EXPECT_EQ(r.json().object().value("Files").toInt(), 7);
    const qint32 id = r.json().object().value("Media").toObject().value("id").toInt();
    EXPECT_EQ(named(id, "broken.zip"), 1);
}

TEST_P(ScanCommand, ARowTheDatabaseRefusesFailsTheRunButKeepsTheOthers) {
    // Each engine gets a trigger that refuses only the big.bin row; PostgreSQL needs a trigger
    // function first, SQLite raises the error in the trigger itself.
    if (GetParam() == Engine::SQLite) {
        sql("CREATE TRIGGER refuse_big BEFORE INSERT ON Files WHEN NEW.FileName = 'big.bin' "
            "BEGIN SELECT RAISE(ABORT, 'big files refused'); END");
    } else {
        sql("CREATE FUNCTION refuse_big() RETURNS trigger AS $$ BEGIN IF NEW.FileName = "
            "'big.bin' THEN RAISE EXCEPTION 'big files refused'; END IF; RETURN NEW; END $$ "
            "LANGUAGE plpgsql");
        sql("CREATE TRIGGER refuse_big BEFORE INSERT ON Files FOR EACH ROW EXECUTE FUNCTION "
            "refuse_big()");
    }
    const CliResult r = cli({"scan", m_root, "--label", "R", "--json"});
    EXPECT_EQ(r.exitCode, 2);
    const QJsonObject o = r.json().object();
    EXPECT_GE(o.value("Errors").toInt(), 1) << r.out.toStdString();
    const qint32 id = o.value("Media").toObject().value("id").toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(named(id, "big.bin"), 0);
    // Only the refused row is missing: 5 of 6 files and all 3 folders are kept.
    EXPECT_EQ(files(id), 5);
    EXPECT_EQ(folders(id), 3);
    const QStringList lines = r.errLines();
    ASSERT_GE(lines.size(), 2) << r.err.toStdString();
    // The first line carries the database's own message; the last sums up the errors the catalogue
    // reported.
    EXPECT_TRUE(lines.first().startsWith("quorvane-cli: catalogue error: "));
    EXPECT_TRUE(lines.first().contains("big files refused")) << r.err.toStdString();
    EXPECT_TRUE(lines.last().startsWith("quorvane-cli: the catalogue reported "))
        << r.err.toStdString();
}

TEST_P(ScanCommand, InterruptStopsTheRunAndKeepsWhatWasWritten) {
    const QString big = makeTempFolder(QStringLiteral("qv-cli-big"));
    // 40 folders of 500 files each, 20000 files in all, so the run lasts long enough to be
    // interrupted.
    for (int d = 0; d < 40; ++d)
        for (int i = 0; i < 500; ++i)
            writeTreeFile(QStringLiteral("%1/f%2/file%3.dat").arg(big).arg(d).arg(i), "x");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVANE_HOME", m_home);
    process.setProcessEnvironment(env);
    process.start(QUORVANE_CLI_PATH, {"scan", big, "--label", "Big", "--json"});
    ASSERT_TRUE(process.waitForStarted(10000));
    // Once the medium is stored the walk is under way.
    for (int i = 0; i < 600 && scalar("SELECT count(*) FROM Media") < 1; ++i)
        QThread::msleep(50);
    QThread::msleep(300);
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(60000));
    // A normal exit with status 2 shows SIGINT was handled by the program and did not end it.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 2);
    const QJsonObject o = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    EXPECT_TRUE(o.value("Stopped").toBool());
    const qint32 id = o.value("Media").toObject().value("id").toInt();
    ASSERT_GT(id, 0);
    // Fewer than the 20000 files shows the walk stopped early, and the stored rows match the count
    // reported.
    EXPECT_LT(o.value("Files").toInt(), 20000);
    EXPECT_EQ(files(id), o.value("Files").toInt());
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError())
                    .startsWith("quorvane-cli: stopped; what was catalogued so far stays"));
}

// Every test runs once with each engine, and engineName names each instance.
INSTANTIATE_TEST_SUITE_P(Engines, ScanCommand,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

} // namespace
