// Short texts over a catalogue of several blocks of keys: the searches in
// key order give what reading every name gives, before and after the
// summary is refreshed, after inserts, renames (also by another connection)
// and deletions. On PostgreSQL the summary must also narrow: a rare text
// reads only the blocks that hold it.

#include "NameSearchTest.h"

#include "catalogue/NameBlocks.h"
#include "engine/BatchScope.h"
#include "engine/Database.h"
#include "engine/SchemaUpgrade.h"

#include <gtest/gtest.h>

using namespace QuorvaneSDK;

namespace {

constexpr int kFiles = 2600; // three blocks of 1024 keys

const char* const kPatterns[] = {"zq", "ZQ", "q", "é", "!", "zz", "f", "d.", "qq", "7", "a"};

class NameBlocksTest : public QuorvaneTest::NameSearchTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        media = addMedia(QStringLiteral("Disk"));
        BatchScope batch(db());
        for (int i = 0; i < kFiles; ++i) {
            QString name = QStringLiteral("f%1.dat").arg(i);
            if (i == 100)
                name = QStringLiteral("ZQ.txt");
            else if (i == 2100)
                name = QStringLiteral("mid zq");
            else if (i == 1500)
                name = QStringLiteral("é!");
            keys << addFile(media, QStringLiteral("/f/"), name);
        }
        batch.commit();
    }

    // The key-order and the ordered searches through the summary give what
    // reading every name gives.
    void expectEveryPatternRight(const char* when) {
        for (const char* pattern : kPatterns)
            expectFilesAlike(pattern, when);
    }
    // The blocks (key >> 10) a lookup of the text would read; empty on
    // SQLite.
    QList<qint32> blocksRead(const QString& text) {
        QList<qint32> blocks;
        if (!isPostgres())
            return blocks;
        const auto ranges = NameBlocks(db()).candidates(QStringLiteral("Files"), {text});
        if (!ranges)
            return {-1};
        for (const SearchSql::KeyRange& r : *ranges)
            for (qint32 key = r.after + 1; key <= r.upTo; key += 1 << NameBlocks::kKeyBits)
                blocks << (key >> NameBlocks::kKeyBits);
        return blocks;
    }
    qint32 blockOf(qint32 key) const { return key >> NameBlocks::kKeyBits; }

    qint32 media = 0;
    QList<qint32> keys;
};

TEST_P(NameBlocksTest, ShortTextsFindEveryRowThroughRefreshesInsertsRenamesAndDeletions) {
    expectEveryPatternRight("before any refresh");
    ASSERT_TRUE(main().refresh_SearchIndex());
    expectEveryPatternRight("refreshed");
    if (isPostgres()) {
        EXPECT_EQ(scalar("SELECT count(*) FROM NameBlocksStale"), 0);
        EXPECT_EQ(blocksRead("zq"), (QList<qint32>{blockOf(keys[100]), blockOf(keys[2100])}));
        EXPECT_EQ(blocksRead("é"), QList<qint32>{blockOf(keys[1500])});
        EXPECT_TRUE(blocksRead("zz").isEmpty());
    }

    // A rename by another connection in a summarised block, a row added
    // after the refresh, a deleted row.
    renameByAnotherConnection(keys[1200], QStringLiteral("now zz"));
    const qint32 late = addFile(media, QStringLiteral("/late/"), QStringLiteral("late qq"));
    main().delete_Files(keys[100]);
    expectEveryPatternRight("changed after the refresh");
    EXPECT_EQ(keyOrder(QStringLiteral("zz"), true), QList<qint32>{keys[1200]});
    EXPECT_EQ(keyOrder(QStringLiteral("qq"), true), QList<qint32>{late});
    if (isPostgres()) { // the marked blocks are read whatever they held
        EXPECT_EQ(blocksRead("zz"), (QList<qint32>{blockOf(keys[1200]), blockOf(late)}));
    }

    ASSERT_TRUE(main().refresh_SearchIndex());
    expectEveryPatternRight("refreshed again");
    if (isPostgres()) {
        EXPECT_EQ(blocksRead("zz"), QList<qint32>{blockOf(keys[1200])});
        // A deleted row leaves its pieces: its block is read for nothing.
        EXPECT_EQ(blocksRead("zq"), (QList<qint32>{blockOf(keys[100]), blockOf(keys[2100])}));
    }
}

TEST_P(NameBlocksTest, ACatalogueUpgradedWithRowsReadsThemUntilTheFirstRefresh) {
    if (!isPostgres())
        GTEST_SKIP() << "the summary is the server catalogue's";
    ASSERT_TRUE(main().refresh_SearchIndex());
    // The catalogue as it was before the summary: its script runs again
    // over rows already there.
    for (const char* sql : {"DROP TABLE NamePieces, NameBlocksStale",
                            "DROP FUNCTION NameBlocks_MarkInserted, NameBlocks_MarkRenamed CASCADE",
                            "DELETE FROM t3 WHERE t3_3 = 'upgrade04.sql'"})
        ASSERT_FALSE(db().execute_Sql(QString::fromLatin1(sql), "QuorvaneTest").isError()) << sql;
    ASSERT_TRUE(SchemaUpgrade(db()).run().ok());

    EXPECT_EQ(scalar("SELECT count(DISTINCT Block) FROM NameBlocksStale WHERE TableName = 'Files'"),
              blockOf(keys.last()) - blockOf(keys.first()) + 1);
    expectEveryPatternRight("upgraded");
    ASSERT_TRUE(main().refresh_SearchIndex());
    EXPECT_EQ(blocksRead("é"), QList<qint32>{blockOf(keys[1500])});
    expectEveryPatternRight("upgraded and refreshed");
}

