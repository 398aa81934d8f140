// The search request built from the find window's form, option by option.
#include "find/FindCriteria.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cstdlib>

using namespace QuorvaneGui;
using namespace QuorvaneSDK;

namespace {

// A fixed "now" handed to every request built here, so the period options measure back from a
// known instant instead of the clock and their bounds can be compared exactly.
const Date kNow = Date::fromParts(2026, 12, 13, 10, 30, 0);

// Each test goes through this wrapper, so the only varying input to buildFindRequest is the form
// itself.
FindRequest build(const FindForm& form) {
    return buildFindRequest(form, kNow);
}

// An untouched form filters on neither date nor size, caps the list at 200 rows, searches neither
// MP3 data nor compressed entries, and names no medium by label or id.
TEST(FindCriteria, DefaultFormIgnoresDateAndSizeAndAsksForTwoHundredRows) {
    const FindRequest r = build(FindForm());
    EXPECT_TRUE(r.criteria.Date.IgnoreThis);
    EXPECT_TRUE(r.criteria.Size.IgnoreThis);
    EXPECT_EQ(r.criteria.MaxRows, 200);
    EXPECT_FALSE(r.searchInMP3);
    EXPECT_FALSE(r.searchInCompressed);
    EXPECT_TRUE(r.criteria.Media.Label.isEmpty());
    EXPECT_EQ(r.criteria.Media.id, 0);
}

// The look-in text becomes the medium's label, not a folder, so FolderName stays empty; every
// typed text is stored trimmed at both ends, and the compressed box maps straight onto
// searchInCompressed.
TEST(FindCriteria, TextsAreTrimmedAndFolderStaysEmpty) {
    FindForm f;
    f.fileName = "  report 2024 ";
    f.contains = " budget ";
    f.lookIn = "  Backup ";
    f.compressed = true;
    const FindRequest r = build(f);
    EXPECT_EQ(r.criteria.FileName, "report 2024");
    EXPECT_EQ(r.criteria.WordsContained, "budget");
    EXPECT_EQ(r.criteria.Media.Label, "Backup");
    EXPECT_TRUE(r.criteria.FolderName.isEmpty());
    EXPECT_TRUE(r.searchInCompressed);
}

// Three texts for the MP3 boxes and whether the request should then ask for MP3 data.
struct Mp3Case {
    const char* title;
    const char* artist;
    const char* album;
    bool asksForMp3;
};

class FindMp3Criteria : public ::testing::TestWithParam<Mp3Case> {};

// searchInMP3 is set when at least one field is non-empty once trimmed, and each field reaches the
// criteria trimmed.
TEST_P(FindMp3Criteria, AnyMp3FieldAsksForMp3Data) {
    FindForm f;
    f.mp3Title = GetParam().title;
    f.mp3Artist = GetParam().artist;
    f.mp3Album = GetParam().album;
    const FindRequest r = build(f);
    EXPECT_EQ(r.searchInMP3, GetParam().asksForMp3);
    EXPECT_EQ(r.criteria.MP3.Title, QString(GetParam().title).trimmed());
    EXPECT_EQ(r.criteria.MP3.Artist, QString(GetParam().artist).trimmed());
    EXPECT_EQ(r.criteria.MP3.Album, QString(GetParam().album).trimmed());
}

// The second case shows that whitespace alone counts as empty: "   " and " " trim to nothing, so
// no MP3 search is asked for.
INSTANTIATE_TEST_SUITE_P(Fields, FindMp3Criteria,
                         ::testing::Values(Mp3Case{"", "", "", false},
                                           Mp3Case{"   ", " ", "", false},
                                           Mp3Case{" Yesterday ", "", "", true},
                                           Mp3Case{"", "Beatles", "", true},
                                           Mp3Case{"", "", "Help!", true}));

struct PeriodCase {
    DateOption option;
    int days;
};

class FindPeriodCriteria : public ::testing::TestWithParam<PeriodCase> {};

// Any period option turns the date filter on, ends it at kNow and always filters on modification
// dates, whatever the date-type box holds.
TEST_P(FindPeriodCriteria, PeriodEndsNowOnModificationDates) {
    FindForm f;
    f.dateOption = GetParam().option;
    f.dateType = "Created Date"; // only "Specify Dates" reads the list
    const FindRequest r = build(f);
    EXPECT_FALSE(r.criteria.Date.IgnoreThis);
    EXPECT_EQ(r.criteria.Date.DateType, DateType::ModifiedDate);
    EXPECT_EQ(r.criteria.Date.ModifiedTo, kNow);
    // For LastWeek the lower bound must be kNow minus 7 days; the check accepts a gap of at most
    // one millisecond between that and ModifiedFrom.
    const QDateTime expected = kNow.toDateTime().addDays(-GetParam().days);
    EXPECT_LE(std::abs(r.criteria.Date.ModifiedFrom.toDateTime().msecsTo(expected)), 1);
}

// Fixed day counts, not calendar spans: a past month is always 30 days back and a year 365, leap
// years or not.
INSTANTIATE_TEST_SUITE_P(Options, FindPeriodCriteria,
                         ::testing::Values(PeriodCase{DateOption::LastWeek, 7},
                                           PeriodCase{DateOption::PastMonth, 30},
                                           PeriodCase{DateOption::LastYear, 365}));

// The locale the window reads dates in, for one test.
class DefaultLocale {
public:
    // Sets the process-wide default locale that the window's date reading uses for the rest of the
    // test's scope.
    explicit DefaultLocale(const char* name) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
    }
    // Restores the default saved at construction, so a later test does not read dates in this
    // test's locale.
    ~DefaultLocale() { QLocale::setDefault(m_saved); }

private:
    // Default-constructed, so it copies the default locale current when the guard is built;
    // members are initialised before the constructor body runs, which is why it holds the old
    // value and not the one set there.
    QLocale m_saved;
};

