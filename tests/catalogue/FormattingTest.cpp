/*
 * Checks how Formatting::FormatSize picks a unit, rounds the value and formats its text under
 * different locales, and how a numbers-only locale can be set and reset. Further tests check that
 * media-type values and names convert both ways and that Costants gives the archive-format names.
 * DefaultLocale pins the process-wide default QLocale for one test and restores the earlier one
 * afterwards, so the separators a test expects do not carry over into the next test.
 */
#include "catalogue/Formatting.h"
#include "catalogue/Costants.h"
#include "foundation/CompressorTypes.h"

#include <gtest/gtest.h>

using namespace QuorvaneSDK;

namespace {

// The program's default locale for the life of the object.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(previous_); }

private:
    // Default-constructed before the constructor body calls setDefault, so it holds the locale
    // that was current before and the destructor puts that back.
    QLocale previous_;
};

// One row: input bytes, expected number in the chosen unit, expected text, and expected unit.
struct SizeCase {
    double bytes;
    double size;
    const char* formatted;
    SizeType unit;
};

class FormatSizeTable : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FormatSizeTable, GivesUnitRoundedValueAndText) {
    const DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    const SizeCase& c = GetParam();
    const FormattedSize f = Formatting::FormatSize(c.bytes);
    EXPECT_DOUBLE_EQ(f.Size, c.size);
    EXPECT_EQ(f.Formatted, QString::fromUtf8(c.formatted));
    EXPECT_EQ(f.UnityEnum, c.unit);
    // The text always ends with the unit string, e.g. "1.5 KB" ends with " KB".
    EXPECT_TRUE(f.Formatted.endsWith(f.Unity));
}

// The divisors are 1024 for KB, 1024000 for MB and 1024000000 for GB, and a unit is chosen only
// when the bytes are strictly above its divisor. Trace: 1024 stays in bytes; 1048576 > 1024000
// gives 1.024, shown as "1 MB"; 6e12 / 1024000000 = 5859.375, shown as "5,859.4 GB". Values round
// to one decimal, half to even (1.25→1.2), and scaled text drops a leading zero, as in ".5 B".
INSTANTIATE_TEST_SUITE_P(
    Units, FormatSizeTable,
    ::testing::Values(SizeCase{0, 0, " B", SizeType::bytes}, // a placeholder shows no zero
                      SizeCase{512, 512, "512 B", SizeType::bytes},
                      SizeCase{1024, 1024, "1,024 B", SizeType::bytes}, // strictly greater moves on
                      SizeCase{1025, 1, "1 KB", SizeType::KBytes},
                      SizeCase{1536, 1.5, "1.5 KB", SizeType::KBytes},
                      SizeCase{1280, 1.2, "1.2 KB", SizeType::KBytes}, // 1.25: half to even
                      SizeCase{1792, 1.8, "1.8 KB", SizeType::KBytes}, // 1.75: half to even
                      SizeCase{1024000, 1000, "1,000 KB", SizeType::KBytes},
                      SizeCase{1048576, 1, "1 MB", SizeType::MBytes}, // 1024 KB > 1000 KB
                      SizeCase{1024000000, 1000, "1,000 MB", SizeType::MBytes},
                      SizeCase{1024000001, 1, "1 GB", SizeType::GBytes},
                      SizeCase{6e12, 5859.4, "5,859.4 GB", SizeType::GBytes},
                      SizeCase{0.5, 0.5, ".5 B", SizeType::bytes},
                      SizeCase{0.25, 0.2, ".2 B", SizeType::bytes},
                      SizeCase{-1, -1, "-1 B", SizeType::bytes}));

TEST(FormatSize, LeaveOriginalKeepsTheValueInBytes) {
    const DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    // Unscaled: the plain number with no grouping and full precision, while the unit stays " B".
    FormattedSize f = Formatting::FormatSize(-1, true);
    EXPECT_EQ(f.Formatted, QStringLiteral("-1"));
    EXPECT_EQ(f.Unity, QStringLiteral(" B"));
    EXPECT_DOUBLE_EQ(f.Size, -1);
    EXPECT_EQ(f.UnityEnum, SizeType::bytes);

    f = Formatting::FormatSize(1234.5678, true);
    EXPECT_DOUBLE_EQ(f.Size, 1234.5678);
    EXPECT_EQ(f.Formatted, QStringLiteral("1234.5678"));

    f = Formatting::FormatSize(6e12, true);
    EXPECT_EQ(f.Formatted, QStringLiteral("6000000000000"));
}

// Expected texts for one locale; the comments give the input each text is for.
struct LocaleCase {
    QLocale::Language language;
    QLocale::Territory territory;
    const char* kilobytes; // 1536 bytes
    const char* grouped;   // 1024 bytes
    const char* gigabytes; // 6e12 bytes
    const char* raw;       // 0.5 bytes left as they are
};

class FormatSizeLocale : public ::testing::TestWithParam<LocaleCase> {};

