// search, on both engines, over catalogues made by scanning trees.

#include "CliFixture.h"
#include "ScanTree.h"

#include "TestEnvironment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

using namespace QuorvaneTest;

namespace {

// SetUp scans two trees into media labelled "Docs" and "Other", with --archives and --words. That
// cataloguing is what the archive and word criteria below search.
class SearchCommand : public CliTest {
protected:
    SearchCommand() { m_seed = false; }
    void SetUp() override {
        CliTest::SetUp();
        // Nothing is scanned when the base setup failed or skipped the test.
        if (HasFatalFailure() || IsSkipped())
            return;
        const QString docs = makeTempFolder(QStringLiteral("qv-cli-docs"));
        writeScanTree(docs);
        const QString other = makeTempFolder(QStringLiteral("qv-cli-other"));
        writeTreeFile(other + "/other-alpha.txt", "nothing here\n");
        for (const auto& [root, label] : {std::pair{docs, "Docs"}, std::pair{other, "Other"}}) {
            const CliResult r =
                cli({"scan", root, "--label", label, "--archives", "--words", "--json"});
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        }
    }

    // The names of the files a search finds (from its JSON).
    QStringList found(const QStringList& args) {
        // EXPECT rather than ASSERT, so one failing case is reported and the loop over the others
        // goes on.
        const CliResult r = cli(QStringList{"search", "--json"} + args);
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        QStringList names;
        for (const QJsonValue& v : r.json().array())
            names.append(v.toObject().value("Name").toString());
        return names;
    }
};

TEST_P(SearchCommand, EachCriterionFamilyFindsItsFiles) {
    struct Case {
        QStringList args;
        QStringList names;
    };
    // Expected names are in result order: medium, then folder, then name. "--max-kb 0.01" is about
    // 10 bytes, so only c.dat (3 bytes) passes in Docs. "note" finds nothing by name, because
    // note.txt lives inside pack.zip and is matched only with --archives. "-" leaves the lower
    // date bound open, and "7d" counts days back from now.
    const QList<Case> cases{
        // names: every part, anywhere in the name, ASCII case ignored
        {{"alpha"}, {"alpha.txt", "other-alpha.txt"}},
        {{"REP", "txt"}, {"report.txt"}},
        {{"--folder", "deeper"}, {"c.dat"}},
        {{"--words", "zebra"}, {"alpha.txt"}},
        {{"--words", "quarterly", "--words", "nowhere"}, {"report.txt"}},
        {{"alpha", "--media", "Other"}, {"other-alpha.txt"}},
        {{"--modified", "2001-01-01", "2001-12-31"}, {"alpha.txt"}},
        {{"--modified", "-", "2001-02-03"}, {"alpha.txt"}},
        {{"--modified", "2001-02-04", "2001-12-31"}, {}},
        {{"--created", "2000-01-01", "2000-12-31"}, {}},
        {{"--modified", "-", "7d"}, {"alpha.txt"}},
        {{"--modified", "7d", "now", "--media", "Docs"},
         {"big.bin", "pack.zip", "song.mp3", "report.txt", "c.dat"}},
        {{"--min-kb", "20"}, {"big.bin"}},
        {{"--max-kb", "0.01", "--media", "Docs"}, {"c.dat"}},
        {{"note"}, {}},
        {{"note", "--archives"}, {"pack.zip"}},
        {{"--mp3-artist", "band"}, {"song.mp3"}},
        {{"--mp3-title", "Song", "--mp3-album", "Disc"}, {"song.mp3"}},
        {{"--mp3-album", "Nope"}, {}},
        {{"--max", "2"}, {"alpha.txt", "big.bin"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(found(c.args), c.names) << c.args.join(' ').toStdString();
    // Results are ordered by medium, folder and name; no folder rows.
    const QStringList all = found({"--max", "0"});
    // 7 is the six Docs files plus other-alpha.txt, so "--max 0" sets no limit.
    EXPECT_EQ(all.size(), 7);
    EXPECT_FALSE(all.contains("##nullfile##"));
    // Other's file comes last because results are ordered by medium first.
    EXPECT_EQ(all.last(), "other-alpha.txt");
}

TEST_P(SearchCommand, TableAndJsonShapes) {
    const CliResult table = cli({"search", "report"});
    ASSERT_EQ(table.exitCode, 0) << table.err.toStdString();
    const QStringList lines = table.out.split('\n', Qt::SkipEmptyParts);
    // One header line and one row.
    ASSERT_EQ(lines.size(), 2) << table.out.toStdString();
    EXPECT_TRUE(
        lines.at(0).contains(QRegularExpression("^NAME\\s+FOLDER\\s+MEDIUM\\s+SIZE\\s+MODIFIED$")))
        << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).contains(QRegularExpression(
        "^report\\.txt\\s+\\S*/sub/\\s+Docs\\s+.+\\s+\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")))
        << lines.at(1).toStdString();
    EXPECT_EQ(table.err, "");

    const CliResult json = cli({"search", "alpha.txt", "--media", "Docs", "--json"});
    ASSERT_EQ(json.exitCode, 0);
    const QJsonArray array = json.json().array();
    ASSERT_EQ(array.size(), 1);
    const QJsonObject f = array.at(0).toObject();
    for (const char* key :
         {"id", "Name", "FolderName", "Extension", "Size", "DateCreated", "DateLastAccessed",
          "DateModified", "Properties", "Description", "Media"})
        EXPECT_TRUE(f.contains(QLatin1String(key))) << key;
    EXPECT_EQ(f.value("Extension").toString(), "txt");
    // 18 is the length of "alpha zebra words\n".
    EXPECT_EQ(f.value("Size").toDouble(), 18);
    // No time zone appears; the value matches the local time setModified wrote.
    EXPECT_EQ(f.value("DateModified").toString(), "2001-02-03T10:00:00");
    EXPECT_EQ(f.value("Media").toObject().value("Label").toString(), "Docs");
}

// An empty result still exits 0: the table form prints nothing to stdout and a note to stderr,
// while JSON gives an empty array.
TEST_P(SearchCommand, NoMatchIsSuccessAndSaysSo) {
    const CliResult r = cli({"search", "no-such-name"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quorvane-cli: no files found\n");
    const CliResult json = cli({"search", "no-such-name", "--json"});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_TRUE(json.json().isArray());
    EXPECT_TRUE(json.json().array().isEmpty());
}

TEST_P(SearchCommand, BadCriteriaAreUsageErrorsAndAnUnknownMediumFails) {
    // Each case must exit 1 with one error line and no output. Among them are a date option given
    // one bound, a range whose start is after its end, both date options together, a name combined
    // with an MP3 criterion, and an MP3 criterion combined with --archives.
    const QList<QStringList> usage{
        {"--min-kb", "1", "--max-kb", "2"},
        {"--min-kb", "lots"},
        {"--max", "-1"},
        {"--modified", "2001-01-01"},
        {"--modified", "yesterday", "2001-01-01"},
        {"--modified", "2002-01-01", "2001-01-01"},
        {"--modified", "2001-01-01", "2001-02-01", "--created", "2001-01-01", "2001-02-01"},
        {"alpha", "--mp3-title", "Song"},
        {"--mp3-title", "Song", "--archives"},
        {"--media", ""},
        {"--frobnicate"},
    };
    for (const QStringList& args : usage) {
        const CliResult r = cli(QStringList{"search"} + args);
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_EQ(r.errLines().size(), 1) << r.err.toStdString();
        EXPECT_EQ(r.out, "");
    }
    // A medium label that matches nothing exits 2, apart from usage errors.
    const CliResult unknown = cli({"search", "alpha", "--media", "Nowhere"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.err, "quorvane-cli: no medium labelled \"Nowhere\"\n");
}

INSTANTIATE_TEST_SUITE_P(Engines, SearchCommand,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

} // namespace
