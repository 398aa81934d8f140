/*
 * Turns a design size and a screen size into the two ratios of a proportional resize, decides
 * whether a resize is needed and whether the screen is too small, and rounds scaled measures to
 * two decimals before they become whole pixels.
 */
#include "ResizeMath.h"

#include <cmath>

namespace NX_Resize {

DesignSize effectiveDesignSize(int designWidth, int designHeight) {
    // For example, 600 x 500 becomes 800 x 500, and 600 x 400 becomes 800 x 600.
    if (designWidth >= 640)
        return {designWidth, designHeight};
    if (designHeight > 479)
        return {800, designHeight};
    return {800, 600};
}

Ratios computeRatios(const DesignSize& design, const QSize& screen) {
    Ratios r;
    // A zero or negative design measure leaves that ratio at 1; a 1024-wide screen over an
    // 800-wide design gives 1.28.
    if (design.width > 0)
        r.horizontal = float(double(screen.width()) / design.width);
    if (design.height > 0)
        r.vertical = double(screen.height()) / design.height;
    return r;
}

bool resizeRequired(const Ratios& ratios) {
    return ratios.horizontal != 1.0f;
}

std::optional<QString> lowResolutionMessage(const DesignSize& design, const QSize& screen) {
    if (design.width <= screen.width() && design.height <= screen.height())
        return std::nullopt;
    return QStringLiteral("This software works better at this resolution: ") +
           QString::number(design.width) + 'x' + QString::number(design.height);
}

double roundTo2(double value) {
    return std::nearbyint(value * 100) / 100;
}

double scaled(double value, double ratio) {
    return roundTo2(value * ratio);
}

int scaledPixels(int value, double ratio) {
    return int(std::nearbyint(scaled(value, ratio)));
}

QString numberText(double value) {
    return QString::number(value, 'g', 15);
}

QString numberText(float value) {
    return QString::number(double(value), 'g', 7);
}

} // namespace NX_Resize
