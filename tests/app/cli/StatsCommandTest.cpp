// stats ID and stats --all, text and JSON, on both engines.

#include "CliFixture.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace QuorvaneTest;

namespace {

using StatsCommand = CliTest;

// Returns an empty object when no entry has the kind, so its Files and Bytes then read as 0, the
// same as a kind reported with zero counts.
QJsonObject kindOf(const QJsonObject& stats, const QString& kind) {
    for (const QJsonValue& v : stats.value("Kinds").toArray())
        if (v.toObject().value("Kind").toString() == kind)
            return v.toObject();
    return {};
}

TEST_P(StatsCommand, AMediumsKindsAndLargestInJson) {
    const CliResult r = cli({"stats", QString::number(m_alpha), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject stats = r.json().object();
    EXPECT_EQ(stats.value("Media").toObject().value("Label").toString(), "Alpha");
    const QJsonObject totals = stats.value("Totals").toObject();
    EXPECT_EQ(totals.value("Files").toInteger(), 5);
    EXPECT_EQ(totals.value("Folders").toInteger(), 3);
    // Bytes is checked against a sum taken from the database rather than a fixed number.
    EXPECT_EQ(
        totals.value("Bytes").toInteger(),
        scalar("SELECT Sum(FileSize) FROM Files WHERE IDMedia = " + QString::number(m_alpha)));
    // These add up to the folder figures below: 1027 + 4000000 + 5000 = 4006027 bytes, and 3 + 1 +
    // 1 = 5 files.
    const struct {
        const char* kind;
        qint64 files, bytes;
    } cases[] = {{"documents", 3, 1027},
                 {"audio", 1, 4000000},
                 {"archives", 1, 5000},
                 {"images", 0, 0},
                 {"other", 0, 0}};
    for (const auto& c : cases) {
        const QJsonObject k = kindOf(stats, c.kind);
        EXPECT_EQ(k.value("Files").toInteger(), c.files) << c.kind;
        EXPECT_EQ(k.value("Bytes").toInteger(), c.bytes) << c.kind;
    }
    const QJsonArray files = stats.value("LargestFiles").toArray();
    ASSERT_EQ(files.size(), 5);
    // song.mp3 leads because its 4000000 bytes are the most.
    EXPECT_EQ(files.at(0).toObject().value("Name").toString(), "song.mp3");
    EXPECT_EQ(files.at(0).toObject().value("IDFile").toInt(), m_song);
    const QJsonArray folders = stats.value("LargestFolders").toArray();
    ASSERT_EQ(folders.size(), 3);
    EXPECT_EQ(folders.at(0).toObject().value("FolderName").toString(), "/a/");
    EXPECT_EQ(folders.at(0).toObject().value("Bytes").toInteger(), 4006027);
    EXPECT_EQ(folders.at(0).toObject().value("Files").toInteger(), 5);

    // --top 1 cuts the largest-files list to one entry.
    const CliResult top = cli({"stats", QString::number(m_alpha), "--top", "1", "--json"});
    ASSERT_EQ(top.exitCode, 0) << top.err.toStdString();
    EXPECT_EQ(top.json().object().value("LargestFiles").toArray().size(), 1);
}

TEST_P(StatsCommand, TheCatalogueInJsonAndAsText) {
    const CliResult r = cli({"stats", "--all", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject stats = r.json().object();
    // Alpha's 3 documents plus Beta's z.txt make 4.
    EXPECT_EQ(kindOf(stats, "documents").value("Files").toInteger(), 4); // Beta's z.txt too
    const QJsonArray media = stats.value("Media").toArray();
    ASSERT_EQ(media.size(), 2);
    EXPECT_EQ(media.at(1).toObject().value("Label").toString(), "Beta");
    EXPECT_EQ(media.at(1).toObject().value("Bytes").toInteger(), 1);
    const QJsonArray groups = stats.value("Groups").toArray();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups.at(1).toObject().value("Group").toString(), "Music");
    EXPECT_EQ(groups.at(1).toObject().value("Files").toInteger(), 5);
    const QJsonArray growth = stats.value("Growth").toArray();
    ASSERT_FALSE(growth.isEmpty());
    // 6 is Alpha's 5 files plus Beta's 1, so the last growth entry counts the whole catalogue.
    EXPECT_EQ(growth.last().toObject().value("Files").toInteger(), 6);

    const CliResult text = cli({"stats", "--all"});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    for (const char* part : {"Documents", "Groups", "Growth", "Largest files", "song.mp3"})
        EXPECT_TRUE(text.out.contains(part)) << part << "\n" << text.out.toStdString();
    const CliResult one = cli({"stats", QString::number(m_beta)});
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    EXPECT_TRUE(one.out.contains("Medium " + QString::number(m_beta) + " \"Beta\": 1 files"))
        << one.out.toStdString();
}

// Exit 1 for usage errors, 2 for a medium that doesn't exist, and 0 for --help.
TEST_P(StatsCommand, BadUsageAndAMissingMedium) {
    const struct {
        QStringList args;
        int exitCode;
    } cases[] = {
        {{"stats"}, 1},           {{"stats", "1", "--all"}, 1},          {{"stats", "1", "2"}, 1},
        {{"stats", "x"}, 1},      {{"stats", "--all", "--top", "0"}, 1}, {{"stats", "9999"}, 2},
        {{"stats", "--help"}, 0},
    };
    for (const auto& c : cases) {
        const CliResult r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
    }
    // A second run of the missing-medium case checks its message.
    EXPECT_TRUE(cli({"stats", "9999"}).err.contains("no medium with ID 9999"));
}

INSTANTIATE_TEST_SUITE_P(Engines, StatsCommand,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

} // namespace
