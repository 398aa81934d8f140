// How the control panel reads its number boxes.
#include "settings/SettingsText.h"

#include <gtest/gtest.h>

using QuorvaneGui::leadingNumber16;

namespace {

// An input text and the qint16 that leadingNumber16 should return for it.
struct NumberCase {
    const char* text;
    qint16 expected;
};

class LeadingNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LeadingNumberTest, ReadsTheLeadingNumber) {
    EXPECT_EQ(leadingNumber16(QString::fromUtf8(GetParam().text)), GetParam().expected)
        << GetParam().text;
}

// Leading spaces and '+' are accepted, and '-' or a non-digit start gives 0. The number ends at
// the first other character ("1e9" gives 1). A fraction is rounded with ties to even: 2.5 gives 2
// and 3.5 gives 4. Values past 32767 stay at 32767, and full-width digits give 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, LeadingNumberTest,
    ::testing::Values(NumberCase{"500", 500}, NumberCase{"  20", 20}, NumberCase{"12KB", 12},
                      NumberCase{"250 words", 250}, NumberCase{"", 0}, NumberCase{"abc", 0},
                      NumberCase{"KB 12", 0}, NumberCase{"0", 0}, NumberCase{"+7", 7},
                      NumberCase{"-5", 0}, NumberCase{"2.5", 2}, NumberCase{"3.5", 4},
                      NumberCase{"7.6", 8}, NumberCase{".4", 0}, NumberCase{"32767", 32767},
                      NumberCase{"32768", 32767}, NumberCase{"99999999999999999999", 32767},
                      NumberCase{"1e9", 1}, NumberCase{"１２", 0}),
    [](const ::testing::TestParamInfo<NumberCase>& info) {
        // Cases are named by index because the texts hold characters a test name cannot contain.
        return "Case" + std::to_string(info.index);
    });

} // namespace
