// The search request built from the find window's form, option by option.
#include "find/FindCriteria.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace QuorvaneGui;
using namespace QuorvaneSDK;

namespace {

const Date kNow = Date::fromParts(2026, 12, 13, 10, 30, 0);

FindRequest build(const FindForm& form) {
    return buildFindRequest(form, kNow);
}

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

struct Mp3Case {
    const char* title;
    const char* artist;
    const char* album;
    bool asksForMp3;
};

class FindMp3Criteria : public ::testing::TestWithParam<Mp3Case> {};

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

TEST_P(FindPeriodCriteria, PeriodEndsNowOnModificationDates) {
    FindForm f;
    f.dateOption = GetParam().option;
    f.dateType = "Created Date"; // only "Specify Dates" reads the list
    const FindRequest r = build(f);
    EXPECT_FALSE(r.criteria.Date.IgnoreThis);
    EXPECT_EQ(r.criteria.Date.DateType, DateType::ModifiedDate);
    EXPECT_EQ(r.criteria.Date.ModifiedTo, kNow);
    const QDateTime expected = kNow.toDateTime().addDays(-GetParam().days);
    EXPECT_LE(std::abs(r.criteria.Date.ModifiedFrom.toDateTime().msecsTo(expected)), 1);
}

INSTANTIATE_TEST_SUITE_P(Options, FindPeriodCriteria,
                         ::testing::Values(PeriodCase{DateOption::LastWeek, 7},
                                           PeriodCase{DateOption::PastMonth, 30},
                                           PeriodCase{DateOption::LastYear, 365}));

TEST(FindCriteria, SpecifiedDatesWithOnlyToValidKeepAZeroLowerBound) {
    FindForm f;
    f.dateOption = DateOption::SpecifyDates;
    f.dateType = "Accessed Date";
    f.from = "not a date";
    f.to = "2024-03-05";
    const FindRequest r = build(f);
    EXPECT_FALSE(r.criteria.Date.IgnoreThis);
    EXPECT_TRUE(r.criteria.Date.ModifiedFrom.isNull());
    EXPECT_EQ(r.criteria.Date.ModifiedTo, Date::fromParts(2024, 3, 5));
    EXPECT_EQ(r.criteria.Date.DateType, DateType::AccessedDate);
}

TEST(FindCriteria, SpecifiedDatesReadBothBoundsAndTheKind) {
    FindForm f;
    f.dateOption = DateOption::SpecifyDates;
    f.dateType = "Created Date";
    f.from = "1/2/2020";
    f.to = "2020-02-03 12:30";
    const FindRequest r = build(f);
    EXPECT_EQ(r.criteria.Date.ModifiedFrom.date(), QDate(2020, 2, 1));
    EXPECT_EQ(r.criteria.Date.ModifiedTo, Date::fromParts(2020, 2, 3, 12, 30));
    EXPECT_EQ(r.criteria.Date.DateType, DateType::CreatedDate);
}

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

TEST_P(FindMaxRows, NumericValueRounded) {
    FindForm f;
    f.maxRows = GetParam().text;
    EXPECT_EQ(build(f).criteria.MaxRows, GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(Texts, FindMaxRows,
                         ::testing::Values(MaxRowsCase{"200", 200}, MaxRowsCase{"many", 0},
                                           MaxRowsCase{"", 0}, MaxRowsCase{" 12.6", 13},
                                           MaxRowsCase{"50 rows", 50}, MaxRowsCase{"1e99", 1},
                                           MaxRowsCase{"99999999999", 0}));

TEST(FindCriteria, ReadDateRefusesNonsense) {
    EXPECT_FALSE(readDate("").has_value());
    EXPECT_FALSE(readDate("yesterday").has_value());
    EXPECT_FALSE(readDate("2024-13-40").has_value());
    EXPECT_TRUE(readDate("2024-12-31").has_value());
}

} // namespace
