#pragma once
// The browser's pop-up notices go through the presenter the program
// installed (tests install a recording one); seconds as the windows give them.

#include "foundation/Enums.h"

#include <QString>

namespace QuorvaneGui {

void showNotice(const QString& text, int seconds, QuorvaneSDK::MessageType kind);

} // namespace QuorvaneGui
