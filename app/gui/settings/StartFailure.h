#pragma once
// What the desktop program shows when it cannot start: the box for a
// catalogue that cannot be opened (it names the set-up command that mends
// it) and for an instance lock that cannot be made.

#include "settings/SettingsText.h"

#include "Failure.h"

namespace QuorvaneGui {

// The set-up mode's command, as the desktop entry's action runs it.
inline const QString kSetUpCommand = QStringLiteral("quorvane -setup");

// The box for a start that failed at any stage but Instance (another
// instance running is told by a notice instead).
BoxMessage startFailureBox(const QuorvaneApp::Failure& failure);

} // namespace QuorvaneGui
