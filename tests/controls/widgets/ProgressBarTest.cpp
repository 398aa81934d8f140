// The progress bar as drawn: its text, the covered part in the drawing
// colour and the text inverted where the bar covers it; its properties,
// saved properties and mouse events.

#include "NX_ProgressBar_.h"
#include "PictureChecks.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace NX_ProgressBar;
using namespace ControlsTest;

namespace {

// Pure blue in the picture's 0xRRGGBB order; the bar's default ForeColor 0xFF0000 read as
// 0x00BBGGRR is this same blue, so a default bar is drawn in kBlue.
const QRgb kBlue = 0x0000FF; // as a QRgb (0xRRGGBB)
const QRgb kWhite = 0xFFFFFF;

// The face a bar of 200 x 24 should show: the text printed in blue in the
// middle of white, then every pixel of the covered part turned into the
// inverse of (blue xor pixel).
QImage expectedFace(const QFont& font, const QString& text, const QRect& covered) {
    // The size of the face of a 202 x 26 bar, which keeps a one-pixel border on every side.
    QImage face(200, 24, QImage::Format_RGB32);
    face.fill(Qt::white);
    if (!text.isEmpty()) {
        QPainter p(&face);
        p.setFont(font);
        p.setPen(QColor(Qt::blue));
        const QFontMetrics fm(font);
        // Horizontally centred by the text's advance; the baseline sits at the vertical centre of
        // the line box plus the ascent, so the letters' box is centred in the 24 rows.
        p.drawText((200 - fm.horizontalAdvance(text)) / 2, (24 - fm.height()) / 2 + fm.ascent(),
                   text);
    }
    // Worked colours: a white pixel gives ~(0x0000FF ^ 0xFFFFFF) = ~0xFFFF00 = 0x0000FF, so the
    // bar shows blue; a blue letter gives ~(0) = 0xFFFFFF, so covered letters turn white. The
    // 0xFF000000 keeps the pixel opaque.
    for (int y = covered.top(); y <= covered.bottom(); ++y)
        for (int x = covered.left(); x <= covered.right(); ++x)
            face.setPixel(x, y, 0xFF000000 | (~(kBlue ^ face.pixel(x, y)) & 0xFFFFFF));
    return face;
}

// One picture case: the bar's inputs, the text it must show and the part of the 200 x 24 face the
// bar must cover, in face coordinates.
struct BarCase {
    const char* name;
    double value, max;
    QString caption;
    bool showPercent;
    // Given as an int and cast to PB_Orientation, so an out-of-range value (7) can be tried.
    int orientation;
    QString text;
    QRect covered;
};

class BarPicture : public ::testing::TestWithParam<BarCase> {};

// Compares the whole face pixel by pixel with expectedFace, then reads two pixels as a user would.
TEST_P(BarPicture, ShowsItsTextAndCoversItsShare) {
    const BarCase& c = GetParam();
    NX_ProgressBar_ bar;
    // The face is then QRect(1, 1, 200, 24), which the covered rectangles of the cases are
    // measured against.
    bar.resize(202, 26); // a face of 200 x 24 one pixel inside
    bar.set_Max(c.max);
    bar.set_Value(c.value);
    bar.set_Caption(c.caption);
    bar.set_ShowPercent(c.showPercent);
    bar.set_Orientation(PB_Orientation(c.orientation));

    EXPECT_EQ(bar.text(), c.text);
    EXPECT_EQ(bar.faceRect(), QRect(1, 1, 200, 24));
    // Only the face is cut from the grab, so the border does not take part in the comparison.
    const QImage face = picture(bar).copy(bar.faceRect());
    EXPECT_EQ(face, expectedFace(bar.font(), c.text, c.covered));
    // What a user reads: the bar in blue across the covered part away from the text.
    if (!c.covered.isEmpty()) {
        // The top-left of the covered part is on row 0 or a far column, away from the centred
        // text, so it must be plain bar colour.
        EXPECT_EQ(rgbAt(face, c.covered.topLeft()), kBlue);
    }
    if (c.covered.width() < 200 || c.covered.height() < 24) {
        // Picks a corner outside the covered part: BottomUp covers rows 18 to 23 from column 0, so
        // (0, 0) is checked; LeftRight at 21% contains (0, 0), so (199, 23) is checked instead.
        const QPoint uncovered = c.covered.contains(0, 0) ? QPoint(199, 23) : QPoint(0, 0);
        EXPECT_EQ(rgbAt(face, uncovered), kWhite);
    }
}

// Worked cases: 42 of 200 is 21% and covers 42 of 200 columns; 25% of 24 rows is 6, top-down from
// row 0 and bottom-up from row 18; right-to-left 25% is 50 columns from 150. Max 0 shows 0% with
// nothing covered, 300 of 100 shows 100%, and orientation 7 covers nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, BarPicture,
    ::testing::Values(BarCase{"FortyTwoOf200", 42, 200, "", true, 3, "21%", QRect(0, 0, 42, 24)},
                      BarCase{"CaptionAndPercent", 42, 200, "Copying", true, 3, "Copying (21%)",
                              QRect(0, 0, 42, 24)},
                      BarCase{"CaptionOnly", 42, 200, "Copying", false, 3, "Copying",
                              QRect(0, 0, 42, 24)},
                      BarCase{"MaxZero", 10, 0, "", true, 3, "0%", QRect()},
                      BarCase{"AboveMax", 300, 100, "", true, 3, "100%", QRect(0, 0, 200, 24)},
                      BarCase{"NoTextOnlyTheBar", 35, 100, "", false, 3, "", QRect(0, 0, 70, 24)},
                      BarCase{"HalfUnderTheText", 50, 100, "Copying", true, 3, "Copying (50%)",
                              QRect(0, 0, 100, 24)},
                      BarCase{"TopDown", 25, 100, "", false, 1, "", QRect(0, 0, 200, 6)},
                      BarCase{"BottomUp", 25, 100, "", false, 2, "", QRect(0, 18, 200, 6)},
                      BarCase{"RightToLeft", 25, 100, "", true, 4, "25%", QRect(150, 0, 50, 24)},
                      BarCase{"UnknownOrientation", 25, 100, "", true, 7, "25%", QRect()}),
    [](const auto& info) { return std::string(info.param.name); });

