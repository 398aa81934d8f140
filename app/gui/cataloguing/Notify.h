#pragma once
// Pop-up notices of the cataloguing windows, through the presenter the
// program installed (tests install a recording one).

#include "foundation/Enums.h"

#include <QString>

namespace QuorvaneGui {

void notify(const QString& text, int seconds, QuorvaneSDK::MessageType kind);

} // namespace QuorvaneGui
