#pragma once
// The directions the bar fills in and the eight ways the circle sweeps, and
// the Windows colour values (0x00BBGGRR) both controls take their colours in.

#include <QColor>
#include <QObject>
#include <QString>

namespace NX_ProgressBar {
Q_NAMESPACE

enum PB_Orientation {
    Vertical_UpDown = 1,
    Vertical_DownUp = 2,
    Horizontal_LeftRight = 3,
    Horizontal_RightLeft = 4,
};
Q_ENUM_NS(PB_Orientation)

// The names carry spaces and hyphens where C++ cannot: circleOrientationName
// gives them as a user reads them.
enum Circle_Orientation {
    ClockWise = 1,
    Counter_ClockWise = 2,
    Upside_Down_ClockWise = 3,
    Upside_Down_Counter_ClockWise = 4,
    Degrees45_ClockWise = 5,
    Degrees45_Counter_ClockWise = 6,
    Degress135_ClockWise = 7,
    Degress135_Counter_CloseWise = 8,
};
Q_ENUM_NS(Circle_Orientation)

QString circleOrientationName(Circle_Orientation o);

// A Windows colour value (red in the low byte, blue in the high one).
inline QColor toQColor(quint32 windowsColour) {
    return QColor(int(windowsColour & 0xFF), int((windowsColour >> 8) & 0xFF),
                  int((windowsColour >> 16) & 0xFF));
}

inline quint32 toWindowsColour(const QColor& c) {
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

inline constexpr quint32 windowsRgb(int red, int green, int blue) {
    return quint32(red & 0xFF) | (quint32(green & 0xFF) << 8) | (quint32(blue & 0xFF) << 16);
}

} // namespace NX_ProgressBar