// With the default Max of 100 and Value 50 the bar covers exactly the left half, columns 0 to 99.
TEST(ProgressBar, TextCoveredByTheBarIsInverted) {
    NX_ProgressBar_ bar;
    bar.resize(202, 26);
    bar.set_Caption("Copying");
    bar.set_Value(50);
    const QImage face = picture(bar).copy(bar.faceRect());
    const QRect left(0, 0, 100, 24), right(100, 0, 100, 24);
    // The text crosses the edge of the bar: light letters on blue, blue ones on white.
    EXPECT_GT(countWhere(face, left, [](QRgb p) { return qRed(p) > 128; }), 20);
    // On the right the blue letters have red 0 against white's 255; more than 20 such pixels shows
    // the text runs past the middle.
    EXPECT_GT(countWhere(face, right, [](QRgb p) { return qRed(p) < 128; }), 20);
    // Without the text both halves are plain.
    bar.set_Caption("");
    bar.set_ShowPercent(false);
    const QImage plain = picture(bar).copy(bar.faceRect());
    // 100 x 24 = 2400 pixels in each half, so every pixel must be plain.
    EXPECT_EQ(countColour(plain, left, kBlue), 100 * 24);
    EXPECT_EQ(countColour(plain, right, kWhite), 100 * 24);
}

// ForeColor and BackColor are 0x00BBGGRR values, so the same number reads as another colour in the
// picture's 0xRRGGBB.
TEST(ProgressBar, ColoursAreWindowsColourValues) {
    NX_ProgressBar_ bar;
    bar.resize(202, 26);
    bar.set_ShowPercent(false);
    bar.set_Value(50);
    bar.set_ForeColor(0x0000FF); // red in 0x00BBGGRR
    bar.set_BackColor(0x00FF00); // green
    QImage face = picture(bar).copy(bar.faceRect());
    // Column 199 lies beyond the 100 columns covered at Value 50; green is 0x00FF00 in either
    // order.
    EXPECT_EQ(rgbAt(face, {199, 0}), 0x00FF00u); // green beyond the bar
    // The bar is the not-xor of its colour and the background: red over
    // green gives blue, and red exactly over white.
    EXPECT_EQ(rgbAt(face, {0, 0}), 0x0000FFu);
    // Red over white: 0xFF0000 ^ 0xFFFFFF = 0x00FFFF, inverted 0xFF0000, so the bar shows its own
    // colour only on a white background.
    bar.set_BackColor(0xFFFFFF);
    face = picture(bar).copy(bar.faceRect());
    EXPECT_EQ(rgbAt(face, {0, 0}), 0xFF0000u);
}

// A new bar shows 50% before any property is set or read.
TEST(ProgressBar, StartsAtFiftyPercentWithItsDefaults) {
    NX_ProgressBar_ bar;
    EXPECT_EQ(bar.Value(), 50);
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_EQ(bar.Caption(), "");
    EXPECT_TRUE(bar.ShowPercent());
    EXPECT_EQ(bar.Orientation(), Horizontal_LeftRight);
    // 0xFF0000 as 0x00BBGGRR is blue, the colour the picture tests expect.
    EXPECT_EQ(bar.ForeColor(), 0xFF0000u);
    EXPECT_EQ(bar.BackColor(), 0xFFFFFFu);
    EXPECT_FALSE(bar.AutoSize());
    EXPECT_EQ(bar.text(), "50%");
}

TEST(ProgressBar, SavedPropertiesTakeTheirDefaultsWhenMissing) {
    NX_ProgressBar_ bar;
    bar.set_Caption("x");
    // Reading an empty map sets every property to its default, and Value then becomes 0, not the
    // 50 a new bar starts with.
    bar.ReadProperties({});
    EXPECT_EQ(bar.Value(), 0);
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_EQ(bar.Caption(), "");
    EXPECT_TRUE(bar.ShowPercent());
    EXPECT_EQ(bar.Orientation(), Horizontal_LeftRight);
    EXPECT_EQ(bar.text(), "0%");
    // WriteProperties leaves out each value equal to its default, so a bar at all defaults writes
    // an empty map.
    EXPECT_TRUE(bar.WriteProperties().isEmpty()); // every value at its default
}