// An unreadable From leaves ModifiedFrom null while a valid To still bounds the range, so the date
// filter stays on; the "Accessed Date" text selects AccessedDate, and a To that carries a time is
// kept to the minute.
TEST(FindCriteria, SpecifiedDatesWithOnlyToValidKeepAZeroLowerBound) {
    FindForm f;
    f.dateOption = DateOption::SpecifyDates;
    f.dateType = "Accessed Date";
    f.from = "not a date";
    f.to = "2024-03-05 08:15";
    const FindRequest r = build(f);
    EXPECT_FALSE(r.criteria.Date.IgnoreThis);
    EXPECT_TRUE(r.criteria.Date.ModifiedFrom.isNull());
    EXPECT_EQ(r.criteria.Date.ModifiedTo, Date::fromParts(2024, 3, 5, 8, 15));
    EXPECT_EQ(r.criteria.Date.DateType, DateType::AccessedDate);
}

// A "To" date without a time takes in the whole day, as the command line's
// --modified does; "From" starts at its midnight.
TEST(FindCriteria, SpecifiedDatesReadBothBoundsAndTheKind) {
    // Lives to the end of the test, where its destructor puts the previous default locale back.
    const DefaultLocale british("en_GB");
    FindForm f;
    f.dateOption = DateOption::SpecifyDates;
    f.dateType = "Created Date";
    // en_GB writes the day first, so "1/2/2020" is read as 1 February.
    f.from = "1/2/2020";
    f.to = "2020-02-03";
    const FindRequest r = build(f);
    EXPECT_EQ(r.criteria.Date.ModifiedFrom, Date::fromParts(2020, 2, 1));
    EXPECT_EQ(r.criteria.Date.ModifiedTo, Date::fromParts(2020, 2, 3, 23, 59, 59));
    EXPECT_EQ(r.criteria.Date.DateType, DateType::CreatedDate);
}

// A locale name, the text typed in it, and what must be read back.
struct TypedDateCase {
    const char* locale;
    const char* text;
    QDate date; // invalid: reads as no date
    QTime time; // invalid: none typed
};

class FindTypedDates : public ::testing::TestWithParam<TypedDateCase> {};

