/*
 * Gives each circle direction the name a user reads, with the spaces and hyphens that its enum
 * name cannot carry, for showing the chosen direction as text.
 */
#include "ProgressTypes.h"

namespace NX_ProgressBar {

QString circleOrientationName(Circle_Orientation o) {
    switch (o) {
    case ClockWise:
        return QStringLiteral("ClockWise");
    case Counter_ClockWise:
        return QStringLiteral("Counter-ClockWise");
    case Upside_Down_ClockWise:
        return QStringLiteral("Upside Down ClockWise");
    case Upside_Down_Counter_ClockWise:
        return QStringLiteral("Upside Down Counter-ClockWise");
    case Degrees45_ClockWise:
        return QStringLiteral("45 Degrees ClockWise");
    case Degrees45_Counter_ClockWise:
        return QStringLiteral("45 Degrees Counter-ClockWise");
    case Degress135_ClockWise:
        return QStringLiteral("135 Degress ClockWise");
    case Degress135_Counter_CloseWise:
        return QStringLiteral("135 Degress Counter-CloseWise");
    }
    // A value outside the eight named directions gets an empty name.
    return {};
}

} // namespace NX_ProgressBar
