/*
 * Reads and writes the colour choice as the word Desktop or Quorvane under the Colours key of the
 * [Look] section of the settings file.
 */
#include "ColourSettings.h"

#include "foundation/Impostazioni.h"
#include "foundation/IniDocument.h"

namespace QuorvaneApp {

using namespace QuorvaneSDK;

namespace {
const QString kSection = QStringLiteral("Look");
const QString kKey = QStringLiteral("Colours");
const QString kDesktop = QStringLiteral("Desktop");
const QString kQuorvane = QStringLiteral("Quorvane");
} // namespace

ColourChoice storedColourChoice() {
    IniDocument ini;
    if (!ini.load(Impostazioni::settingsFile()))
        return ColourChoice::QuorvaneBlue;
    const QString value = ini.value(kSection, kKey).trimmed();
    // Only "Desktop", trimmed and compared without case, picks the desktop palette. "desktop"
    // counts too. "Quorvane", an empty or unknown value and an unreadable file all give
    // QuorvaneBlue.
    return value.compare(kDesktop, Qt::CaseInsensitive) == 0 ? ColourChoice::Desktop
                                                             : ColourChoice::QuorvaneBlue;
}

bool storeColourChoice(ColourChoice choice) {
    const QString file = Impostazioni::settingsFile();
    IniDocument ini;
    if (!ini.load(file))
        return false;
    // The file is loaded first, so the save keeps its other sections; a refused value or a failed
    // save returns false.
    if (!ini.setValue(kSection, kKey, choice == ColourChoice::Desktop ? kDesktop : kQuorvane))
        return false;
    return ini.save(file);
}

} // namespace QuorvaneApp
