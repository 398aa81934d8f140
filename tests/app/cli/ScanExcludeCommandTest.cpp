// scan's exclude options and what media says of a medium's rules and of a
// scan that did not finish, on both engines.

#include "CliFixture.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <sys/time.h>

using namespace QuorvaneTest;

namespace {

// Each test runs once per engine. SetUp writes seven 5-byte files, so every excluded byte count is
// a multiple of 5. The mixed-case .tmp names exercise --exclude-ignore-case, node_modules at two
// depths tells anchored rules from unanchored ones, and lost+found is for the default rules.
class ScanExcludeCommand : public CliTest {
protected:
    // Set in the constructor so the value is already in place when CliTest::SetUp runs.
    ScanExcludeCommand() { m_seed = false; }
    void SetUp() override {
        CliTest::SetUp();
        m_root = makeTempFolder(QStringLiteral("qv-cli-exclude"));
        for (const char* file : {"a.txt", "b.TMP", "c.tmp", "lost+found/z", "node_modules/m.js",
                                 "src/node_modules/n.js", "src/main.c"})
            write(m_root + "/" + file, "12345");
    }
    // ASSERT_TRUE in a void helper returns only from this helper, so the calling test goes on
    // after a failed open.
    void write(const QString& path, const QByteArray& data) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // The medium's files from its scanned folder ("/a.txt"), in order.
    QStringList names(qint32 media) {
        // The shortest FolderName among the medium's '##nullfile##' rows is taken as the scanned
        // root, and its length is cut from every file path. Example: root ".../x/" and path
        // ".../x/src/main.c" give "src/main.c", then "/src/main.c". With no such row, top.value(0)
        // is empty and full paths are kept.
        const QStringList top = column(QStringLiteral("SELECT FolderName FROM Files WHERE IDMedia "
                                                      "= %1 AND FileName = '##nullfile##' ORDER "
                                                      "BY length(FolderName) LIMIT 1")
                                           .arg(media));
        QStringList out;
        for (const QString& path :
             column(QStringLiteral("SELECT FolderName || FileName FROM Files WHERE IDMedia = %1 "
                                   "AND FileName <> '##nullfile##' ORDER BY 1")
                        .arg(media)))
            out << "/" + path.mid(top.value(0).size());
        return out;
    }
    // MultilineOption lets ^ and $ match at each line break, so a pattern anchored at both ends
    // must match one whole output line.
    static bool hasLine(const QString& text, const QString& pattern) {
        return QRegularExpression(pattern, QRegularExpression::MultilineOption)
            .match(text)
            .hasMatch();
    }

