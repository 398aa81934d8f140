// Duplicates across media and the files of a medium held nowhere else, on
// both engines: each confidence, copies whose checksums differ never
// grouped, empty files and folders left out, the media and size filters.

#include "CatalogueFixture.h"

#include "catalogue/ChecksumStore.h"
#include "catalogue/DuplicateStore.h"
#include "engine/BatchScope.h"
#include "engine/Database.h"
#include "engine/Recordset.h"

#include <QSet>

using namespace QuorvaneSDK;
using namespace QuorvaneTest;
using Confidence = DuplicateConfidence;

namespace {

const Date kThen = Date::fromParts(2020, 5, 6, 7, 8, 9);
const Date kLater = Date::fromParts(2021, 1, 2, 3, 4, 5);

class DuplicateStoreTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        if (IsSkipped())
            return;
        a = addMedia("A");
        b = addMedia("B");
        c = addMedia("C");
        for (qint32 m : {a, b, c})
            addFile(m, "/", "##nullfile##");
        // Same content under two names and on two media.
        add(a, "/p/", "photo.jpg", 100, kThen, "11");
        add(b, "/q/", "photo.jpg", 100, kThen, "11");
        add(a, "/p/", "a.raw", 90, kThen, "22");
        add(c, "/", "b.raw", 90, kLater, "22");
        // Without checksums: name, size and date, then name and size.
        add(a, "/d/", "doc.txt", 50, kThen);
        add(c, "/e/", "doc.txt", 50, kThen);
        add(a, "/s/", "song.mp3", 70, kThen);
        add(b, "/s/", "song.mp3", 70, kLater);
        // Same name, size and date, other content: no copies.
        add(a, "/", "x.bin", 80, kThen, "33");
        add(b, "/", "x.bin", 80, kThen, "44");
        // One copy with a checksum, the other without: name, size and date decide.
        add(a, "/", "half.txt", 60, kThen, "55");
        add(c, "/", "half.txt", 60, kThen);
        // Empty files are never copies.
        add(a, "/", "empty", 0, kThen, "99aa06d3014798d86001c324468d497f");
        add(b, "/", "empty", 0, kThen, "99aa06d3014798d86001c324468d497f");
        add(a, "/", "solo.txt", 10, kThen);
    }
    qint32 add(qint32 media, const QString& folder, const QString& name, qint64 size,
               const Date& modified, const QString& checksum = QString()) {
        FileQuorvane f = makeFile(media, folder, name, double(size));
        f.DateModified = modified;
        main().set_Files(f);
        const qint32 id = main().get_LastIDFile();
        if (!checksum.isEmpty()) {
            EXPECT_TRUE(ChecksumStore(db()).setChecksum(id, checksum));
        }
        return id;
    }
    // "confidence: medium/folder/name, ..." for each group, sorted.
    QStringList described(const QList<DuplicateGroup>& groups) {
        QStringList out;
        for (const DuplicateGroup& g : groups) {
            QStringList copies;
            for (const CopyRow& r : g.Copies)
                copies.append(label(r.IDMedia) + ":" + r.FolderName + r.FileName);
            out.append(confidenceText(g.Confidence) + ": " + copies.join(", "));
        }
        out.sort();
        return out;
    }
    QString label(qint32 media) { return media == a ? "A" : media == b ? "B" : "C"; }

    qint32 a = 0, b = 0, c = 0;
};

TEST_P(DuplicateStoreTest, GroupsEachConfidence) {
    const std::optional<QList<DuplicateGroup>> groups = DuplicateStore(db()).duplicates({});
    ASSERT_TRUE(groups.has_value());
    EXPECT_EQ(described(*groups),
              (QStringList{"same content: A:/p/a.raw, C:/b.raw",
                           "same content: A:/p/photo.jpg, B:/q/photo.jpg",
                           "same name and size: A:/s/song.mp3, B:/s/song.mp3",
                           "same name, size and date: A:/d/doc.txt, C:/e/doc.txt",
                           "same name, size and date: A:/half.txt, C:/half.txt"}));
    // The most space held twice first.
    EXPECT_EQ(groups->first().Size, 100);
    EXPECT_EQ(groups->first().wasted(), 100);
    // The server's settings for the read end with it; nothing was reported.
    EXPECT_TRUE(errorEvents().isEmpty()) << errorEvents().join('\n').toStdString();
    if (db().get_DBPredefinito() == SqlSyntax::SqlServer) {
        for (const QString setting : {"enable_hashagg", "enable_hashjoin", "enable_mergejoin"}) {
            const std::optional<Recordset> rs = db().get_Recordset("SHOW " + setting, "test");
            ASSERT_TRUE(rs.has_value());
            EXPECT_EQ(rs->text(setting), "on") << setting.toStdString();
        }
    }
}

