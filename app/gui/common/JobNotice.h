#pragma once
// What a window says when a catalogue job it started has failed: what could
// not be done and why, as a warning notice in the main window's corner.
// The presenter shows one error notice per action of the user, so a failure
// the catalogue has reported already is not told twice.

#include <QString>

namespace QuorvaneGui {

// "what: reason" (the reason on one line).
void tellJobFailure(const QString& what, const QString& reason);

} // namespace QuorvaneGui