    QString m_root;
};

// The rules file mixes a comment, a blank line and a CRLF ending. The stored rules must come out
// as just "node_modules/", with the comment and blank line dropped and the carriage return
// stripped.
TEST_P(ScanExcludeCommand, RulesFromOptionsAndFileAreFollowedStoredAndCounted) {
    // The file sits beside the tree rather than inside it, so it is not scanned itself. The
    // fixture's address in the name keeps concurrent runs apart.
    const QString rulesFile = m_root + "/../qv-rules-" + QString::number(qint64(this)) + ".txt";
    write(rulesFile, "# the medium's rules\n\nnode_modules/\r\n");
    const CliResult r = cli({"scan", m_root, "--label", "Src", "--exclude-from", rulesFile,
                             "--exclude", "*.tmp", "--exclude-ignore-case", "--json"});
    QFile::remove(rulesFile);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject o = r.json().object();
    const qint32 id = o.value("Media").toObject().value("id").toInt();
    ASSERT_GT(id, 0) << r.out.toStdString();
    // "node_modules/" drops both node_modules folders, "*.tmp" with case ignored drops b.TMP and
    // c.tmp, and the defaults drop lost+found.
    EXPECT_EQ(names(id), (QStringList{"/a.txt", "/src/main.c"}));
    const QJsonObject excluded = o.value("Excluded").toObject();
    // Counts traced: 2 files (b.TMP, c.tmp) of 5 bytes give 10 bytes. The 3 folders are the two
    // node_modules plus lost+found.
    EXPECT_EQ(excluded.value("Files").toInt(), 2);
    EXPECT_EQ(excluded.value("Bytes").toDouble(), 10);
    EXPECT_EQ(excluded.value("Folders").toInt(), 3); // lost+found by the defaults
    EXPECT_EQ(excluded.value("Rules").toArray(), (QJsonArray{"node_modules/", "*.tmp"}));

    const CliResult show = cli({"media", "show", QString::number(id)});
    ASSERT_EQ(show.exitCode, 0) << show.err.toStdString();
    // show lists the medium's own rules, then whether the global rules apply and whether case is
    // ignored.
    EXPECT_TRUE(show.out.contains("Exclude rules:     node_modules/  *.tmp; the global rules too; "
                                  "without regard to case"))
        << show.out.toStdString();
    EXPECT_TRUE(show.out.contains("Last scan:         complete")) << show.out.toStdString();
}

// With the defaults off, lost+found/z is catalogued. The leading slash anchors "/node_modules" at
// the root, so only the top folder is skipped and src/node_modules/n.js stays.
TEST_P(ScanExcludeCommand, WithoutDefaultsTheGlobalRulesAreLeftOutAndTheSummarySaysWhatWasSkipped) {
    CliResult r = cli(
        {"scan", m_root, "--label", "All", "--no-default-excludes", "--exclude", "/node_modules"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("passed over by the exclude rules: 0 files (0 bytes), 1 folders"))
        << r.out.toStdString();
    const CliResult list = cli({"media", "list", "--json"});
    ASSERT_EQ(list.exitCode, 0);
    // first() takes this scan's medium to be the list's first entry.
    const QJsonObject medium = list.json().array().first().toObject();
    const qint32 id = medium.value("id").toInt();
    EXPECT_FALSE(medium.value("Incomplete").toBool());
    EXPECT_EQ(names(id), (QStringList{"/a.txt", "/b.TMP", "/c.tmp", "/lost+found/z", "/src/main.c",
                                      "/src/node_modules/n.js"}));
}

// Exit code 2 with an empty Media table shows the rules file is read before any medium row is
// created.
TEST_P(ScanExcludeCommand, AnUnreadableRulesFileFailsBeforeAnythingIsWritten) {
    const CliResult r = cli({"scan", m_root, "--exclude-from", m_root + "/missing.txt"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("missing.txt")) << r.err.toStdString();
    EXPECT_EQ(scalar("SELECT count(*) FROM Media"), 0);
}

TEST_P(ScanExcludeCommand, AMediumWhoseScanDidNotFinishIsShownIncomplete) {
    ASSERT_EQ(cli({"scan", m_root, "--label", "Half"}).exitCode, 0);
    const qint32 id = qint32(scalar("SELECT max(IDMedia) FROM Media"));
    // Marks the finished scan as unfinished directly in MediaScanState, the state an interrupted
    // scan leaves.
    sql(QStringLiteral("UPDATE MediaScanState SET Incomplete = 1 WHERE IDMedia = %1").arg(id));
    const CliResult list = cli({"media"});
    EXPECT_TRUE(list.out.contains("incomplete")) << list.out.toStdString();
    const CliResult show = cli({"media", "show", QString::number(id), "--json"});
    EXPECT_TRUE(show.json().object().value("Incomplete").toBool());
    // An append update of the same medium clears the mark, so "incomplete" leaves the list.
    ASSERT_EQ(cli({"scan", m_root, "--update", QString::number(id), "--append"}).exitCode, 0);
    EXPECT_FALSE(cli({"media", "list"}).out.contains("incomplete"));
}

TEST_P(ScanExcludeCommand, ChangesArePrintedThenAppliedAndADryRunOnlyPrintsThem) {
    ASSERT_EQ(cli({"scan", m_root, "--label", "Src"}).exitCode, 0);
    const QString id = QString::number(scalar("SELECT max(IDMedia) FROM Media"));
    write(m_root + "/new.txt", "new");
    QFile::remove(m_root + "/src/main.c");

    const CliResult dry = cli({"scan", m_root, "--update", id, "--dry-run"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    // Traced: the first scan catalogues 6 files, since lost+found/z is dropped by the defaults.
    // new.txt ("new", 3 bytes) is added and main.c (5 bytes) removed, leaving 5 unchanged.
    EXPECT_TRUE(dry.out.contains("1 added (3 bytes), 0 changed (0 bytes), 1 removed (5 bytes), "
                                 "0 moved; 0 new folders, 0 folders gone; 5 unchanged"))
        << dry.out.toStdString();
    EXPECT_TRUE(hasLine(dry.out, "^added +\\S*/new.txt \\(3 bytes\\)$")) << dry.out.toStdString();
    EXPECT_TRUE(hasLine(dry.out, "^removed +\\S*/src/main.c \\(5 bytes\\)$"));
    EXPECT_TRUE(dry.out.contains("dry run: nothing was written"));
    // Still the 6 files of the first scan: the dry run wrote nothing.
    EXPECT_EQ(names(id.toInt()).size(), 6);

    const CliResult applied = cli({"scan", m_root, "--update", id, "--changes", "--json"});
    ASSERT_EQ(applied.exitCode, 0) << applied.err.toStdString();
    const QJsonObject o = applied.json().object();
    EXPECT_TRUE(o.value("ChangesApplied").toBool());
    const QJsonObject changes = o.value("Changes").toObject();
    EXPECT_EQ(changes.value("Added").toArray().size(), 1);
    EXPECT_EQ(changes.value("Removed").toArray().first().toObject().value("Name").toString(),
              "main.c");
    // The 5 unchanged files plus new.txt, with main.c gone.
    EXPECT_EQ(names(id.toInt()), (QStringList{"/a.txt", "/b.TMP", "/c.tmp", "/new.txt",
                                              "/node_modules/m.js", "/src/node_modules/n.js"}));

    // Usage: one mode only, and the modes go with --update.
    EXPECT_EQ(cli({"scan", m_root, "--update", id, "--changes", "--append"}).exitCode, 1);
    EXPECT_EQ(cli({"scan", m_root, "--changes"}).exitCode, 1);
}

// --quick: the folders whose files were taken as unchanged are listed.
TEST_P(ScanExcludeCommand, AQuickUpdateSaysWhichFoldersItDidNotLookInto) {
    // Folders last modified well before they are catalogued.
    for (const char* folder : {"", "/node_modules", "/src", "/src/node_modules", "/lost+found"}) {
        // utimes sets access and modification time alike; the root ("") is included.
        const QByteArray path = QFile::encodeName(m_root + QLatin1String(folder));
        const struct timeval times[2] = {{1600000000, 0}, {1600000000, 0}};
        ASSERT_EQ(::utimes(path.constData(), times), 0) << folder;
    }
    ASSERT_EQ(cli({"scan", m_root, "--label", "Quick"}).exitCode, 0);
    const QString id = QString::number(scalar("SELECT max(IDMedia) FROM Media"));
    // Writing new.txt changes the root's modification time, so a quick update looks into the root
    // but not its untouched subfolders.
    write(m_root + "/new.txt", "new");

    const CliResult dry = cli({"scan", m_root, "--update", id, "--quick", "--dry-run"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_TRUE(hasLine(dry.out, "^added +\\S*/new.txt \\(3 bytes\\)$")) << dry.out.toStdString();
    // lost+found is not expected here because the default rules kept it out of the catalogue.
    for (const char* folder : {"/node_modules/", "/src/", "/src/node_modules/"})
        EXPECT_TRUE(hasLine(dry.out, QStringLiteral("^not looked +\\S*%1 \\(quick: its files taken "
                                                    "as unchanged\\)$")
                                         .arg(QLatin1String(folder))))
            << folder << dry.out.toStdString();

    const CliResult json = cli({"scan", m_root, "--update", id, "--quick", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonObject changes = json.json().object().value("Changes").toObject();
    EXPECT_EQ(changes.value("SkippedFolders").toArray().size(), 3);
    EXPECT_EQ(changes.value("Added").toArray().size(), 1);
    // --quick without --update is a usage error.
    EXPECT_EQ(cli({"scan", m_root, "--quick"}).exitCode, 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, ScanExcludeCommand,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

} // namespace
