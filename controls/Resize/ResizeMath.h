#pragma once
// The arithmetic of the proportional resize, apart from any window: the
// design size actually used, the two ratios against the screen, the
// low-resolution message, and how a scaled measure is rounded.

#include <QSize>
#include <QString>
#include <optional>

namespace NX_Resize {

struct DesignSize {
    int width = 800;
    int height = 600;
    bool operator==(const DesignSize&) const = default;
};

// A design narrower than 640 pixels is taken as 800 wide, and as 800 x 600
// when its height is below 480 as well.
DesignSize effectiveDesignSize(int designWidth, int designHeight);

// Screen over design: the horizontal ratio in single precision, the
// vertical one in double precision (both as the measures use them).
struct Ratios {
    float horizontal = 1;
    double vertical = 1;
};
Ratios computeRatios(const DesignSize& design, const QSize& screen);

// Nothing is resized when the horizontal ratio is exactly 1, whatever the
// vertical one.
bool resizeRequired(const Ratios& ratios);

// "This software works better at this resolution: 1024x768" when the
// screen is smaller than the design in either direction.
std::optional<QString> lowResolutionMessage(const DesignSize& design, const QSize& screen);
inline const QString kLowResolutionTitle = QStringLiteral("Resize screen suggested");

// value x ratio rounded to 2 decimals (nearest, ties to even).
double scaled(double value, double ratio);
double roundTo2(double value);
// A scaled measure as whole pixels.
int scaledPixels(int value, double ratio);

// Numbers as the debug reports print them: whole numbers without decimals,
// others with up to 15 significant digits (7 for the single-precision ratio).
QString numberText(double value);
QString numberText(float value);

} // namespace NX_Resize
