#pragma once
// One colour per kind of file, the same in the space map and the charts,
// chosen to stay apart from each other on light and dark backgrounds.

#include "catalogue/FileKinds.h"

#include <QColor>

namespace QuorvaneGui {

QColor kindColour(QuorvaneSDK::FileKind kind);

} // namespace QuorvaneGui
