#pragma once
// Small readers of rendered pictures for the widget controls' tests.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <cmath>

namespace ControlsTest {

inline QRgb rgbAt(const QImage& img, QPoint p) {
    return img.pixel(p) & 0xFFFFFF;
}

// Pixels of the rectangle that have exactly the colour.
inline int countColour(const QImage& img, const QRect& area, QRgb colour) {
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

// Pixels of the rectangle for which the test holds.
template <typename Test>
int countWhere(const QImage& img, const QRect& area, Test test) {
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(img.pixel(x, y)) ? 1 : 0;
    return n;
}

// The widget as a user sees it.
inline QImage picture(QWidget& w) {
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A point inside a disc, at a clock angle in degrees (0 is 12 o'clock,
// 90 is 3 o'clock) and a share of the radius.
inline QPoint onDial(QPoint centre, int radius, double clockDegrees, double share = 0.6) {
    const double a = clockDegrees * M_PI / 180;
    return {centre.x() + int(std::lround(radius * share * std::sin(a))),
            centre.y() - int(std::lround(radius * share * std::cos(a)))};
}

} // namespace ControlsTest
