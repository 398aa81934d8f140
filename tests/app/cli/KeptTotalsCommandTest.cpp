// The totals kept per medium through the program on both engines: after a
// scan, an update by changes (added, removed, moved and grown files, a new
// and a vanished folder), a clean and an appending update and a deletion,
// `media` shows the figures of a count of the rows and `db check` finds them
// right; a wrong total is found and repaired by `db check --repair`.

#include "CliFixture.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

using namespace QuorvaneTest;

namespace {

// Fixture for a catalogue that starts empty and is filled only by the scans each test runs, so
// every medium that `media --json` lists comes from these scans. It builds one temporary tree per
// test: five files of 5 bytes, two at the top and the rest under docs/ and old/.
class KeptTotalsCommand : public CliTest {
protected:
    // Set in the constructor, so it is already false when CliTest::SetUp runs.
    KeptTotalsCommand() { m_seed = false; }
    void SetUp() override {
        CliTest::SetUp();
        m_root = makeTempFolder(QStringLiteral("qv-cli-totals"));
        for (const char* file : {"a.txt", "b.txt", "docs/c.txt", "docs/d.txt", "old/e.txt"})
            write(m_root + "/" + file, "12345");
    }
    // Parent folders are made first, so a path such as new/f.txt can name a folder that does not
    // exist yet. Truncate makes a rewrite replace the old bytes: a.txt goes from 5 bytes to 10,
    // not 15.
    void write(const QString& path, const QByteArray& data) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }
    // "kept totals" of db check --json.
    QString checkStatus(const QStringList& extra = {}) {
        // Picks the "kept totals" entry out of the Checks array and joins Status and Detail with a
        // space. When Detail is empty the result is "OK ", with a trailing space.
        const CliResult r = cli(QStringList{"db", "check", "--json"} + extra);
        for (const QJsonValue& c : r.json().object().value("Checks").toArray())
            if (c.toObject().value("Name").toString() == "kept totals")
                return c.toObject().value("Status").toString() + " " +
                       c.toObject().value("Detail").toString();
        // The whole output is returned, so a failed comparison shows what the check printed
        // instead.
        return "missing: " + r.out + r.err;
    }
    // The figures `media --json` shows against a count of the rows.
    void expectCounted(const std::string& step) {
        const CliResult r = cli({"media", "--json"});
        ASSERT_EQ(r.exitCode, 0) << step << r.err.toStdString();
        const QJsonArray media = r.json().array();
        // The number of media listed must match the Media rows, so after a deletion the removed
        // medium must be gone from the list.
        EXPECT_EQ(media.size(), scalar("SELECT count(*) FROM Media")) << step;
        for (const QJsonValue& v : media) {
            const qint64 id = v.toObject().value("id").toInteger();
            const QJsonObject s = v.toObject().value("Statistics").toObject();
            const QString of = QStringLiteral(" FROM Files WHERE IDMedia = %1").arg(id);
            // count(FileSize) counts only rows with a size. Directories are the distinct
            // FolderName values of the medium.
            EXPECT_EQ(s.value("NumberOfFiles").toDouble(), scalar("SELECT count(FileSize)" + of))
                << step;
            EXPECT_EQ(s.value("NumberOfDirectories").toDouble(),
                      scalar("SELECT count(DISTINCT FolderName)" + of))
                << step;
            // The shown FilesSize times 1024000 must give the byte sum of the rows.
            // EXPECT_DOUBLE_EQ allows for the rounding of that division.
            EXPECT_DOUBLE_EQ(s.value("FilesSize").toDouble() * 1024000.0,
                             double(scalar("SELECT coalesce(sum(FileSize), 0)" + of)))
                << step;
        }
        EXPECT_EQ(checkStatus(), "OK ") << step;
    }

    QString m_root;
};

TEST_P(KeptTotalsCommand, EqualTheRowsAfterScansUpdatesAndDeletions) {
    const QStringList quiet{"--no-archives", "--no-words", "--no-text-previews",
                            "--no-image-previews", "--no-mp3"};
    ASSERT_EQ(cli(QStringList{"scan", m_root, "--label", "Src"} + quiet).exitCode, 0);
    // The docs folder becomes a second medium. Its files are then in two media at once: Src has 5
    // files and 25 bytes, Docs has 2 files and 10 bytes.
    ASSERT_EQ(cli(QStringList{"scan", m_root + "/docs", "--label", "Docs"} + quiet).exitCode, 0);
    expectCounted("scanned");
    const QString id = QString::number(scalar("SELECT IDMedia FROM Media WHERE MediaName = 'Src'"));

    write(m_root + "/new/f.txt", "123");                          // a new folder
    write(m_root + "/a.txt", "1234567890");                       // grown
    QFile::remove(m_root + "/b.txt");                             // removed
    QDir().rename(m_root + "/old/e.txt", m_root + "/docs/e.txt"); // moved
    QDir(m_root + "/old").removeRecursively();                    // a folder gone
    // After these changes Src holds a.txt (10 bytes), docs/c, d and e (5 each) and new/f.txt (3
    // bytes), which makes 5 files and 28 bytes.
    const CliResult changed = cli(QStringList{"scan", m_root, "--update", id, "--changes"} + quiet);
    ASSERT_EQ(changed.exitCode, 0) << changed.err.toStdString();
    expectCounted("updated by changes");

    write(m_root + "/docs/g.txt", "1");
    ASSERT_EQ(
        cli(QStringList{"scan", m_root + "/docs", "--update", id, "--append"} + quiet).exitCode, 0);
    expectCounted("appended");
    ASSERT_EQ(cli(QStringList{"scan", m_root, "--update", id, "--clean"} + quiet).exitCode, 0);
    expectCounted("cleaned and scanned again");
    // Deleting Src leaves only Docs, whose figures must still match its rows.
    ASSERT_EQ(cli({"media", "delete", id, "--yes"}).exitCode, 0);
    expectCounted("a medium deleted");
}

TEST_P(KeptTotalsCommand, AWrongTotalIsFoundAndRepairedByTheCheck) {
    ASSERT_EQ(cli({"scan", m_root, "--label", "Src"}).exitCode, 0);
    // Adds 7 to the Folders of every MediaTotals row. After a single scan there is one medium, so
    // the check reports "1 media" and exits with 2.
    sql("UPDATE MediaTotals SET Folders = Folders + 7");
    const CliResult found = cli({"db", "check"});
    EXPECT_EQ(found.exitCode, 2);
    EXPECT_TRUE(found.out.contains("kept totals: FAILED (1 media differ from a count of their "
                                   "rows (medium "))
        << found.out.toStdString();
    EXPECT_TRUE(found.out.contains("db check --repair recounts them)")) << found.out.toStdString();

    const CliResult repaired = cli({"db", "check", "--repair"});
    EXPECT_EQ(repaired.exitCode, 0) << repaired.out.toStdString();
    EXPECT_TRUE(repaired.out.contains("kept totals: OK (repaired 1 media (medium "))
        << repaired.out.toStdString();
    expectCounted("repaired");
    EXPECT_EQ(cli({"db", "info", "--repair"}).exitCode, 1); // only check repairs
}

// Runs every test once on SQLite and once on PostgreSQL, named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, KeptTotalsCommand,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

} // namespace