// Reads each text in its own locale with a fixed third argument, so the expected dates do not
// depend on the day the test runs.
TEST_P(FindTypedDates, ReadAsTheLocaleWritesThem) {
    const TypedDateCase& c = GetParam();
    const std::optional<TypedDate> typed = readTypedDate(
        QString::fromUtf8(c.text), QLocale(QString::fromLatin1(c.locale)), QDate(2026, 5, 20));
    if (!c.date.isValid()) {
        // GoogleTest evaluates the streamed message only when the check fails, that is only when a
        // value is present, so typed is dereferenced only then.
        EXPECT_FALSE(typed.has_value()) << typed->date.toString(Qt::ISODate).toStdString();
        return;
    }
    // ASSERT stops the test here, so a missing value is never dereferenced below.
    ASSERT_TRUE(typed.has_value());
    EXPECT_EQ(typed->date, c.date);
    // An invalid expected time requires that no time was read either, not merely that the date
    // matches.
    EXPECT_EQ(typed->time, c.time);
}

// Traced from the cases: "12:05 am" gives 00:05 and "2:30 PM" gives 14:30; two-digit years 20 and
// 45 fall in the 2000s while 46 and 99 fall in the 1900s; "13/1/2020" is refused in en_US because
// 13 is no month; a three-digit year, hour 25 or "13:00 PM" makes the whole text unreadable, not
// just its time.
INSTANTIATE_TEST_SUITE_P(
    Locales, FindTypedDates,
    ::testing::Values(
        // The month first where the locale writes it first, two-digit years
        // in this century.
        TypedDateCase{"en_US", "1/3/2020", QDate(2020, 1, 3), QTime()},
        TypedDateCase{"en_US", "12/31/20", QDate(2020, 12, 31), QTime()},
        TypedDateCase{"en_US", "1/1/20", QDate(2020, 1, 1), QTime()},
        TypedDateCase{"en_US", "1/3/2020 2:30 PM", QDate(2020, 1, 3), QTime(14, 30)},
        TypedDateCase{"en_US", "1/3/2020 12:05 am", QDate(2020, 1, 3), QTime(0, 5)},
        TypedDateCase{"en_US", "13/1/2020", QDate(), QTime()},
        TypedDateCase{"en_GB", "1/3/2020", QDate(2020, 3, 1), QTime()},
        TypedDateCase{"en_GB", "31/12/99", QDate(1999, 12, 31), QTime()},
        TypedDateCase{"de_DE", "03.01.20", QDate(2020, 1, 3), QTime()},
        TypedDateCase{"de_DE", "3.1.2020 14:30", QDate(2020, 1, 3), QTime(14, 30)},
        TypedDateCase{"it_IT", "03/01/45", QDate(2045, 1, 3), QTime()},
        TypedDateCase{"it_IT", "03/01/46", QDate(1946, 1, 3), QTime()},
        TypedDateCase{"ja_JP", "2020/01/03", QDate(2020, 1, 3), QTime()},
        TypedDateCase{"hu_HU", "2020. 01. 03.", QDate(2020, 1, 3), QTime()},
        TypedDateCase{"ko_KR", "20. 1. 3.", QDate(2020, 1, 3), QTime()},
        TypedDateCase{"fa_IR", "۲۰۲۰/۱/۳", QDate(2020, 1, 3), QTime()},
        // ISO dates in every locale, year first.
        TypedDateCase{"en_US", "2020-03-01", QDate(2020, 3, 1), QTime()},
        TypedDateCase{"de_DE", "2020-03-01 08:15:30", QDate(2020, 3, 1), QTime(8, 15, 30)},
        TypedDateCase{"C", "2020-03-01T08:15", QDate(2020, 3, 1), QTime(8, 15)},
        // Month names as the locale writes them.
        TypedDateCase{"C", "3 Jan 2020", QDate(2020, 1, 3), QTime()},
        TypedDateCase{"en_US", "Friday, January 3, 2020", QDate(2020, 1, 3), QTime()},
        // Nonsense.
        TypedDateCase{"en_US", "", QDate(), QTime()},
        TypedDateCase{"en_US", "yesterday", QDate(), QTime()},
        TypedDateCase{"en_US", "2024-13-40", QDate(), QTime()},
        TypedDateCase{"en_US", "1/3/202", QDate(), QTime()},
        TypedDateCase{"en_US", "1/3/2020 25:00", QDate(), QTime()},
        TypedDateCase{"en_US", "1/3/2020 13:00 PM", QDate(), QTime()}));

