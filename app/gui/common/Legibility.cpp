/*
 * Computes each colour's relative luminance and the contrast ratio between two colours, then picks
 * from a fixed list the first green that reaches 4.5 against a background.
 */
#include "common/Legibility.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace QuorvaneGui {

namespace {

double luminance(const QColor& colour) {
    const auto channel = [](double c) {
        // Turns a 0–1 sRGB channel into linear light; below 0.03928 the curve is a straight line.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
           0.0722 * channel(rgb.blueF());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor legibleGreen(const QColor& background) {
    // Most familiar first; the last ones are for mid-tone backgrounds such
    // as the program's own blue.
    const std::array<QColor, 4> greens{QColor(0, 128, 0), QColor(130, 225, 130), QColor(0, 90, 0),
                                       QColor(0, 70, 0)};
    for (const QColor& green : greens)
        if (contrastRatio(green, background) >= 4.5)
            return green;
    // No green reaches 4.5, so the one with the greatest ratio is returned; on ties the earlier
    // one wins.
    return *std::max_element(greens.begin(), greens.end(), [&](const QColor& a, const QColor& b) {
        return contrastRatio(a, background) < contrastRatio(b, background);
    });
}

} // namespace QuorvaneGui