// The user's locale, as the program's default locale, gives the digit
// grouping and the decimal separator; a locale given explicitly wins.
TEST_P(FormatSizeLocale, FollowsTheDefaultLocaleUnlessOneIsGiven) {
    const LocaleCase& c = GetParam();
    const DefaultLocale user(QLocale(c.language, c.territory));
    EXPECT_EQ(Formatting::FormatSize(1536).Formatted, QString::fromUtf8(c.kilobytes));
    EXPECT_EQ(Formatting::FormatSize(1024).Formatted, QString::fromUtf8(c.grouped));
    EXPECT_EQ(Formatting::FormatSize(6e12).Formatted, QString::fromUtf8(c.gigabytes));
    EXPECT_EQ(Formatting::FormatSize(0.5, true).Formatted, QString::fromUtf8(c.raw));
    EXPECT_DOUBLE_EQ(Formatting::FormatSize(1536).Size, 1.5);
    // Text for other programs: always the C locale.
    EXPECT_EQ(Formatting::FormatSize(6e12, false, QLocale::c()).Formatted, "5,859.4 GB");
    // Unscaled text keeps the leading zero, unlike the ".5 B" that scaled text gives.
    EXPECT_EQ(Formatting::FormatSize(0.5, true, QLocale::c()).Formatted, "0.5");
}

INSTANTIATE_TEST_SUITE_P(Locales, FormatSizeLocale,
                         ::testing::Values(LocaleCase{QLocale::German, QLocale::Germany, "1,5 KB",
                                                      "1.024 B", "5.859,4 GB", "0,5"},
                                           LocaleCase{QLocale::English, QLocale::UnitedStates,
                                                      "1.5 KB", "1,024 B", "5,859.4 GB", "0.5"}));

TEST(FormatSize, ALocaleSetForTheNumbersWinsUntilReset) {
    const DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    Formatting::setNumberLocale(QLocale(QLocale::German, QLocale::Germany));
    const FormattedSize kb = Formatting::FormatSize(1536);
    // Reset only after formatting, so kb was produced with the German override while the default
    // was English.
    Formatting::resetNumberLocale();
    EXPECT_EQ(kb.Formatted, QStringLiteral("1,5 KB"));
    EXPECT_EQ(Formatting::FormatSize(1536).Formatted, QStringLiteral("1.5 KB"));
    // After the reset, numberLocale follows the default again; the DefaultLocale guard restores
    // English when the test ends.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Formatting::numberLocale().decimalPoint(), ",");
}

TEST(MediaTypeNames, RoundTripEveryValue) {
    // Every value from 0 to 8 has a name that converts back to the same value.
    for (qint32 v = 0; v <= 8; ++v) {
        const QString name = Formatting::get_MediaTypeSTR(v);
        EXPECT_EQ(static_cast<qint32>(Formatting::get_MediaTypeENUM(name)), v)
            << name.toStdString();
    }
    EXPECT_EQ(Formatting::get_MediaTypeSTR(MediaType::CDRom), QStringLiteral("CDRom"));
    EXPECT_EQ(Formatting::get_MediaTypeSTR(MediaType::FixedHD), QStringLiteral("FixedHD"));
}

TEST(MediaTypeNames, OutsideValuesAndOtherTextsAreUnknow) {
    EXPECT_EQ(Formatting::get_MediaTypeSTR(9), QStringLiteral("Unknow"));
    EXPECT_EQ(Formatting::get_MediaTypeSTR(-1), QStringLiteral("Unknow"));
    // Name matching is exact: different case or a trailing blank gives Unknow.
    EXPECT_EQ(Formatting::get_MediaTypeENUM(QStringLiteral("cdrom")), MediaType::Unknow);
    EXPECT_EQ(Formatting::get_MediaTypeENUM(QStringLiteral("CDRom ")), MediaType::Unknow);
    EXPECT_EQ(Formatting::get_MediaTypeENUM(QString()), MediaType::Unknow);
}

TEST(Costants, NamesTheArchiveFormats) {
    Costants c;
    EXPECT_EQ(c.lookUp_CompressorType(CompressorType::Zip), QStringLiteral("ZIP"));
    EXPECT_EQ(c.lookUp_CompressorType(CompressorType::RAR), QStringLiteral("RAR"));
    // Plain integers are accepted as well as enum values; 9 is the highest value given a name, and
    // 10 or -1 give "n/a".
    EXPECT_EQ(c.lookUp_CompressorType(2), QStringLiteral("7Z"));
    EXPECT_EQ(c.lookUp_CompressorType(CompressorTypes::TarZst), QStringLiteral("TAR.ZST"));
    EXPECT_EQ(c.lookUp_CompressorType(9), QStringLiteral("ISO"));
    EXPECT_EQ(c.lookUp_CompressorType(10), QStringLiteral("n/a"));
    EXPECT_EQ(c.lookUp_CompressorType(-1), QStringLiteral("n/a"));
}

} // namespace