TEST_P(DuplicateStoreTest, FiltersByMediaAndSize) {
    DuplicateFilter onlyAandC;
    onlyAandC.Media = {a, c};
    EXPECT_EQ(described(*DuplicateStore(db()).duplicates(onlyAandC)),
              (QStringList{"same content: A:/p/a.raw, C:/b.raw",
                           "same name, size and date: A:/d/doc.txt, C:/e/doc.txt",
                           "same name, size and date: A:/half.txt, C:/half.txt"}));
    DuplicateFilter large;
    large.MinSize = 85;
    EXPECT_EQ(described(*DuplicateStore(db()).duplicates(large)),
              (QStringList{"same content: A:/p/a.raw, C:/b.raw",
                           "same content: A:/p/photo.jpg, B:/q/photo.jpg"}));
    DuplicateFilter none;
    none.Media = {b};
    EXPECT_TRUE(DuplicateStore(db()).duplicates(none)->isEmpty());
}

// Folder and name of each row, in the order given.
QStringList pathsOf(const QList<CopyRow>& rows) {
    QStringList paths;
    for (const CopyRow& r : rows)
        paths.append(r.FolderName + r.FileName);
    return paths;
}

// Every method gives the same answer: the statement of each engine and the
// passes over every row.
const std::pair<UniqueMethod, const char*> kUniqueMethods[] = {
    {UniqueMethod::Query, "query"},
    {UniqueMethod::Passes, "passes"},
    {UniqueMethod::Automatic, "automatic"}};

TEST_P(DuplicateStoreTest, UniqueFilesOfAMedium) {
    for (const auto& [method, name] : kUniqueMethods) {
        SCOPED_TRACE(name);
        const std::optional<UniqueFiles> u = DuplicateStore(db()).unique(a, method);
        ASSERT_TRUE(u.has_value());
        const QStringList names = pathsOf(u->Unique);
        // song.mp3 has another date on B, x.bin other content; empty is left
        // out; a.raw is on C by its checksum alone, half.txt by name, size and
        // date alone (the copy on C has no checksum).
        EXPECT_EQ(names, (QStringList{"/solo.txt", "/x.bin", "/s/song.mp3"})); // by folder, name
        EXPECT_EQ(u->FilesConsidered, 7);
        EXPECT_EQ(u->BytesConsidered, 100 + 90 + 50 + 70 + 80 + 60 + 10);
        EXPECT_EQ(u->uniqueBytes(), 70 + 10 + 80);

        // Medium C: everything it holds is on A (half.txt without checksum
        // by name, size and date to A's copy with one).
        EXPECT_TRUE(DuplicateStore(db()).unique(c, method)->Unique.isEmpty());
    }
}

// Copies on the medium itself do not count; a checksum held elsewhere
// counts whatever the name; equal names, sizes and dates with both
// checksums there and different do not; a medium without files is empty.
TEST_P(DuplicateStoreTest, UniqueFilesEdgeCases) {
    add(a, "/t/", "twin-1.iso", 300, kThen, "77");
    add(a, "/t/", "twin-2.iso", 300, kThen, "77");
    add(a, "/t/", "dup-1.iso", 310, kThen);
    add(a, "/u/", "dup-1.iso", 310, kThen);
    add(a, "/r/", "renamed.iso", 320, kThen, "88");
    add(b, "/", "other name.bin", 320, kLater, "88");
    add(a, "/r/", "Café ü.txt", 12, kThen);
    add(c, "/", "Café ü.txt", 12, kThen);
    add(a, "/r/", "café ü.txt", 12, kThen); // another name: letter case counts
    // By code point, as both engines order names: U+E000 before U+1F600,
    // which UTF-16 would put first.
    const QString privateUse = QString(QChar(0xE000)) + ".txt";
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80.txt");
    add(a, "/z/", emoji, 5, kThen);
    add(a, "/z/", privateUse, 5, kThen);
    // An empty file of the medium holding the twins' checksum is not
    // another medium's copy of them.
    add(a, "/t/", "zero", 0, kThen, "77");
    // Backslashes, which a server's text escapes, and its mark of NULL as
    // a name.
    add(a, "/w\\/", "b\\x.txt", 7, kThen);
    add(b, "/", "b\\x.txt", 7, kThen);
    add(a, "/w\\/", "\\N", 7, kThen);
    add(b, "/", "\\N", 7, kLater);
    const qint32 none = addMedia("None");
    for (const auto& [method, name] : kUniqueMethods) {
        SCOPED_TRACE(name);
        const std::optional<UniqueFiles> u = DuplicateStore(db()).unique(a, method);
        ASSERT_TRUE(u.has_value());
        const QStringList names = pathsOf(u->Unique);
        EXPECT_EQ(names,
                  (QStringList{"/solo.txt", "/x.bin", "/r/café ü.txt", "/s/song.mp3",
                               "/t/dup-1.iso", "/t/twin-1.iso", "/t/twin-2.iso", "/u/dup-1.iso",
                               "/w\\/\\N", "/z/" + privateUse, "/z/" + emoji}));
        EXPECT_EQ(u->FilesConsidered, 7 + 9 + 2);
        const std::optional<UniqueFiles> empty = DuplicateStore(db()).unique(none, method);
        ASSERT_TRUE(empty.has_value());
        EXPECT_EQ(empty->FilesConsidered, 0);
        EXPECT_TRUE(empty->Unique.isEmpty());
    }
}

