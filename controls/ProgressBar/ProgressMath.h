#pragma once
// The drawing rules of the two progress controls as plain arithmetic, so
// that they can be checked without a window.

#include "ProgressTypes.h"

#include <QPointF>
#include <QRect>
#include <QString>
#include <optional>

namespace NX_ProgressBar {

// Whole percentage of value over max, limited to 0..100; 0 when max is 0
// or either number is not a number.
int barPercent(double value, double max);

// The text printed in the middle of the bar ("42%", "Copying", "Copying (21%)").
QString barText(const QString& caption, bool showPercent, int percent);

// The part of a width x height face that the bar covers at percent, as a
// normalised rectangle (empty at 0%).
QRect barFill(PB_Orientation orientation, int width, int height, int percent);

// Rounding of the whole-number conversions the controls make: to nearest,
// ties to even.
int roundHalfEven(double v);

// The value the circle draws when given v after having drawn lastDrawn
// (-1 one more, -2 one less, -3 and below 0); none when v is above 100 and
// nothing changes.
std::optional<int> circleTarget(double v, int lastDrawn);

// The number of degrees swept for a whole percentage.
int circleDegrees(int percent);

// Which channels of the drawing colour the gradient ramps up: 1 for the
// strongest channel (or the two equal strongest ones), 0 for the others.
struct ColourMask {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const ColourMask&) const = default;
};
ColourMask gradientMask(quint32 windowsColour);

// The pen colour (a Windows colour value) of the line at the given degree.
quint32 gradientColour(const ColourMask& mask, int degree);

// The end of the line drawn at the given degree from the centre.
QPointF circleEnd(Circle_Orientation orientation, QPointF centre, double radius, int degree);

} // namespace NX_ProgressBar
