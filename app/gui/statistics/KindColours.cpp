/*
 * One fixed colour per file kind. Other, and any value outside the listed cases, gets grey.
 */
#include "statistics/KindColours.h"

namespace QuorvaneGui {

QColor kindColour(QuorvaneSDK::FileKind kind) {
    using QuorvaneSDK::FileKind;
    switch (kind) {
    case FileKind::Images:
        return QColor(76, 175, 80);
    case FileKind::Audio:
        return QColor(255, 152, 0);
    case FileKind::Video:
        return QColor(156, 39, 176);
    case FileKind::Documents:
        return QColor(33, 150, 243);
    case FileKind::Archives:
        return QColor(191, 144, 0);
    case FileKind::Programs:
        return QColor(229, 57, 53);
    case FileKind::Other:
        // Other shares the grey of the fall-through with any unlisted value.
        break;
    }
    return QColor(144, 144, 144);
}

} // namespace QuorvaneGui
