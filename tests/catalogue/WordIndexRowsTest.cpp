// The rows the word index stores, written out call by call (or all calls
// together, as a scan writes a folder's words): one row per
// word whatever the letter case of its ASCII letters (the first spelling
// stays), links in the order of the words, repeats and blanks skipped, at
// most the limit of words per call. The same rows inside batches (keys kept
// in memory) and outside them, on SQLite, on PostgreSQL, and on a
// PostgreSQL database whose locale folds more than ASCII letters in lower().

#include "WordIndexFixture.h"

#include "catalogue/WordIndex.h"
#include "engine/BatchScope.h"

#include <NX_TextExtractor/Extractor.h>

#include <QHash>

using namespace QuorvaneSDK;
using namespace QuorvaneTest;

namespace {

class WordIndexRowsTest : public WordIndexTest {
protected:
    // The links of a table as "owner:IDWord" in key order, owners by label.
    QStringList links(const QString& table, const QString& ownerColumn,
                      const QHash<QString, QString>& labels) {
        QStringList out;
        for (const QString& row : rows(QStringLiteral("select %1, IDWord from %2 order by IDIndex")
                                           .arg(ownerColumn, table))) {
            const QString owner = row.section(QLatin1Char(':'), 0, 0);
            out.append(labels.value(owner, owner) + QLatin1Char(':') +
                       row.section(QLatin1Char(':'), 1));
        }
        return out;
    }