// Many files sharing a few names, sizes, dates and checksums across the
// media (and within one): every method finds the same unique files.
TEST_P(DuplicateStoreTest, MethodsAgreeOnManyCollidingFiles) {
    QStringList names{"n", "N", "b\\s", "ñ", "\\N"};
    for (int i = 0; i < 35; ++i)
        names << QStringLiteral("n%1").arg(i);
    // Checksums in the scans' form (32 lower-case hexadecimal digits), the
    // same digits in upper case (another text), and short texts.
    QStringList sums{"", "", ""};
    for (int i = 0; i < 10; ++i) {
        const QString digits =
            QStringLiteral("%1").arg(quint64(i) * 0x9E3779B97F4A7C15ull, 32, 16, QLatin1Char('0'));
        sums << digits << digits.toUpper() << QStringLiteral("c%1").arg(i);
    }
    quint32 seed = 12345;
    const auto next = [&seed](qsizetype n) {
        seed = seed * 1103515245u + 12345u;
        return qsizetype((seed >> 16) % quint32(n));
    };
    for (int i = 0; i < 300; ++i) {
        const qint32 medium = QList<qint32>{a, b, c}.at(next(3));
        add(medium, QStringLiteral("/f%1/").arg(next(4)), names.at(next(names.size())),
            qint64(next(6)), next(2) ? kThen : kLater, sums.at(next(sums.size())));
    }
    for (const qint32 medium : {a, b, c}) {
        const std::optional<UniqueFiles> query =
            DuplicateStore(db()).unique(medium, UniqueMethod::Query);
        const std::optional<UniqueFiles> passes =
            DuplicateStore(db()).unique(medium, UniqueMethod::Passes);
        ASSERT_TRUE(query && passes);
        EXPECT_GT(query->FilesConsidered, 50);
        EXPECT_EQ(passes->FilesConsidered, query->FilesConsidered);
        EXPECT_EQ(passes->BytesConsidered, query->BytesConsidered);
        // Every value of the rows, the checksums' texts as stored included.
        const auto rowsOf = [](const UniqueFiles& u) {
            QStringList rows;
            for (const CopyRow& r : u.Unique)
                rows << QStringLiteral("%1 %2 %3%4 %5 %6 %7")
                            .arg(r.IDFile)
                            .arg(r.IDMedia)
                            .arg(r.FolderName, r.FileName)
                            .arg(r.Size)
                            .arg(wholeSeconds(r.Modified))
                            .arg(r.Checksum);
            return rows;
        };
        EXPECT_EQ(rowsOf(*passes), rowsOf(*query)) << label(medium).toStdString();
        EXPECT_GT(query->Unique.size(), 0);
        // Inside an open batch the passes read on the one connection.
        BatchScope batch(db());
        ASSERT_TRUE(batch.isActive());
        const std::optional<UniqueFiles> inBatch =
            DuplicateStore(db()).unique(medium, UniqueMethod::Passes);
        ASSERT_TRUE(inBatch.has_value());
        EXPECT_EQ(rowsOf(*inBatch), rowsOf(*query)) << label(medium).toStdString();
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_TRUE(errorEvents().isEmpty()) << errorEvents().join('\n').toStdString();
}

TEST_P(DuplicateStoreTest, AFailedQueryGivesNothing) {
    dropTable("FileChecksums");
    EXPECT_FALSE(DuplicateStore(db()).duplicates({}).has_value());
    for (const auto& [method, name] : kUniqueMethods)
        EXPECT_FALSE(DuplicateStore(db()).unique(a, method).has_value()) << name;
}

// A file both in a group of equal checksums and in one of equal name, size
// and date: each copy is explained once, by its strongest confidence.
TEST_P(DuplicateStoreTest, EachCopyExplainedByItsStrongestConfidence) {
    add(a, "/v/", "movie.mkv", 200, kThen, "66");
    add(b, "/v/", "movie.mkv", 200, kThen, "66");
    add(c, "/v/", "movie.mkv", 200, kThen);
    add(c, "/w/", "movie.mkv", 200, kThen);
    DuplicateFilter large;
    large.MinSize = 150;
    const std::optional<QList<DuplicateGroup>> groups = DuplicateStore(db()).duplicates(large);
    ASSERT_TRUE(groups.has_value());
    EXPECT_EQ(described(*groups),
              (QStringList{"same content: A:/v/movie.mkv, B:/v/movie.mkv",
                           "same name, size and date: A:/v/movie.mkv, C:/v/movie.mkv, "
                           "C:/w/movie.mkv"}));
    qint64 wasted = 0;
    for (const DuplicateGroup& g : *groups)
        wasted += g.wasted();
    EXPECT_EQ(wasted, 3 * 200); // four copies, three of them extra

    // Without B the checksum is held once: name, size and date explain all.
    DuplicateFilter withoutB = large;
    withoutB.Media = {a, c};
    EXPECT_EQ(described(*DuplicateStore(db()).duplicates(withoutB)),
              (QStringList{"same name, size and date: A:/v/movie.mkv, C:/v/movie.mkv, "
                           "C:/w/movie.mkv"}));
}

// The rules alone, a table of candidate rows and the groups they give.
struct GroupCase {
    const char* what;
    QList<CopyRow> rows;
    QStringList groups; // "confidence: ids", strongest first, then by space held twice
};

CopyRow copy(qint32 id, const Date& d, const QString& sum = QString()) {
    return CopyRow{id, id, "/", "f", 5, d, sum};
}

class GroupCopies : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupCopies, Groups) {
    QStringList got;
    for (const DuplicateGroup& g : groupCopies(GetParam().rows)) {
        QStringList ids;
        for (const CopyRow& r : g.Copies)
            ids.append(QString::number(r.IDFile));
        got.append(confidenceText(g.Confidence) + ": " + ids.join(','));
    }
    EXPECT_EQ(got, GetParam().groups) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, GroupCopies,
    ::testing::Values(
        // The repeated row counts once; the two of one date are one copy to
        // the group of name and size.
        GroupCase{"two dates",
                  {copy(1, kThen), copy(2, kThen), copy(3, kLater), copy(3, kLater)},
                  {"same name, size and date: 1,2", "same name and size: 1,3"}},
        GroupCase{"all with checksums: the checksums alone decide",
                  {copy(1, kThen, "1"), copy(2, kThen, "2")},
                  {}},
        GroupCase{"equal checksums and a third copy without one",
                  {copy(1, kThen, "1"), copy(2, kThen, "1"), copy(3, kThen)},
                  {"same content: 1,2", "same name, size and date: 1,3"}},
        GroupCase{"a stronger group holding every copy leaves nothing to the weaker",
                  {copy(1, kThen, "1"), copy(2, kThen, "1"), copy(3, kLater, "1"), copy(4, kLater)},
                  {"same content: 1,2,3", "same name, size and date: 3,4"}},
        GroupCase{"three strengths at once",
                  {copy(1, kThen, "1"), copy(2, kThen, "1"), copy(3, kThen), copy(4, kLater),
                   copy(5, kLater)},
                  {"same content: 1,2", "same name, size and date: 1,3",
                   "same name, size and date: 4,5", "same name and size: 1,4"}}),
    [](const ::testing::TestParamInfo<GroupCase>& info) {
        return "case" + std::to_string(info.index);
    });

