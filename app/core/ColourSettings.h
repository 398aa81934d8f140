#pragma once
// The colours the windows use, kept in Quorvane.ini:
//
//     [Look]
//     Colours=Desktop
//
// "Quorvane" (or no key) is the program's own blue; "Desktop" follows the
// desktop's palette, dark ones included.

namespace QuorvaneApp {

enum class ColourChoice { QuorvaneBlue, Desktop };

ColourChoice storedColourChoice();
// False when Quorvane.ini could not be written.
bool storeColourChoice(ColourChoice choice);

} // namespace QuorvaneApp