    // How the calls are made: one by one outside batches, one by one in two
    // batches, or all together (set_WordsOfMany) in one batch.
    enum class Calls { Outside, InBatches, Together };
    void expectRowsOfCalls(Calls how);
};

void WordIndexRowsTest::expectRowsOfCalls(Calls how) {
    const bool inBatches = how == Calls::InBatches;
    const qint32 a = file;
    const qint32 b = addFile(media, QStringLiteral("/d/"), QStringLiteral("b.txt"));
    const qint32 c = addFile(media, QStringLiteral("/d/"), QStringLiteral("c.txt"));
    const qint32 e = addEntry(a, QStringLiteral("inner.txt"));
    qint16 limit = 4;
    const struct {
        qint32 owner;
        Targets target;
        QStringList words;
        qint16* limit;
    } calls[] = {
        // Repeats in other letter cases within one call.
        {a, Targets::File, {"Alpha", "beta", "ALPHA", "alpha", "Gamma"}, nullptr},
        // Partly known (in other letter cases), partly new, a repeat.
        {b, Targets::File, {"GAMMA", "delta", "Beta", "epsilon", "delta"}, nullptr},
        // Linked already, new, known.
        {a, Targets::File, {"alpha", "zeta", "Delta"}, nullptr},
        // Quotes, backslashes and SQL in words, on a contained file.
        {e,
         Targets::FileContained,
         {"beta", "O'Brien", "say \"hi\"", "back\\slash", "it''s", "x');DROP TABLE Words;--"},
         nullptr},
        // Only ASCII letters are folded: "ÉLAN" is "Élan", "élan" another word.
        {b,
         Targets::File,
         {"Élan", "élan", "ÉLAN", "Straße", "STRASSE", "naïve", "NAÏVE", "o'brien"},
         nullptr},
        // Four words at most, blanks not counted, repeats counted.
        {c, Targets::File, {" ", "one", "\t", "One", "", "two", "one", "three", "four"}, &limit},
    };
    std::optional<BatchScope> batch;
    if (how == Calls::Together) {
        std::vector<WordIndex::OwnerWords> owners;
        for (const auto& call : calls) {
            owners.push_back(
                {call.words, call.owner, call.target, call.limit ? *call.limit : qint16(1000)});
            // An owner without a row, among the others, gets nothing.
            if (owners.size() == 2)
                owners.push_back({{"ghost", "words"}, 987654, Targets::File, 1000});
        }
        WordIndex together(db(), []() -> NX_TextExtractor::Extractor& {
            static NX_TextExtractor::Extractor extractor;
            return extractor;
        });
        batch.emplace(db());
        ASSERT_TRUE(batch->isActive());
        together.set_WordsOfMany(owners);
    }
    int done = 0;
    for (const auto& call : calls) {
        if (how == Calls::Together)
            break;
        // Two batches, so that the kept keys also serve the next batch.
        if (inBatches && (done == 0 || done == 3)) {
            if (batch) {
                ASSERT_TRUE(batch->commit());
            }
            batch.emplace(db());
            ASSERT_TRUE(batch->isActive());
        }
        if (call.limit)
            main().set_Words(call.words, call.owner, call.target, *call.limit);
        else
            main().set_Words(call.words, call.owner, call.target);
        ++done;
    }
    if (batch) {
        ASSERT_TRUE(batch->commit());
    }
    EXPECT_EQ(limit, 4);

    EXPECT_EQ(rows(QStringLiteral("select IDWord, Word from Words order by IDWord")),
              (QStringList{"1:Alpha", "2:beta", "3:Gamma", "4:delta", "5:epsilon", "6:zeta",
                           "7:O'Brien", "8:say \"hi\"", "9:back\\slash", "10:it''s",
                           "11:x');DROP TABLE Words;--", "12:Élan", "13:élan", "14:Straße",
                           "15:STRASSE", "16:naïve", "17:NAÏVE", "18:one", "19:two"}));
    const QHash<QString, QString> files{
        {QString::number(a), "A"}, {QString::number(b), "B"}, {QString::number(c), "C"}};
    EXPECT_EQ(links(QStringLiteral("WordsFileIndex"), QStringLiteral("IDFile"), files),
              (QStringList{"A:1", "A:2", "A:3",                                   // call 1
                           "B:3", "B:4", "B:2", "B:5",                            // call 2
                           "A:6", "A:4",                                          // call 3
                           "B:12", "B:13", "B:14", "B:15", "B:16", "B:17", "B:7", // call 5
                           "C:18", "C:19"}));                                     // call 6
    EXPECT_EQ(links(QStringLiteral("WordsFileContainedIndex"), QStringLiteral("IDFileContained"),
                    {{QString::number(e), "E"}}),
              (QStringList{"E:2", "E:7", "E:8", "E:9", "E:10", "E:11"}));
}

TEST_P(WordIndexRowsTest, RowsOfCallsOutsideABatch) {
    expectRowsOfCalls(Calls::Outside);
}

TEST_P(WordIndexRowsTest, RowsOfCallsInsideBatches) {
    expectRowsOfCalls(Calls::InBatches);
}

// What a scan does with the words of a folder's files: the same rows.
TEST_P(WordIndexRowsTest, RowsOfCallsMadeTogether) {
    expectRowsOfCalls(Calls::Together);
}

// Calls of more words than one statement takes (a few hundred), new words
// among known ones in every part, in other letter cases too.
TEST_P(WordIndexRowsTest, CallsLargerThanOneStatement) {
    const QStringList words = manyWords(700);
    QStringList known;
    for (int i = 0; i < 300; i += 2)
        known.append(words.at(i));
    QStringList call; // every word, every seventh again in capitals
    for (int i = 0; i < words.size(); ++i) {
        call.append(words.at(i));
        if (i % 7 == 0)
            call.append(words.at(i).toUpper());
    }
    const qint32 b = addFile(media, QStringLiteral("/d/"), QStringLiteral("b.txt"));
    const qint32 c = addFile(media, QStringLiteral("/d/"), QStringLiteral("c.txt"));
    const qint32 d = addFile(media, QStringLiteral("/d/"), QStringLiteral("d.txt"));
    auto cost = [&](const QStringList& list, qint32 owner) {
        const qint64 before = main().wordIndexStatements();
        main().set_Words(list, owner);
        return main().wordIndexStatements() - before;
    };
    cost(known, file);
    // 700 words in three parts: three lookups, three inserts of the 550
    // new ones (on PostgreSQL under the lock), three lookups of those,
    // three inserts of links.
    EXPECT_EQ(cost(call, b), isPostgres() ? 14 : 13);
    {
        BatchScope batch(db());
        ASSERT_TRUE(batch.isActive());
        EXPECT_EQ(cost(call, c), 1 + 3 + 3);
        EXPECT_EQ(cost(call, d), 1 + 3); // every key kept
        ASSERT_TRUE(batch.commit());
    }

    QStringList expected; // the known words first, then the new ones as met
    for (const QString& word : known)
        expected.append(word);
    for (const QString& word : words)
        if (!known.contains(word))
            expected.append(word);
    QStringList stored;
    for (qsizetype i = 0; i < expected.size(); ++i)
        stored.append(QString::number(i + 1) + QLatin1Char(':') + expected.at(i));
    EXPECT_EQ(rows(QStringLiteral("select IDWord, Word from Words order by IDWord")), stored);
    EXPECT_EQ(wordsOf(file), known);
    for (const qint32 owner : {b, c, d})
        EXPECT_EQ(wordsOf(owner), words) << owner;
}

QUORVANE_ENGINE_TEST_SUITE(WordIndexRowsTest);

// A server whose database folds more than ASCII letters in lower() (most
// do: en_US.UTF-8, C.UTF-8). The unique index folds under the column's own
// collation; the lookups must fold the same way, or a word with a capital
// non-ASCII letter is stored and then not found (or found as another word).
class WordIndexFoldingLocaleTest : public WordIndexRowsTest {
protected:
    QString pgLocale() const override { return QStringLiteral("C.UTF-8"); }
};

TEST_P(WordIndexFoldingLocaleTest, SameRowsAsUnderTheCLocale) {
    // The database folds "É" itself, else this test proves nothing.
    const std::optional<Recordset> folded =
        db().get_Recordset(QStringLiteral("select lower('ÉLAN') as l"), QStringLiteral("test"));
    ASSERT_TRUE(folded.has_value());
    ASSERT_EQ(folded->text(QStringLiteral("l")), QStringLiteral("élan"));
    expectRowsOfCalls(Calls::Outside);
}

TEST_P(WordIndexFoldingLocaleTest, SameRowsInsideBatches) {
    expectRowsOfCalls(Calls::InBatches);
}

TEST_P(WordIndexFoldingLocaleTest, SameRowsMadeTogether) {
    expectRowsOfCalls(Calls::Together);
}

INSTANTIATE_TEST_SUITE_P(Engines, WordIndexFoldingLocaleTest, ::testing::Values(Engine::PostgreSQL),
                         engineName);

} // namespace
