// The arithmetic of the progress controls: percentages, texts, the covered
// part of the bar, the circle's value steps and its gradient.

#include "ProgressMath.h"

#include <gtest/gtest.h>
#include <limits>

using namespace NX_ProgressBar;

namespace {

// A value, a maximum and the percentage barPercent must give for them.
struct PercentCase {
    double value, max;
    int percent;
};

class BarPercent : public ::testing::TestWithParam<PercentCase> {};

TEST_P(BarPercent, IsTheWholePartLimitedToAHundred) {
    EXPECT_EQ(barPercent(GetParam().value, GetParam().max), GetParam().percent);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Worked: 99.99 keeps its whole part 99; a maximum of 0 gives 0; -5 of -10 is 0.5, so 50; NaN
// gives 0; 1e308 / 1e-308 overflows to infinity and is held at 100.
INSTANTIATE_TEST_SUITE_P(Cases, BarPercent,
                         ::testing::Values(PercentCase{42, 200, 21}, PercentCase{50, 100, 50},
                                           PercentCase{99.99, 100, 99}, PercentCase{0, 0, 0},
                                           PercentCase{10, 0, 0}, PercentCase{300, 100, 100},
                                           PercentCase{-5, 100, 0}, PercentCase{-5, -10, 50},
                                           PercentCase{kNaN, 100, 0},
                                           PercentCase{1e308, 1e-308, 100}));

// The caption and the percentage in brackets when both are present, either one alone, or nothing.
TEST(BarText, PercentCaptionOrBoth) {
    EXPECT_EQ(barText("", true, 42), "42%");
    EXPECT_EQ(barText("Copying", true, 21), "Copying (21%)");
    EXPECT_EQ(barText("Copying", false, 21), "Copying");
    EXPECT_EQ(barText("", false, 21), "");
}

struct FillCase {
    PB_Orientation orientation;
    int percent;
    QRect fill;
};

class BarFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(BarFill, CoversThePartOfTheFaceOfItsDirection) {
    const FillCase& c = GetParam();
    // The fill is worked out for a face of 200 x 40.
    EXPECT_EQ(barFill(c.orientation, 200, 40, c.percent), c.fill);
}

// Worked: 25% of 40 rows is 10, from row 0 top-down or from row 30 bottom-up; 21% of 200 columns
// is 42, from column 0 or from 158; orientation 9 gives an empty rectangle at the origin.
INSTANTIATE_TEST_SUITE_P(
    Cases, BarFill,
    ::testing::Values(FillCase{Vertical_UpDown, 25, QRect(0, 0, 200, 10)},
                      FillCase{Vertical_DownUp, 25, QRect(0, 30, 200, 10)},
                      FillCase{Horizontal_LeftRight, 21, QRect(0, 0, 42, 40)},
                      FillCase{Horizontal_RightLeft, 21, QRect(158, 0, 42, 40)},
                      FillCase{Horizontal_LeftRight, 0, QRect(0, 0, 0, 40)},
                      FillCase{Horizontal_LeftRight, 100, QRect(0, 0, 200, 40)},
                      // 40 x 0.06 = 2.4
                      FillCase{Vertical_UpDown, 6, QRect(0, 0, 200, 2)},
                      FillCase{PB_Orientation(9), 50, QRect(0, 0, 0, 0)}));

struct StepCase {
    double given;
    int lastDrawn;
    // The whole value to draw, or nullopt when the given value draws nothing.
    std::optional<int> drawn;
};

class CircleTarget : public ::testing::TestWithParam<StepCase> {};

TEST_P(CircleTarget, FollowsTheValueRules) {
    EXPECT_EQ(circleTarget(GetParam().given, GetParam().lastDrawn), GetParam().drawn);
}

// Worked: 49.6 gives 50 but 42.5 gives 42; -1 adds one to the last drawn, up to 100; -2 takes one
// away, down to 0; -3 and below give 0; above 100 or NaN draw nothing, yet 100.4 draws 100.
INSTANTIATE_TEST_SUITE_P(Cases, CircleTarget,
                         ::testing::Values(StepCase{50, 10, 50}, StepCase{49.6, 0, 50},
                                           StepCase{42.5, 0, 42}, StepCase{-1, 10, 11},
                                           StepCase{-1, 100, 100}, StepCase{-2, 10, 9},
                                           StepCase{-2, 0, 0}, StepCase{-3, 40, 0},
                                           StepCase{-1e9, 40, 0}, StepCase{100, 0, 100},
                                           StepCase{100.4, 0, 100}, StepCase{101, 40, std::nullopt},
                                           StepCase{1e12, 40, std::nullopt},
                                           StepCase{kNaN, 40, std::nullopt}));

// Percent x 3.6 rounded to the nearest degree: 1 gives 3.6, so 4; 12 gives 43.2, so 43.
TEST(CircleDegrees, AreThePercentTimesThreePointSix) {
    EXPECT_EQ(circleDegrees(50), 180);
    EXPECT_EQ(circleDegrees(100), 360);
    EXPECT_EQ(circleDegrees(1), 4);   // 3.6
    EXPECT_EQ(circleDegrees(12), 43); // 43.2
    EXPECT_EQ(circleDegrees(0), 0);
}

struct MaskCase {
    quint32 colour;
    // Windows order 0x00BBGGRR, as built by windowsRgb.
    ColourMask mask;
};

class GradientMask : public ::testing::TestWithParam<MaskCase> {};

// Marks the strongest channel, or every channel tied for strongest; black yields red and green.
TEST_P(GradientMask, MarksTheStrongestChannel) {
    EXPECT_EQ(gradientMask(GetParam().colour), GetParam().mask);
}

INSTANTIATE_TEST_SUITE_P(Cases, GradientMask,
                         ::testing::Values(MaskCase{windowsRgb(0, 0, 1), {0, 0, 1}},
                                           MaskCase{windowsRgb(200, 30, 30), {1, 0, 0}},
                                           MaskCase{windowsRgb(10, 90, 20), {0, 1, 0}},
                                           MaskCase{windowsRgb(90, 90, 20), {1, 1, 0}},
                                           MaskCase{windowsRgb(90, 20, 90), {1, 0, 1}},
                                           MaskCase{windowsRgb(20, 90, 90), {0, 1, 1}},
                                           MaskCase{windowsRgb(0, 0, 0), {1, 1, 0}}));

// Each marked channel is the degree / 1.4, held at 255: 14 gives 10, 180 gives 128.57, rounded to
// 129, 360 gives 257.1, held at 255, and 140 gives 100 in red and green.
TEST(GradientColour, GrowsWithTheDegreeUpToFullStrength) {
    const ColourMask blue{0, 0, 1};
    EXPECT_EQ(gradientColour(blue, 0), windowsRgb(0, 0, 0));
    EXPECT_EQ(gradientColour(blue, 14), windowsRgb(0, 0, 10));
    EXPECT_EQ(gradientColour(blue, 180), windowsRgb(0, 0, 129)); // 128.57
    EXPECT_EQ(gradientColour(blue, 360), windowsRgb(0, 0, 255)); // 257 limited
    EXPECT_EQ(gradientColour({1, 1, 0}, 140), windowsRgb(100, 100, 0));
}

// Points at radius 50 around (100, 100); y grows downward, so 12 o'clock is (100, 50) and 6
// o'clock (100, 150).
TEST(CircleEnd, StartsWhereEachOrientationSays) {
    const QPointF c(100, 100);
    auto near = [](QPointF a, QPointF b) {
        return std::abs(a.x() - b.x()) < 0.01 && std::abs(a.y() - b.y()) < 0.01;
    };
    EXPECT_TRUE(near(circleEnd(ClockWise, c, 50, 0), {100, 50}));                      // 12 o'clock
    EXPECT_TRUE(near(circleEnd(ClockWise, c, 50, 90), {150, 100}));                    // then 3
    EXPECT_TRUE(near(circleEnd(Counter_ClockWise, c, 50, 90), {50, 100}));             // then 9
    EXPECT_TRUE(near(circleEnd(Upside_Down_ClockWise, c, 50, 0), {100, 150}));         // 6 o'clock
    EXPECT_TRUE(near(circleEnd(Degrees45_ClockWise, c, 50, 0), {150, 100}));           // 3 o'clock
    EXPECT_TRUE(near(circleEnd(Degrees45_ClockWise, c, 50, 90), {100, 150}));          // then 6
    EXPECT_TRUE(near(circleEnd(Degress135_ClockWise, c, 50, 0), {50, 100}));           // 9 o'clock
    EXPECT_TRUE(near(circleEnd(Degress135_Counter_CloseWise, c, 50, 90), {100, 150})); // then 6
}

// The display names keep the spaces and hyphens, and the spellings Degress and CloseWise as they
// stand.
TEST(CircleOrientationName, KeepsSpacesAndHyphens) {
    EXPECT_EQ(circleOrientationName(Counter_ClockWise), "Counter-ClockWise");
    EXPECT_EQ(circleOrientationName(Degress135_Counter_CloseWise), "135 Degress Counter-CloseWise");
}

} // namespace
