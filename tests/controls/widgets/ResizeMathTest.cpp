// The arithmetic of the proportional resize: design sizes, ratios, the
// low-resolution message and the rounding of scaled measures.

#include "ResizeMath.h"

#include <gtest/gtest.h>

using namespace NX_Resize;

namespace {

struct DesignCase {
    int width, height;
    DesignSize used;
};

class EffectiveDesign : public ::testing::TestWithParam<DesignCase> {};

// A width below 640 becomes 800; the height then becomes 600 only when it is below 480.
TEST_P(EffectiveDesign, NarrowDesignsBecomeEightHundredWide) {
    EXPECT_EQ(effectiveDesignSize(GetParam().width, GetParam().height), GetParam().used);
}

// 640 x 300 is kept since the width is not narrow; 600 x 480 keeps 480 and 600 x 479 takes 600; a
// width of 0 or -5 counts as narrow.
INSTANTIATE_TEST_SUITE_P(
    Cases, EffectiveDesign,
    ::testing::Values(DesignCase{1024, 768, {1024, 768}}, DesignCase{640, 300, {640, 300}},
                      DesignCase{600, 500, {800, 500}}, DesignCase{600, 480, {800, 480}},
                      DesignCase{600, 479, {800, 600}}, DesignCase{0, 0, {800, 600}},
                      DesignCase{-5, 768, {800, 768}}));

TEST(Ratios, AreScreenOverDesign) {
    // 1280 / 1024 = 1.25 across and 1024 / 768 = 1.3333 down.
    const Ratios r = computeRatios({1024, 768}, QSize(1280, 1024));
    EXPECT_EQ(r.horizontal, 1.25f);
    EXPECT_NEAR(r.vertical, 1.3333, 0.0001);
    EXPECT_TRUE(resizeRequired(r));
    // A control at Top 300 moves to 400, one of Width 1000 becomes 1250.
    EXPECT_EQ(scaled(300, r.vertical), 400.0);
    EXPECT_EQ(scaled(1000, r.horizontal), 1250.0);
}

TEST(Ratios, AHorizontalRatioOfOneMeansNoResize) {
    // Only the horizontal ratio decides: 1.0 there means no resize though the vertical ratio is
    // 600 / 768.
    const Ratios r = computeRatios({1024, 768}, QSize(1024, 600));
    EXPECT_EQ(r.horizontal, 1.0f);
    EXPECT_NE(r.vertical, 1.0);
    EXPECT_FALSE(resizeRequired(r));
}

TEST(LowResolution, IsReportedWhenTheScreenIsSmallerEitherWay) {
    // The message is given when the screen is smaller than the design in either dimension, and not
    // when it is equal.
    EXPECT_EQ(lowResolutionMessage({1024, 768}, QSize(800, 600)),
              QString("This software works better at this resolution: 1024x768"));
    EXPECT_TRUE(lowResolutionMessage({1024, 768}, QSize(1280, 700)).has_value());
    EXPECT_TRUE(lowResolutionMessage({1024, 768}, QSize(1000, 1024)).has_value());
    EXPECT_FALSE(lowResolutionMessage({1024, 768}, QSize(1024, 768)).has_value());
    EXPECT_EQ(kLowResolutionTitle, "Resize screen suggested");
}

// Halves go to the even digit: 1.125 gives 1.12 and 1.375 gives 1.38; 700 x 1.3333 = 933.33 gives
// 933.
TEST(Rounding, IsToTwoDecimalsTiesToEven) {
    EXPECT_DOUBLE_EQ(roundTo2(933.3333), 933.33);
    EXPECT_DOUBLE_EQ(roundTo2(1.125), 1.12);
    EXPECT_DOUBLE_EQ(roundTo2(1.375), 1.38);
    EXPECT_EQ(scaledPixels(700, 1024.0 / 768), 933);
    EXPECT_EQ(scaledPixels(5, 1.5), 8); // 7.5 to the even 8
    EXPECT_EQ(scaledPixels(3, 1.5), 4); // 4.5 to the even 4
}

// Up to 15 significant digits and no trailing zeros or point.
TEST(NumberText, PrintsRatiosAsNumbers) {
    EXPECT_EQ(numberText(1.25f), "1.25");
    EXPECT_EQ(numberText(1024.0 / 768), "1.33333333333333");
    EXPECT_EQ(numberText(1250.0), "1250");
}

} // namespace