TEST(ProgressBar, SavedPropertiesComeBack) {
    NX_ProgressBar_ saved;
    saved.set_Value(42);
    saved.set_Max(200);
    saved.set_Caption("Copying");
    saved.set_ShowPercent(false);
    saved.set_Orientation(Vertical_DownUp);
    saved.set_ForeColor(0x00FF00);
    saved.set_BackColor(0x000000);
    QFont f = saved.font();
    f.setPointSize(17);
    saved.set_Font(f);
    // The map carries every non-default value; the caption comes back without the percent because
    // ShowPercent is false.
    const QVariantMap bag = saved.WriteProperties();

    NX_ProgressBar_ loaded;
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.Value(), 42);
    EXPECT_EQ(loaded.Max(), 200);
    EXPECT_EQ(loaded.Caption(), "Copying");
    EXPECT_FALSE(loaded.ShowPercent());
    EXPECT_EQ(loaded.Orientation(), Vertical_DownUp);
    EXPECT_EQ(loaded.ForeColor(), 0x00FF00u);
    EXPECT_EQ(loaded.BackColor(), 0u);
    EXPECT_EQ(loaded.Font().pointSize(), 17);
    EXPECT_EQ(loaded.text(), "Copying");
}

// Each setter below raises one PropertyChanged whose first argument is the property name, in the
// order the setters are called, even for a null picture and a default font.
TEST(ProgressBar, EveryChangeIsReportedByName) {
    NX_ProgressBar_ bar;
    QSignalSpy spy(&bar, &NX_ProgressBar_::PropertyChanged);
    bar.set_Value(1);
    bar.set_Max(2);
    bar.set_Caption("c");
    bar.set_ShowPercent(false);
    bar.set_Orientation(Vertical_UpDown);
    bar.set_ForeColor(1);
    bar.set_BackColor(2);
    bar.set_Picture(QPixmap());
    bar.set_Font(QFont());
    bar.set_AutoSize(true);
    QStringList names;
    for (const auto& args : spy)
        names << args.at(0).toString();
    // Ten names for ten setters, so a setter that raised no signal or two signals would make the
    // list differ.
    EXPECT_EQ(names, QStringList({"Value", "Max", "Caption", "ShowPercent", "Orientation",
                                  "ForeColor", "BackColor", "Picture", "Font", "AutoSize"}));
}

TEST(ProgressBar, AutoSizeTakesThePictureSize) {
    NX_ProgressBar_ bar;
    QPixmap pic(120, 30);
    pic.fill(Qt::yellow);
    bar.set_Picture(pic);
    bar.resize(300, 40);
    bar.set_AutoSize(true);
    // The 120 x 30 picture plus the one-pixel border on each side gives 122 x 32; the earlier 300
    // x 40 is overridden.
    EXPECT_EQ(bar.size(), QSize(122, 32));
    // The picture stays behind the drawing.
    bar.set_Value(0);
    bar.set_ShowPercent(false);
    // With no bar and no text the face shows the picture: (60, 15) lies inside it, and yellow is
    // 0xFFFF00.
    EXPECT_EQ(rgbAt(picture(bar), {60, 15}), 0xFFFF00u);
}

// The mouse signals carry button, shift state, x and y; the press at (30, 10) with Shift is
// checked argument by argument.
TEST(ProgressBar, MouseActionsAreRepeated) {
    NX_ProgressBar_ bar;
    bar.resize(202, 26);
    QSignalSpy down(&bar, &NX_ProgressBar_::MouseDown);
    QSignalSpy up(&bar, &NX_ProgressBar_::MouseUp);
    QTest::mousePress(&bar, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 10));
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 10));
    ASSERT_EQ(down.count(), 1);
    // The left button is reported as 1.
    EXPECT_EQ(down.at(0).at(0).value<short>(), 1);
    // Shift held is reported as 1.
    EXPECT_EQ(down.at(0).at(1).value<short>(), 1);
    EXPECT_EQ(down.at(0).at(2).toFloat(), 30.0f);
    EXPECT_EQ(down.at(0).at(3).toFloat(), 10.0f);
    EXPECT_EQ(up.count(), 1);
}

TEST(ProgressBar, ResizingRedrawsTheFace) {
    NX_ProgressBar_ bar;
    bar.resize(102, 26);
    bar.set_ShowPercent(false);
    // Picture1 is the face, the widget size less the two-pixel border: 102 x 26 gives 100 x 24.
    EXPECT_EQ(bar.Picture1().size(), QSize(100, 24));
    bar.resize(302, 26);
    EXPECT_EQ(bar.Picture1().size(), QSize(300, 24));
    // At the default 50 the bar covers half of the 300 columns, so 150 x 24 = 3600 pixels must be
    // blue.
    EXPECT_EQ(countColour(bar.Picture1(), QRect(0, 0, 150, 24), kBlue), 150 * 24);
}

} // namespace
