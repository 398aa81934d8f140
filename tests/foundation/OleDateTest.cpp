#include "foundation/OleDate.h"
#include "engine/Recordset.h"

#include <cmath>
#include <ctime>
#include <iomanip>
#include <random>
#include <vector>

#include <gtest/gtest.h>

using namespace QuorvaneSDK;

TEST(OleDate, NullDateIsTheEpoch) {
    EXPECT_TRUE(Date().isNull());
    EXPECT_EQ(Date().toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_TRUE(Date::fromDateTime(QDateTime()).isNull());
}

TEST(OleDate, KnownValues) {
    struct Case {
        QDateTime when;
        double days;
    } cases[] = {
        {QDateTime(QDate(1899, 12, 31), QTime(0, 0)), 1.0},
        {QDateTime(QDate(1900, 1, 1), QTime(12, 0)), 2.5},
        {QDateTime(QDate(2010, 1, 17), QTime(0, 0)), 40195.0},
        {QDateTime(QDate(2010, 1, 17), QTime(18, 0)), 40195.75},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
        {QDateTime(QDate(1800, 1, 1), QTime(0, 0)), -36522.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when.toString(Qt::ISODate).toStdString());
        EXPECT_DOUBLE_EQ(Date::fromDateTime(c.when).toDouble(), c.days);
        EXPECT_EQ(Date(c.days).toDateTime(), c.when);
    }
}

TEST(OleDate, RoundTripKeepsSeconds) {
    const QDateTime t(QDate(2023, 7, 4), QTime(23, 59, 59));
    EXPECT_EQ(Date::fromDateTime(t).toDateTime(), t);
    EXPECT_EQ(Date::fromParts(2023, 7, 4, 23, 59, 59).toDateTime(), t);
    EXPECT_EQ(Date::fromDate(QDate(2023, 7, 4)).toDateTime(),
              QDateTime(QDate(2023, 7, 4), QTime(0, 0)));
    // a fraction a hair below a whole day rounds to the next midnight
    EXPECT_EQ(Date(40195.9999999999).toDateTime(), QDateTime(QDate(2010, 1, 18), QTime(0, 0)));
    EXPECT_LT(Date(1.0), Date(2.0));
}

// The fast text form must be exactly what the QDateTime route writes, on
// leap days, century years, before the epoch, at rounding edges and for
// random values across the whole range.
TEST(OleDate, WrittenTextMatchesTheDateTimeText) {
    std::vector<double> values{0.0,
                               1.0,
                               2.5,
                               -1.25,
                               -36522.0,
                               40195.75,
                               40195.9999999999,
                               36585.0,
                               58.0,
                               60.0,
                               61.0,
                               -693593.0,
                               2958465.0,
                               2958465.99999,
                               73050.5,
                               -0.5,
                               45678.123456789};
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> any(-693593.0, 2958465.0);
    for (int i = 0; i < 20000; ++i)
        values.push_back(any(rng));
    for (double v : values) {
        char text[19];
        ASSERT_TRUE(Date(v).writeText(text)) << v;
        // The parts as QDate and QTime give them (in UTC, so that a
        // daylight-saving gap of the local zone moves nothing).
        const QDateTime parts(Date(v).date(), Date(v).time(), Qt::UTC);
        EXPECT_EQ(QString::fromLatin1(text, 19),
                  parts.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            << std::setprecision(17) << v;
    }
    char text[19];
    EXPECT_FALSE(Date(-700000.0).writeText(text)); // before year 1
    EXPECT_FALSE(Date(3000000.0).writeText(text)); // after 9999
    EXPECT_FALSE(Date(std::nan("")).writeText(text));
}

// Exact parts give what the QDateTime route gives wherever the local zone
// has no gap (UTC here, so everywhere), across the range and at edges.
TEST(OleDate, ExactPartsMatchTheDateTimeRoute) {
    const QByteArray previousZone = qgetenv("TZ");
    qputenv("TZ", "UTC");
    tzset();
    std::mt19937_64 rng(11);
    struct Parts {
        int y, mo, d, h, mi, s;
    };
    std::vector<Parts> cases{{1899, 12, 30, 0, 0, 0},   {1899, 12, 29, 6, 0, 0},
                             {1900, 2, 28, 23, 59, 59}, {2000, 2, 29, 12, 0, 0},
                             {1, 1, 1, 0, 0, 1},        {9999, 12, 31, 23, 59, 59},
                             {1700, 1, 1, 0, 0, 0},     {2024, 3, 31, 2, 30, 0}};
    for (int i = 0; i < 20000; ++i) {
        const int y = 1 + int(rng() % 9999), mo = 1 + int(rng() % 12);
        cases.push_back({y, mo, 1 + int(rng() % QDate(y, mo, 1).daysInMonth()), int(rng() % 24),
                         int(rng() % 60), int(rng() % 60)});
    }
    for (const Parts& p : cases)
        EXPECT_DOUBLE_EQ(Date::fromExactParts(p.y, p.mo, p.d, p.h, p.mi, p.s).toDouble(),
                         Date::fromParts(p.y, p.mo, p.d, p.h, p.mi, p.s).toDouble())
            << p.y << "-" << p.mo << "-" << p.d << " " << p.h << ":" << p.mi << ":" << p.s;
    if (previousZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", previousZone);
    tzset();
}

// Dates as the engines hand them back: the stored text form, with a blank
// or a "T", and the other forms a caller's statement may give.
struct DateTextCase {
    const char* text;
    Date expected;
};

class DateFromText : public ::testing::TestWithParam<DateTextCase> {};

TEST_P(DateFromText, ReadsTheStoredFormsAndNoImpossibleDay) {
    const DateTextCase& c = GetParam();
    EXPECT_EQ(variantToDate(QVariant(QString::fromLatin1(c.text))).toDouble(),
              c.expected.toDouble())
        << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DateFromText,
    ::testing::Values(DateTextCase{"2010-01-17 13:05:09", Date::fromParts(2010, 1, 17, 13, 5, 9)},
                      DateTextCase{"2010-01-17T13:05:09", Date::fromParts(2010, 1, 17, 13, 5, 9)},
                      DateTextCase{" 1999-12-31 23:59:59 ",
                                   Date::fromParts(1999, 12, 31, 23, 59, 59)},
                      DateTextCase{"1900-01-01 00:00:00", Date::fromParts(1900, 1, 1)},
                      DateTextCase{"2010-01-17", Date::fromParts(2010, 1, 17)},
                      DateTextCase{"2024-02-29 12:00:00", Date::fromParts(2024, 2, 29, 12)},
                      // Not a day of the calendar: nothing; not a time of the clock: the day.
                      DateTextCase{"2010-02-30 10:00:00", Date()},
                      DateTextCase{"2010-01-17 24:00:01", Date::fromParts(2010, 1, 17)},
                      DateTextCase{"2010-01-17 1a:05:09", Date::fromParts(2010, 1, 17)},
                      DateTextCase{"", Date()}));

TEST(DateFromText, StoredTextsReadLikeTheConversionTheyCameFrom) {
    // A wide spread of stored texts: the direct reading agrees with the
    // conversion through the local zone.
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        const QDate day(1900 + int(random() % 200), 1 + int(random() % 12), 1 + int(random() % 28));
        const QTime time(int(random() % 24), int(random() % 60), int(random() % 60));
        const QDateTime when(day, time);
        if (when.time() != time)
            continue; // a time the local zone skips
        const QString text = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        EXPECT_EQ(variantToDate(QVariant(text)).toDouble(), Date::fromDateTime(when).toDouble())
            << text.toStdString();
    }
}