TEST_P(NameBlocksTest, ATextInMoreBlocksThanTheLimitIsMatchedOnTheNamesInKeyOrder) {
    if (!isPostgres())
        GTEST_SKIP() << "the summary is the server catalogue's";
    // One row in each of 301 blocks far above the others.
    ASSERT_FALSE(db().execute_Sql(QStringLiteral(
                                      "INSERT INTO Files (IDFile, IDMedia, FolderName, "
                                      "FileName) SELECT g * 1024, %1, '/s/', "
                                      "'x zq ' || g || CASE g % 100 WHEN 7 THEN ' wv' ELSE '' END "
                                      "FROM generate_series(10, 310) g")
                                      .arg(media),
                                  "QuorvaneTest")
                     .isError());
    ASSERT_TRUE(main().refresh_SearchIndex());
    EXPECT_EQ(blocksRead("zq"), QList<qint32>{-1}); // too many: no narrowing
    // "wv" is in three of them, and in no name of the first blocks.
    EXPECT_EQ(blocksRead("wv"), (QList<qint32>{107, 207, 307}));
    for (const char* text : {"zq", "wv", "x", "0", "v"}) {
        const QString p = QString::fromLatin1(text);
        EXPECT_EQ(keyOrder(p, true), keyOrder(p, false)) << text;
    }
    EXPECT_EQ(keyOrder(QStringLiteral("WV"), true),
              (QList<qint32>{107 * 1024, 207 * 1024, 307 * 1024}));
}

TEST_P(NameBlocksTest, AUserWithoutRightsOnTheSummaryRenamesSearchesAndRefreshesQuietly) {
    if (!isPostgres())
        GTEST_SKIP() << "the summary is the server catalogue's";
    ASSERT_TRUE(main().refresh_SearchIndex());
    // May read and change the files, nothing of the summary.
    const QString role = "qv_files_" + engineDatabase().pgDatabase().section('_', -1);
    for (const QString& sql : {"CREATE ROLE " + role + " LOGIN",
                               "GRANT SELECT ON Media, Files, FilesContained TO " + role,
                               "GRANT UPDATE ON Files TO " + role})
        ASSERT_FALSE(db().execute_Sql(sql, "QuorvaneTest").isError()) << sql.toStdString();
    {
        const QuorvaneTest::PgServer server = QuorvaneTest::pgServer();
        Database other;
        other.set_DBPredefinito(SqlSyntax::SqlServer);
        other.set_HostPath(server.hostWithPort());
        other.set_DBName(engineDatabase().pgDatabase());
        other.set_DBUserName(role);
        Main user(other);
        QuorvaneTest::MessageRecorder recorder;
        FileQuorvane f = user.get_File(keys[1200]);
        f.Name = QStringLiteral("now zz");
        user.rename_Files(f); // marks its block with the owner's rights
        SearchCriteria c = criteria(QStringLiteral("zz"));
        const QList<FileQuorvane> found = user.search_InKeyOrder(c, 0);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.first().id, keys[1200]);
        EXPECT_TRUE(user.refresh_SearchIndex()); // nothing it may do
        for (const auto& m : recorder.messages)
            ADD_FAILURE() << m.first.toStdString();
        other.closeConnection();
    }
    EXPECT_GT(scalar("SELECT count(*) FROM NameBlocksStale"), 0);
    EXPECT_EQ(keyOrder(QStringLiteral("zz"), true), QList<qint32>{keys[1200]});
    db().execute_Sql("DROP OWNED BY " + role, "QuorvaneTest");
    db().execute_Sql("DROP ROLE " + role, "QuorvaneTest");
}

TEST(NameBlocksPieces, EachCharacterAndEachPairOnceAsciiFoldedOnly) {
    EXPECT_EQ(NameBlocks::piecesOf(QStringLiteral("AbA")), (QStringList{"a", "ab", "b", "ba"}));
    EXPECT_EQ(NameBlocks::piecesOf(QStringLiteral("ÉÉ")), (QStringList{"É", "ÉÉ"}));
    // A character outside the first plane is one character, as the server
    // counts it.
    const QString clef = QString::fromUcs4(U"x\U0001D11E");
    EXPECT_EQ(NameBlocks::piecesOf(clef),
              (QStringList{"x", clef, QString::fromUcs4(U"\U0001D11E")}));
    EXPECT_EQ(NameBlocks::shortParts({"a", "ab", "abc", "", QString::fromUcs4(U"\U0001D11Ex")}),
              (QStringList{"a", "ab", QString::fromUcs4(U"\U0001D11Ex")}));
    EXPECT_TRUE(NameBlocks::piecesOf(QString()).isEmpty());
}

QUORVANE_ENGINE_TEST_SUITE(NameBlocksTest);

} // namespace