// Without the names only equal checksums make groups: many of them, a row
// repeated, an empty file, copies without checksums left alone.
TEST(GroupCopiesByContent, OnlyEqualChecksums) {
    QList<CopyRow> rows;
    for (qint32 id = 1; id <= 3000; ++id)
        rows.append(CopyRow{id, id % 7, "/", QStringLiteral("f%1").arg(id), 10 + id % 3, kThen,
                            QStringLiteral("%1").arg(id % 1000, 32, 10, QLatin1Char('0'))});
    const CopyRow first = rows.first();
    rows.append(first);                                                // counts once
    rows.append(CopyRow{4000, 1, "/", "f1", 11, kThen, {}});           // a name's copy, no checksum
    rows.append(CopyRow{4001, 1, "/", "e", 0, kThen, first.Checksum}); // empty
    const QList<DuplicateGroup> groups = groupCopies(rows, false);
    ASSERT_EQ(groups.size(), 1000);
    QSet<QString> sums;
    for (const DuplicateGroup& g : groups) {
        EXPECT_EQ(g.Confidence, Confidence::SameContent);
        ASSERT_EQ(g.Copies.size(), 3);
        for (const CopyRow& r : g.Copies)
            EXPECT_EQ(r.Checksum, g.Copies.first().Checksum);
        sums.insert(g.Copies.first().Checksum);
    }
    EXPECT_EQ(sums.size(), 1000);
    // With the names the same content groups come first, the copy without
    // a checksum joins a group of name, size and date.
    const QList<DuplicateGroup> all = groupCopies(rows, true);
    EXPECT_EQ(all.size(), 1001);
}

} // namespace

QUORVANE_ENGINE_TEST_SUITE(DuplicateStoreTest);
