// The progress circle as drawn: the pie swept from its starting clock
// position in its direction, the percentage text, the value steps and the
// gradient; its properties and saved properties.

#include "NX_ProgressCircle_.h"
#include "PictureChecks.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace NX_ProgressBar;
using namespace ControlsTest;

namespace {

// The colour of the unfilled disc as read from MeterBox.
const QRgb kDisc = 0xC0C0C0;

// Samples MeterBox at 0.6 of the radius on the given clock angle; any colour other than the disc
// counts as filled, so every gradient shade is accepted.
bool filledAt(const NX_ProgressCircle_& c, double clockDegrees) {
    return rgbAt(c.MeterBox(), onDial(c.centre(), c.radius(), clockDegrees)) != kDisc;
}

class CircleTest : public ::testing::Test {
protected:
    void SetUp() override {
        circle.resize(200, 200);
        // Errors are collected rather than shown, so a test can count them.
        circle.setErrorHandler([this](const QString& e) { errors << e; });
    }
    NX_ProgressCircle_ circle;
    QStringList errors;
};

TEST_F(CircleTest, FiftyDrawsHalfTheDiscFromTwelveClockwise) {
    circle.set_Value(50);
    EXPECT_EQ(circle.Value().toInt(), 50);
    EXPECT_EQ(circle.percentText(), "50%");
    // One line per whole degree from 0 to 180 inclusive, hence 181 for 50%.
    EXPECT_EQ(circle.linesDrawn(), 181); // 0 to 180 degrees
    EXPECT_EQ(circle.centre(), QPoint(100, 100));
    // 80 is 0.8 of half the 200-pixel side.
    EXPECT_EQ(circle.radius(), 80);
    // Clockwise from 12 o'clock, 50% fills the right half, so angles 10 to 170 are filled and 190
    // to 350 are not.
    for (double a : {10.0, 45.0, 90.0, 135.0, 170.0})
        EXPECT_TRUE(filledAt(circle, a)) << a;
    for (double a : {190.0, 225.0, 270.0, 315.0, 350.0})
        EXPECT_FALSE(filledAt(circle, a)) << a;
    // Outside the disc nothing is drawn.
    EXPECT_EQ(rgbAt(circle.MeterBox(), {3, 3}), rgbAt(circle.MeterBox(), {196, 3}));
}

TEST_F(CircleTest, TheTextIsWrittenAcrossTheMiddle) {
    circle.set_Value(0);
    const QImage empty = picture(circle);
    circle.set_Value(100);
    // Drawing 0 after 100 must clear the full pie, leaving the same picture as the first 0.
    circle.set_Value(0); // same face, and the text drawn over it
    EXPECT_EQ(picture(circle), empty);
    const QImage shown = picture(circle);
    // White letters in the middle band, nothing as light in a corner.
    auto white = [](QRgb p) { return qRed(p) > 0xF4 && qGreen(p) > 0xF4 && qBlue(p) > 0xF4; };
    // The band 60 to 140 by 90 to 110 lies around the centre (100, 100), where the percentage is
    // written.
    EXPECT_GT(countWhere(shown, QRect(60, 90, 80, 20), white), 5);
    // The corner up to (40, 20) lies about 100 pixels from the centre, outside the 80-pixel disc,
    // so no text or pie can reach it.
    EXPECT_EQ(countWhere(shown, QRect(0, 0, 40, 20), white), 0);
}

// -1 steps one above the last value drawn: 10, then 11, then 12.
TEST_F(CircleTest, MinusOneTwiceAfterTenShowsTwelve) {
    circle.set_Value(10);
    circle.set_Value(-1);
    circle.set_Value(-1);
    EXPECT_EQ(circle.Value().toInt(), 12);
    EXPECT_EQ(circle.percentText(), "12%");
    // The value as set is kept apart from the value drawn; only the drawn one goes into Value()
    // and the text.
    EXPECT_EQ(circle.storedValue().toInt(), -1);
    NX_ProgressCircle_ direct;
    direct.resize(200, 200);
    direct.set_Value(12);
    // Reaching 12 by steps gives the same picture as setting 12 directly.
    EXPECT_EQ(circle.MeterBox(), direct.MeterBox());
}

// -2 steps one below the last value drawn and stops at 0; -7, like any value below -2, draws 0 at
// once.
TEST_F(CircleTest, MinusTwoStepsBackButNotBelowZero) {
    circle.set_Value(1);
    circle.set_Value(-2);
    circle.set_Value(-2);
    EXPECT_EQ(circle.Value().toInt(), 0);
    circle.set_Value(40);
    circle.set_Value(-7);
    EXPECT_EQ(circle.Value().toInt(), 0);
}

// A value above 100 draws nothing new, yet it is stored and PropertyChanged is still raised once.
TEST_F(CircleTest, AboveHundredChangesNothing) {
    circle.set_Value(30);
    const QImage before = picture(circle);
    QSignalSpy spy(&circle, &NX_ProgressCircle_::PropertyChanged);
    circle.set_Value(101);
    EXPECT_EQ(picture(circle), before);
    EXPECT_EQ(circle.Value().toInt(), 30);
    EXPECT_EQ(circle.percentText(), "30%");
    EXPECT_EQ(circle.storedValue().toInt(), 101); // stored as set
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(CircleTest, ReadingGivesTheWholeValueDrawn) {
    // 49.6 is drawn as the whole value 50 while the stored value keeps the fraction.
    circle.set_Value(49.6);
    EXPECT_EQ(circle.Value().toInt(), 50);
    EXPECT_DOUBLE_EQ(circle.storedValue().toDouble(), 49.6);
    // A text holding a number is drawn like the number.
    circle.set_Value(QStringLiteral("25"));
    EXPECT_EQ(circle.Value().toInt(), 25);
}

TEST_F(CircleTest, ATextThatIsNoNumberIsReportedAndDrawsNothing) {
    circle.set_Value(30);
    // A text that is no number raises one error and keeps the last drawing.
    circle.set_Value(QStringLiteral("lots"));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(circle.Value().toInt(), 30);
}

// The colour rises with the degree drawn, in blue only by default.
TEST_F(CircleTest, TheGradientGrowsAlongTheSweep) {
    circle.set_Value(100);
    const QRgb early = rgbAt(circle.MeterBox(), onDial(circle.centre(), circle.radius(), 30));
    const QRgb late = rgbAt(circle.MeterBox(), onDial(circle.centre(), circle.radius(), 300));
    EXPECT_EQ(qRed(early), 0);
    EXPECT_EQ(qGreen(early), 0);
    EXPECT_EQ(qRed(late), 0);
    EXPECT_EQ(qGreen(late), 0);
    // 30 / 1.4 = 21.4 and 300 / 1.4 = 214.3; the tolerance of 3 allows for where the sample meets
    // the drawn lines.
    EXPECT_NEAR(qBlue(early), 21, 3); // 30 / 1.4
    EXPECT_NEAR(qBlue(late), 214, 3); // 300 / 1.4
}

TEST_F(CircleTest, APlainDrawingColourFillsEvenly) {
    // Arguments: the drawing colour, the text colour and whether to draw a gradient; preparing
    // also starts again at 0% and makes the text colour the ForeColor.
    circle.prepareGauge(0x00FF00, 0x000000, false); // green, black text
    EXPECT_EQ(circle.percentText(), "0%");
    EXPECT_EQ(circle.ForeColor(), 0u);
    circle.set_Value(100);
    for (double a : {30.0, 200.0, 300.0})
        EXPECT_EQ(rgbAt(circle.MeterBox(), onDial(circle.centre(), circle.radius(), a)), 0x00FF00u);
}

// Degrees45_ClockWise starts at 3 o'clock, so 25% (90 degrees) covers 3 to 6 o'clock: 135 is
// filled and 45 is not.
TEST_F(CircleTest, ChangingTheOrientationRedrawsTheLastValue) {
    circle.set_Value(25);
    circle.set_Orientation(Degrees45_ClockWise);
    EXPECT_EQ(circle.Value().toInt(), 25);
    EXPECT_TRUE(filledAt(circle, 135));
    EXPECT_FALSE(filledAt(circle, 45));
}

// For 300 x 120 the centre is the middle, (150, 60), and the radius is 0.8 of half the smaller
// side: 0.8 x 60 = 48.
TEST_F(CircleTest, ResizingKeepsTheGaugeCentred) {
    circle.set_Value(50);
    circle.resize(300, 120);
    EXPECT_EQ(circle.centre(), QPoint(150, 60));
    EXPECT_EQ(circle.radius(), 48);
    EXPECT_EQ(circle.Value().toInt(), 50);
    EXPECT_TRUE(filledAt(circle, 90));
    EXPECT_FALSE(filledAt(circle, 270));
}

// The face background follows the palette's Window colour, and the value is drawn again over it.
TEST_F(CircleTest, TheFaceTakesTheColourOfItsWindow) {
    circle.set_Value(50);
    QPalette pal = circle.palette();
    pal.setColor(QPalette::Window, QColor(138, 168, 228));
    circle.setPalette(pal);
    EXPECT_EQ(rgbAt(circle.MeterBox(), {2, 2}), qRgb(138, 168, 228) & 0xFFFFFF);
    EXPECT_EQ(circle.Value().toInt(), 50);
    EXPECT_TRUE(filledAt(circle, 90));
}

struct SweepCase {
    int orientation;
    // The clock angle in the middle of the quarter that 25% must fill.
    double filledQuarter; // clock angle of the middle of the quarter drawn at 25
    double firstDegrees;  // clock angle just after the start
    double beforeStart;   // clock angle just before it
};

class CircleSweep : public ::testing::TestWithParam<SweepCase> {};

// Checks the quarter that 25% fills, then that 5% begins right at the start and not just before
// it.
TEST_P(CircleSweep, StartsAndTurnsAsItsOrientationSays) {
    NX_ProgressCircle_ c;
    c.resize(200, 200);
    c.set_Orientation(Circle_Orientation(GetParam().orientation));
    c.set_Value(25);
    for (double quarter : {45.0, 135.0, 225.0, 315.0})
        EXPECT_EQ(filledAt(c, quarter), quarter == GetParam().filledQuarter) << quarter;
    // 5% x 3.6 = 18 degrees, so 9 degrees past the start is inside and 9 degrees before it is
    // outside.
    c.set_Value(5); // 18 degrees
    EXPECT_TRUE(filledAt(c, GetParam().firstDegrees));
    EXPECT_FALSE(filledAt(c, GetParam().beforeStart));
}

// Orientations 1 to 8 in order: start at 12, 6, 3 or 9 o'clock, each clockwise and
// counter-clockwise as in the trailing comments.
INSTANTIATE_TEST_SUITE_P(Orientations, CircleSweep,
                         ::testing::Values(SweepCase{1, 45, 9, 351},    // 12 o'clock, clockwise
                                           SweepCase{2, 315, 351, 9},   // 12, counter-clockwise
                                           SweepCase{3, 135, 171, 189}, // 6, counter-clockwise
                                           SweepCase{4, 225, 189, 171}, // 6, clockwise
                                           SweepCase{5, 135, 99, 81},   // 3, clockwise
                                           SweepCase{6, 45, 81, 99},    // 3, counter-clockwise
                                           SweepCase{7, 315, 279, 261}, // 9, clockwise
                                           SweepCase{8, 225, 261, 279}  // 9, counter-clockwise
                                           ));

// A new circle draws 50 with white text, clockwise, with a border of 1.
TEST(ProgressCircle, StartsAtFiftyWithItsDefaults) {
    NX_ProgressCircle_ c;
    EXPECT_EQ(c.Value().toInt(), 50);
    EXPECT_EQ(c.percentText(), "50%");
    EXPECT_EQ(c.Orientation(), ClockWise);
    EXPECT_EQ(c.ForeColor(), 0xFFFFFFu);
    EXPECT_EQ(c.BorderWidth(), 1);
    // A freshly placed circle saves 0 and still shows what it drew.
    c.InitProperties();
    // InitProperties stores 0 but does not redraw, so Value() still shows 50, and a stored 0 is a
    // default that WriteProperties leaves out.
    EXPECT_EQ(c.storedValue().toInt(), 0);
    EXPECT_EQ(c.Value().toInt(), 50);
    EXPECT_TRUE(c.WriteProperties().isEmpty());
}

// ReadProperties restores the stored value without drawing it.
TEST(ProgressCircle, SavedPropertiesAreStoredNotDrawn) {
    NX_ProgressCircle_ saved;
    saved.set_Value(30);
    saved.set_ForeColor(0x123456);
    saved.set_BorderWidth(3);
    saved.set_Orientation(Counter_ClockWise);
    const QVariantMap bag = saved.WriteProperties();
    EXPECT_EQ(bag.value("Value").toInt(), 30);

    NX_ProgressCircle_ loaded;
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.storedValue().toInt(), 30);
    EXPECT_EQ(loaded.Value().toInt(), 50); // what it drew on creation
    EXPECT_EQ(loaded.ForeColor(), 0x123456u);
    EXPECT_EQ(loaded.BorderWidth(), 3);
    EXPECT_EQ(loaded.Orientation(), Counter_ClockWise);
}

} // namespace
