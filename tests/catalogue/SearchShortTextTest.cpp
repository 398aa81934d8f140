// Searches in key order for texts of every length, above all one or two
// characters, which the SQLite catalogue looks up through the trigrams that
// begin with them: the rows must be those of the plain reading of every
// name and of the ordered search, before and after the index is refreshed,
// after renames and deletions, and after another connection changed a name.

#include "NameSearchTest.h"

#include "engine/BatchScope.h"
#include "engine/Database.h"

#include <gtest/gtest.h>

using namespace QuorvaneSDK;

namespace {

// Texts a user may type: short ones of every kind, quotes, wildcards, the
// escape character, letters outside ASCII, several parts.
const char* const kPatterns[] = {
    "a",    "A",   "ab", "AB",   "b",     "x",    "zq",    "qz",   "o'",  "'",   "\"", "\"q",
    "%",    "_",   "%_", "a_",   "\\",    "\\x",  ".c",    "c",    "é",   "É",   "ß",  "日",
    "日本", "ä b", "1",  "12",   " ",     "a  b", "ab cd", "ab c", "abc", "Abc", "k",  "ka",
    "kk",   "end", "ND", "\x01", "a\x01", "9",    "99",    "ph o", "q q"};

class SearchShortTextTest : public QuorvaneTest::NameSearchTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        media = addMedia(QStringLiteral("Disk"));
        const QStringList names = {
            "ab",         "a",           "AB.TXT",  "x",           "abc.c",         "o'neil.doc",
            "\"quoted\"", "50%_off.txt", "a_b",     "back\\slash", "café.jpg",      "CAFÉ.JPG",
            "straße",     "日本.txt",    "ä b.txt", "photo end",   "trip ph o.png", "12.mp3",
            "a\x01weird", "Abcd.c",      "ka",      "zzz",         "q.q",           "1"};
        BatchScope batch(db());
        for (const QString& name : names)
            keys << addFile(media, QStringLiteral("/f/"), name);
        // More than a short text may have trigrams: "a" starts some two
        // hundred of them (read by name then).
        for (int i = 0; i < 300; ++i)
            addFile(media, QStringLiteral("/many/"),
                    QStringLiteral("a%1%2").arg(QChar(u'!' + i % 90)).arg(QChar(u'0' + i / 90)));
        zip = addFile(media, QStringLiteral("/"), QStringLiteral("pack.zip"));
        for (const char* name : {"ab", "x.c", "o'k", "café", "%", "a_b", "ZQ"})
            addEntry(zip, QString::fromUtf8(name), QStringLiteral("in/"));
        batch.commit();
    }

    // Every pattern of the table: the index gives what reading the names
    // gives, and the ordered search the same files.
    void expectEveryPatternRight(const char* when) {
        for (const char* pattern : kPatterns) {
            expectFilesAlike(pattern, when);
            const QString p = QString::fromUtf8(pattern);
            const QList<qint32> entries = entriesKeyOrder(p, false);
            EXPECT_EQ(entriesKeyOrder(p, true), entries)
                << when << ": entries \"" << pattern << '"';
            // The ordered search of entries takes the name as given, untrimmed.
            EXPECT_EQ(orderedEntries(p.trimmed()), entries)
                << when << ": ordered entries \"" << pattern << '"';
        }
    }
    void rename(qint32 key, const QString& name) {
        FileQuorvane f = main().get_File(key);
        f.Name = name;
        main().rename_Files(f);
    }

    qint32 media = 0;
    qint32 zip = 0;
    QList<qint32> keys;
};

TEST_P(SearchShortTextTest, EveryTextFindsWhatReadingTheNamesFinds) {
    // Sanity of the table: short texts do find rows, case folded.
    EXPECT_EQ(keyOrder(QStringLiteral("zq"), false), QList<qint32>{});
    EXPECT_EQ(keyOrder(QStringLiteral("AB"), false).size(), keyOrder("ab", false).size());
    EXPECT_GE(keyOrder(QStringLiteral("ab"), false).size(), 5);

    expectEveryPatternRight("not indexed");
    ASSERT_TRUE(main().refresh_SearchIndex());
    expectEveryPatternRight("indexed");

    // Renamed and deleted indexed rows, and rows appended after the refresh.
    rename(keys[0], QStringLiteral("now qz here"));
    rename(keys[4], QStringLiteral("plain"));
    main().delete_Files(keys[1]);
    addFile(media, QStringLiteral("/late/"), QStringLiteral("late zq.txt"));
    addFile(media, QStringLiteral("/late/"), QStringLiteral("Ab"));
    expectEveryPatternRight("changed after the refresh");
    EXPECT_EQ(keyOrder(QStringLiteral("qz"), true), QList<qint32>{keys[0]});

    ASSERT_TRUE(main().refresh_SearchIndex());
    expectEveryPatternRight("refreshed again");
}

TEST_P(SearchShortTextTest, AShortTextMissingFromTheIndexIsFoundOnceAnotherConnectionAddsIt) {
    ASSERT_TRUE(main().refresh_SearchIndex());
    EXPECT_TRUE(keyOrder(QStringLiteral("qz"), true).isEmpty());
    renameByAnotherConnection(keys[2], QStringLiteral("QZ.TXT"));
    EXPECT_EQ(keyOrder(QStringLiteral("qz"), true), QList<qint32>{keys[2]});
    EXPECT_EQ(keyOrder(QStringLiteral("qz"), false), QList<qint32>{keys[2]});
}

TEST_P(SearchShortTextTest, PagesOfAShortTextThroughKeyRangesGiveEveryRowOnce) {
    ASSERT_TRUE(main().refresh_SearchIndex());
    for (const char* pattern : {"a", "ab", "c", "."}) {
        const QString p = QString::fromUtf8(pattern);
        const QList<qint32> all = keyOrder(p, false);
        QList<qint32> paged;
        const qint32 highest = main().get_HighestKey(false);
        for (qint32 from = 0; from < highest; from += 7) {
            SearchCriteria c = criteria(p);
            c.MaxRows = 2;
            qint32 after = from;
            for (;;) {
                const QList<FileQuorvane> page = main().search_InKeyOrder(c, after, from + 7);
                for (const FileQuorvane& f : page)
                    paged << f.id;
                if (page.size() < 2)
                    break;
                after = page.last().id;
            }
        }
        EXPECT_EQ(paged, all) << pattern;
    }
}

QUORVANE_ENGINE_TEST_SUITE(SearchShortTextTest);

} // namespace
