#include "WordIndexFixture.h"

#include "catalogue/WordIndex.h"
#include "engine/BatchScope.h"

#include <NX_TextExtractor/Extractor.h>

#include <QFile>
#include <QTemporaryDir>

using namespace QuorvaneSDK;
using namespace QuorvaneTest;

namespace {

TEST_P(WordIndexTest, NothingForAnEmptyCollectionOrAMissingOwner) {
    main().set_Words(QStringList(), file);
    main().set_Words(QStringList{QStringLiteral("alpha")}, 999999);
    main().set_Words(QStringList{QStringLiteral("alpha")}, 999999, Targets::FileContained);
    EXPECT_EQ(wordRows(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from WordsFileIndex")), 0);
}

TEST_P(WordIndexTest, LimitOfWordsPerOwner) {
    const QStringList words = manyWords(1500);
    const struct {
        qint16 limit;
        qint64 linked;
        qint16 after;
    } cases[] = {{0, 0, 0}, {-1, 1000, 1000}, {1000, 1000, 1000}, {3, 3, 3}};
    // One batch keeps the thousands of statements quick on both engines.
    BatchScope batch(db());
    ASSERT_TRUE(batch.isActive());
    for (const auto& c : cases) {
        const qint32 owner =
            addFile(media, QStringLiteral("/d/"), QStringLiteral("f%1").arg(c.limit));
        qint16 limit = c.limit;
        main().set_Words(words, owner, Targets::File, limit);
        EXPECT_EQ(linksOf(owner), c.linked) << c.limit;
        EXPECT_EQ(limit, c.after) << c.limit;
        EXPECT_EQ(wordsOf(owner), words.mid(0, c.linked)) << c.limit;
    }
    // The form without a limit takes 1000.
    main().set_Words(words, file);
    ASSERT_TRUE(batch.commit());
    EXPECT_EQ(linksOf(file), 1000);
    EXPECT_EQ(wordRows(), 1000);
}

TEST_P(WordIndexTest, EmptyWordsAreSkippedWithoutCountingRepeatsCountEachTime) {
    const QStringList words{
        QStringLiteral(" \t"),  QStringLiteral(" al\tpha\r\n"), QString(),
        QStringLiteral("beta"), QStringLiteral("alpha"),        QStringLiteral("gamma")};
    qint16 limit = 3;
    main().set_Words(words, file, Targets::File, limit);
    // alpha, beta, alpha: three handled, two links.
    EXPECT_EQ(wordsOf(file), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));
    // Indexing the file again adds no link.
    main().set_Words(words, file);
    EXPECT_EQ(linksOf(file), 3);
}

TEST_P(WordIndexTest, ApostrophesAndLetterCase) {
    const qint32 other = addFile(media, QStringLiteral("/d/"), QStringLiteral("b.txt"));
    main().set_Words(QStringList{QStringLiteral("O'Brien"), QStringLiteral("Word")}, file);
    main().set_Words(
        QStringList{QStringLiteral("o'brien"), QStringLiteral("WORD"), QStringLiteral("it''s")},
        other);
    EXPECT_EQ(wordRows(), 3);
    EXPECT_EQ(wordsOf(file), (QStringList{QStringLiteral("O'Brien"), QStringLiteral("Word")}));
    // The row keeps the spelling it was first stored with.
    EXPECT_EQ(wordsOf(other), (QStringList{QStringLiteral("O'Brien"), QStringLiteral("Word"),
                                           QStringLiteral("it''s")}));
}

TEST_P(WordIndexTest, ContainedFilesHaveTheirOwnIndex) {
    const qint32 entry = addEntry(file, QStringLiteral("inner.txt"));
    main().set_Words(QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}, entry,
                     Targets::FileContained);
    EXPECT_EQ(linksOf(entry, Targets::FileContained), 2);
    EXPECT_EQ(linksOf(file), 0);
}

TEST_P(WordIndexTest, AFewStatementsPerCallAndFewerWithTheKeptKeys) {
    const QStringList words = manyWords(50);
    const qint32 plainA = addFile(media, QStringLiteral("/d/"), QStringLiteral("p1"));
    const qint32 plainB = addFile(media, QStringLiteral("/d/"), QStringLiteral("p2"));
    const qint32 batchA = addFile(media, QStringLiteral("/d/"), QStringLiteral("b1"));
    const qint32 batchB = addFile(media, QStringLiteral("/d/"), QStringLiteral("b2"));
    auto cost = [&](qint32 owner) {
        const qint64 before = main().wordIndexStatements();
        main().set_Words(words, owner);
        return main().wordIndexStatements() - before;
    };
    // Owner check, lookup of the words, insert of the new ones (on
    // PostgreSQL under the lock), lookup of those, links.
    EXPECT_EQ(cost(plainA), isPostgres() ? 6 : 5);
    // Owner check, lookup, links.
    EXPECT_EQ(cost(plainB), 3);
    {
        BatchScope batch(db());
        ASSERT_TRUE(batch.isActive());
        EXPECT_EQ(cost(batchA), 3);
        // The kept keys leave the owner check and the links.
        EXPECT_EQ(cost(batchB), 2);
        ASSERT_TRUE(batch.commit());
    }
    for (const qint32 owner : {plainA, plainB, batchA, batchB})
        EXPECT_EQ(wordsOf(owner), words);
    EXPECT_EQ(wordRows(), 50);
}

// A scan hands the words of a group of files over together: their lookup,
// the new words and the links cost the statements of one call, however
// many owners there are.
TEST_P(WordIndexTest, OwnersHandedOverTogetherCostTheStatementsOfOneCall) {
    const QStringList words = manyWords(80);
    std::vector<WordIndex::OwnerWords> owners;
    for (int i = 0; i < 4; ++i) // overlapping runs of 50 words
        owners.push_back({words.mid(i * 10, 50),
                          addFile(media, QStringLiteral("/d/"), QStringLiteral("g%1").arg(i)),
                          Targets::File, 1000});
    owners.push_back({words.mid(30, 20), addEntry(file, QStringLiteral("inner.txt")),
                      Targets::FileContained, 1000});
    WordIndex index(db(), []() -> NX_TextExtractor::Extractor& {
        static NX_TextExtractor::Extractor extractor;
        return extractor;
    });
    BatchScope batch(db());
    ASSERT_TRUE(batch.isActive());
    const auto cost = [&] {
        const qint64 before = index.statementCount();
        index.set_WordsOfMany(owners);
        return index.statementCount() - before;
    };
    // The owners of each table, the lookup, the new words (on PostgreSQL
    // under the lock), their lookup, the links of each table.
    EXPECT_EQ(cost(), isPostgres() ? 8 : 7);
    // Again with the kept keys: the owners and the links of each table.
    EXPECT_EQ(cost(), 4);
    ASSERT_TRUE(batch.commit());
    EXPECT_EQ(wordRows(), 80);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(wordsOf(owners[i].owner), words.mid(i * 10, 50)) << i;
    EXPECT_EQ(linksOf(owners[4].owner, Targets::FileContained), 20);
}

TEST_P(WordIndexTest, KeptKeysAreDroppedWhenTheBatchRollsBack) {
    const QStringList words{QStringLiteral("alpha"), QStringLiteral("beta")};
    {
        BatchScope batch(db());
        ASSERT_TRUE(batch.isActive());
        main().set_Words(words, file); // new words, kept
    }                                  // rolled back: the words are gone
    EXPECT_EQ(wordRows(), 0);
    const qint32 other = addFile(media, QStringLiteral("/d/"), QStringLiteral("b.txt"));
    {
        BatchScope batch(db());
        ASSERT_TRUE(batch.isActive());
        main().set_Words(words, other);
        ASSERT_TRUE(batch.commit());
    }
    EXPECT_EQ(wordRows(), 2);
    EXPECT_EQ(wordsOf(other), words);
}

TEST_P(WordIndexTest, FailedQueryReachesTheCallerAndKeepsEarlierWork) {
    main().set_Words(QStringList{QStringLiteral("alpha")}, file);
    dropTable(QStringLiteral("WordsFileIndex"));
    EXPECT_THROW(main().set_Words(QStringList{QStringLiteral("beta")}, file), CatalogueError);
    EXPECT_EQ(wordRows(), 2); // alpha, and beta stored before the link failed
}

TEST_P(WordIndexTest, WordsOfAFileOrTextWithTheTypeFilter) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto write = [&folder](const QString& name) {
        QFile f(folder.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("alpha beta gamma");
        return f.fileName();
    };
    const QString report = write(QStringLiteral("report.TXT"));
    const QString letter = write(QStringLiteral("letter.doc"));
    const QStringList all{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")};
    const struct {
        QString file;
        bool only;
        QString types;
        std::optional<QStringList> words;
    } cases[] = {
        {report, true, QStringLiteral("txt,doc"), all},
        {letter, true, QStringLiteral("txt, doc"), all},
        {letter, true, QStringLiteral(" TXT ,  DOC "), all},
        {report, true, QStringLiteral("doc,"), std::nullopt},
        {report, true, QStringLiteral("doc, ,"), std::nullopt},
        {report, true, QStringLiteral("   "), all},
        {report, false, QStringLiteral("doc"), all},
        {report, true, QStringLiteral("doc"), std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<QStringList> got =
            main().get_Words(c.file, 3, 20, QString(), c.only, c.types);
        if (!c.words) {
            EXPECT_FALSE(got.has_value()) << c.types.toStdString();
            continue;
        }
        ASSERT_TRUE(got.has_value()) << c.types.toStdString();
        EXPECT_EQ(*got, *c.words) << c.types.toStdString();
    }
    // A blank file name takes the text and ignores the filter.
    const std::optional<QStringList> fromText = main().get_Words(
        QStringLiteral("  "), 3, 20, QStringLiteral("delta epsilon"), true, QStringLiteral("txt"));
    ASSERT_TRUE(fromText.has_value());
    EXPECT_EQ(*fromText, (QStringList{QStringLiteral("delta"), QStringLiteral("epsilon")}));
}

QUORVANE_ENGINE_TEST_SUITE(WordIndexTest);

} // namespace
