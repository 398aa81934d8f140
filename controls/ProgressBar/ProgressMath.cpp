/*
 * Turns the controls' inputs into drawing numbers: the bar's percentage, text and covered
 * rectangle, and the circle's target value, sweep, pen colours and line ends. The functions keep
 * no state, and each whole-number conversion rounds ties to even through roundHalfEven.
 */
#include "ProgressMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace NX_ProgressBar {

namespace {
// The gauge's degrees-to-radians factor is 3.14159 / 180, not pi / 180: the
// sweep's end points follow it.
constexpr double kDegree = 0.017453277777777776;
} // namespace

// Under the default rounding mode nearbyint sends 2.5 to 2 and 3.5 to 4; NaN and infinities give
// 0, and the result is clamped into int range before the cast.
int roundHalfEven(double v) {
    if (!std::isfinite(v))
        return 0;
    const double limit = double(std::numeric_limits<int>::max());
    return int(std::clamp(std::nearbyint(v), -limit, limit));
}

int barPercent(double value, double max) {
    if (max == 0 || std::isnan(value) || std::isnan(max))
        return 0;
    // Value 3 over max 2 gives 150, clamped to 100, and floor keeps 99.9 at 99; two infinities
    // give NaN, reported as 0 below.
    const double q = value / max * 100;
    if (std::isnan(q))
        return 0;
    return int(std::clamp(std::floor(q), 0.0, 100.0));
}

QString barText(const QString& caption, bool showPercent, int percent) {
    const QString p = QString::number(percent);
    if (caption.isEmpty())
        return showPercent ? p + '%' : QString();
    return showPercent ? caption + " (" + p + "%)" : caption;
}

QRect barFill(PB_Orientation orientation, int width, int height, int percent) {
    const double f = percent / 100.0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    switch (orientation) {
    case Vertical_UpDown:
        x2 = width;
        y2 = roundHalfEven(height * f);
        break;
    case Vertical_DownUp:
        y1 = height;
        x2 = width;
        y2 = roundHalfEven(height - height * f);
        break;
    case Horizontal_LeftRight:
        x2 = roundHalfEven(width * f);
        y2 = height;
        break;
    case Horizontal_RightLeft:
        x1 = width;
        // At 25% on a 200-wide face x1 is 200 and x2 is 150, so the rectangle starts at 150 and is
        // 50 wide.
        x2 = roundHalfEven(width - width * f);
        y2 = height;
        break;
    }
    // Corners are exclusive on the far side, so 0% covers nothing and 100%
    // exactly the face.
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                 QSize(std::abs(x2 - x1), std::abs(y2 - y1)));
}

std::optional<int> circleTarget(double v, int lastDrawn) {
    if (std::isnan(v))
        return std::nullopt;
    // Rounding first sends -1.5 to -2, a step down, and 100.5 to 100, which is drawn; an infinity
    // above 100 draws nothing and one below draws 0.
    const double whole = std::nearbyint(v);
    if (whole > 100)
        return std::nullopt;
    if (whole <= -3)
        return 0;
    if (whole == -1)
        return std::min(lastDrawn + 1, 100);
    if (whole == -2)
        return std::max(lastDrawn - 1, 0);
    return int(whole);
}

int circleDegrees(int percent) {
    // 50% sweeps 180 degrees; 1% gives 3.6, rounded to 4.
    return roundHalfEven(percent * 3.6);
}

ColourMask gradientMask(quint32 windowsColour) {
    const int r = int(windowsColour & 0xFF);
    const int g = int((windowsColour >> 8) & 0xFF);
    const int b = int((windowsColour >> 16) & 0xFF);
    if (r > g && r > b)
        return {1, 0, 0};
    if (g > r && g > b)
        return {0, 1, 0};
    if (b > r && b > g)
        return {0, 0, 1};
    // Reached only when no channel is strictly strongest, so an all-equal grey ramps red and
    // green.
    if (r == g)
        return {1, 1, 0};
    if (r == b)
        return {1, 0, 1};
    return {0, 1, 1};
}

quint32 gradientColour(const ColourMask& mask, int degree) {
    // With mask 1 at degree 100 the channel is 100 / 1.4 = 71.4, rounded to 71; from degree 357 on
    // it stays at 255.
    auto channel = [degree](int m) { return std::min(roundHalfEven(m * degree / 1.4), 255); };
    return windowsRgb(channel(mask.red), channel(mask.green), channel(mask.blue));
}

QPointF circleEnd(Circle_Orientation orientation, QPointF centre, double radius, int degree) {
    const double c = std::cos(degree * kDegree) * radius;
    const double s = std::sin(degree * kDegree) * radius;
    const double x0 = centre.x(), y0 = centre.y();
    switch (orientation) {
    case ClockWise:
        // Degree 0 points straight up from the centre and degree 90 to the right, since screen y
        // grows downward.
        return {x0 + s, y0 - c};
    case Counter_ClockWise:
        return {x0 - s, y0 - c};
    case Upside_Down_ClockWise:
        return {x0 + s, y0 + c};
    case Upside_Down_Counter_ClockWise:
        return {x0 - s, y0 + c};
    case Degrees45_ClockWise:
        return {x0 + c, y0 + s};
    case Degrees45_Counter_ClockWise:
        return {x0 + c, y0 - s};
    case Degress135_ClockWise:
        return {x0 - c, y0 - s};
    case Degress135_Counter_CloseWise:
        return {x0 - c, y0 + s};
    }
    return centre;
}

} // namespace NX_ProgressBar