// The flag marks a To box: a date typed without a time then gets "(the whole day)", while a typed
// time is shown instead of that note; empty text gives an empty line and unreadable text gives
// "not a date".
TEST(FindCriteria, TheLineBesideADateBoxSaysWhatWasUnderstood) {
    const QLocale us("en_US");
    EXPECT_EQ(understoodDate("", false, us), "");
    EXPECT_EQ(understoodDate("soon", false, us), "not a date");
    EXPECT_EQ(understoodDate("1/3/2020", false, us), "Friday, January 3, 2020");
    EXPECT_EQ(understoodDate("1/3/2020", true, us), "Friday, January 3, 2020 (the whole day)");
    EXPECT_EQ(understoodDate("1/3/2020 14:30", true, us), "Friday, January 3, 2020 2:30 PM");
}

// "at most" sets AtMost and clears AtLeast, and the typed number reaches Size unchanged.
TEST(FindCriteria, AtMostOneHundredKilobytes) {
    FindForm f;
    f.sizeOption = SizeOption::SpecifySize;
    f.sizeBound = "at most";
    f.size = "100";
    const FindRequest r = build(f);
    EXPECT_FALSE(r.criteria.Size.IgnoreThis);
    EXPECT_TRUE(r.criteria.Size.AtMost);
    EXPECT_FALSE(r.criteria.Size.AtLeast);
    EXPECT_EQ(r.criteria.Size.Size, 100);
}

// With the bound left at its default the request asks for at least the size; only the leading
// number of "2.5 KB" is read, and the unit text after it is ignored.
TEST(FindCriteria, AtLeastReadsTheLeadingNumber) {
    FindForm f;
    f.sizeOption = SizeOption::SpecifySize;
    f.size = "2.5 KB";
    const FindRequest r = build(f);
    EXPECT_TRUE(r.criteria.Size.AtLeast);
    EXPECT_FALSE(r.criteria.Size.AtMost);
    EXPECT_EQ(r.criteria.Size.Size, 2.5);
}

struct MaxRowsCase {
    const char* text;
    qint32 rows;
};

class FindMaxRows : public ::testing::TestWithParam<MaxRowsCase> {};

// The text is read as a number and rounded to whole rows; what cannot be read becomes 0.
TEST_P(FindMaxRows, NumericValueRounded) {
    FindForm f;
    f.maxRows = GetParam().text;
    EXPECT_EQ(build(f).criteria.MaxRows, GetParam().rows);
}

// Traced: "many" and "" give 0; " 12.6" skips the space and rounds up to 13; "50 rows" keeps the
// leading 50; "1e99" gives 1, its exponent not taken; "99999999999" exceeds qint32 and gives 0.
INSTANTIATE_TEST_SUITE_P(Texts, FindMaxRows,
                         ::testing::Values(MaxRowsCase{"200", 200}, MaxRowsCase{"many", 0},
                                           MaxRowsCase{"", 0}, MaxRowsCase{" 12.6", 13},
                                           MaxRowsCase{"50 rows", 50}, MaxRowsCase{"1e99", 1},
                                           MaxRowsCase{"99999999999", 0}));

// The form of readTypedDate without locale and day refuses the same nonsense and accepts an ISO
// date.
TEST(FindCriteria, ReadDateRefusesNonsense) {
    EXPECT_FALSE(readTypedDate("").has_value());
    EXPECT_FALSE(readTypedDate("yesterday").has_value());
    EXPECT_FALSE(readTypedDate("2024-13-40").has_value());
    EXPECT_TRUE(readTypedDate("2024-12-31").has_value());
}

} // namespace
