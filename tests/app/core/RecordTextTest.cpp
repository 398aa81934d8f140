// The texts both front ends show for records: the properties view's data
// and the CSV export.

#include "AppCoreFixture.h"

#include "CatalogueSession.h"
#include "FileDetails.h"
#include "FileExport.h"

#include "catalogue/Main.h"
#include "foundation/OleDate.h"

using namespace QuorvaneApp;
using namespace QuorvaneSDK;
using QuorvaneTest::AppCoreTest;

namespace {

// `value` goes into csvField and `field` is the exact text expected back.
struct CsvCase {
    const char* value;
    const char* field;
};

class CsvFieldTest : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvFieldTest, QuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(csvField(QString::fromUtf8(GetParam().value)), QString::fromUtf8(GetParam().field));
}

// An empty value stays unquoted. A comma, a double quote, LF or CR each make the field quoted, and
// inner quotes are doubled: say "hi" becomes "say ""hi""".
INSTANTIATE_TEST_SUITE_P(Values, CsvFieldTest,
                         ::testing::Values(CsvCase{"plain", "plain"}, CsvCase{"", ""},
                                           CsvCase{"a,b", "\"a,b\""},
                                           CsvCase{"say \"hi\"", "\"say \"\"hi\"\"\""},
                                           CsvCase{"two\nlines", "\"two\nlines\""},
                                           CsvCase{"cr\rhere", "\"cr\rhere\""}));

TEST(FilesCsvTest, OneHeaderLineAndOneLinePerFileWithPlainNumbersAndIsoDates) {
    FileQuorvane f;
    f.id = 7;
    f.Media.Label = QStringLiteral("Disc, one");
    f.FolderName = QStringLiteral("/a/");
    f.Name = QStringLiteral("x.txt");
    f.Extension = QStringLiteral(".txt");
    f.Size = 1234567;
    f.DateModified = Date::fromParts(2020, 1, 2, 3, 4, 5);
    // Every line, the last included, ends with CRLF, so splitting one file's text gives the
    // header, the row and an empty piece.
    const QStringList lines = filesCsv({f}).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("id,Media,FolderName,Name")));
    // The label is quoted for its comma, the size is bare digits, unset fields stay empty between
    // commas, and the date is ISO with a T.
    EXPECT_EQ(lines.at(1), QStringLiteral("7,\"Disc, one\",/a/,x.txt,.txt,1234567,,"
                                          "2020-01-02T03:04:05,,,"));
    EXPECT_TRUE(lines.at(2).isEmpty());
}

TEST(PropertiesTextTest, LongTextsAreCutAfterFortyFiveCharacters) {
    const QString exact(45, QLatin1Char('d'));
    EXPECT_EQ(cutTo45(exact), exact);
    // Exactly 45 characters pass whole. At 46 the first 45 are kept and "..." is added.
    EXPECT_EQ(cutTo45(exact + QLatin1Char('e')), exact + QStringLiteral("..."));
}

TEST(PropertiesTextTest, DatesShowTheDayAndTimeWithFullStops) {
    const QString text = propertiesDateText(Date::fromParts(2026, 12, 13, 5, 7, 9));
    EXPECT_TRUE(text.contains(QStringLiteral("2026"))) << text.toStdString();
    // Hour and minute appear unpadded and seconds with two digits, so 05:07:09 reads 5.7.09. A
    // null Date gives empty text.
    EXPECT_TRUE(text.endsWith(QStringLiteral(", 5.7.09"))) << text.toStdString();
    EXPECT_TRUE(propertiesDateText(Date()).isEmpty());
    EXPECT_TRUE(attributeLegend().startsWith(QStringLiteral("Legenda:\nA = Archive\n")));
}

class FileDetailsTest : public AppCoreTest {};

TEST_P(FileDetailsTest, APlainFileHasItsGeneralDataAndNoExtras) {
    CatalogueSession session;
    ASSERT_TRUE(session.open(engineSettings()));
    Main& main = session.main();
    Media m;
    m.Label = QStringLiteral("Disc");
    m.SerialNumber = QStringLiteral("S1");
    ASSERT_TRUE(main.set_Media(m));
    // The new medium's id is read back by its serial number, since set_Media returns only success.
    const qint32 mediaId = main.get_Media(QStringLiteral("S1"), QString(), 0, false).id;
    FileQuorvane f;
    f.Media.id = mediaId;
    f.FolderName = QStringLiteral("/docs/");
    f.Name = QStringLiteral("notes.txt");
    f.Extension = QStringLiteral(".txt");
    f.Size = 2048;
    f.Description = QStringLiteral("Plain text document");
    f.Properties = QStringLiteral("A");
    main.set_Files(f);
    // The id of the file just stored. The tests below look it up, and look up an id 1000 past it
    // that does not exist.
    const qint32 id = main.get_LastIDFile();

    const std::optional<FileDetails> d = readFileDetails(main, id);
    ASSERT_TRUE(d.has_value());
    EXPECT_FALSE(d->contained);
    EXPECT_EQ(d->name, QStringLiteral("notes.txt"));
    EXPECT_EQ(d->typeOfFile, QStringLiteral("Plain text document"));
    EXPECT_EQ(d->media, QStringLiteral("Disc"));
    EXPECT_EQ(d->containedCount, 0);
    EXPECT_FALSE(d->hasMp3);
    EXPECT_TRUE(d->image.isNull());
    const QList<CaptionValue> rows = generalRows(main, *d, propertiesDateText);
    // A plain file has nine general rows. The fourth is the size, in the catalogue's own
    // FormatSize text.
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(rows.at(3).first, QStringLiteral("Size:"));
    EXPECT_EQ(rows.at(3).second, main.FormatSize(2048).Formatted);
    EXPECT_FALSE(readFileDetails(main, id + 1000).has_value());
    EXPECT_FALSE(readContainedDetails(main, 999).has_value());
}

QUORVANE_ENGINE_TEST_SUITE(FileDetailsTest);

} // namespace
