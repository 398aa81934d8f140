/*
 * Reads and writes the AtScan key of the [Checksums] section of the settings file through
 * IniDocument, as "1" for on and "0" for off.
 */
#include "ChecksumSettings.h"

#include "foundation/Impostazioni.h"
#include "foundation/IniDocument.h"

namespace QuorvaneApp {

using namespace QuorvaneSDK;

namespace {
const QString kSection = QStringLiteral("Checksums");
const QString kAtScan = QStringLiteral("AtScan");
} // namespace

bool checksumsAtScan() {
    IniDocument ini;
    if (!ini.load(Impostazioni::settingsFile()))
        return false;
    // Only "1", after trimming, turns it on; a missing file, a missing key or any other value
    // reads as off.
    return ini.value(kSection, kAtScan).trimmed() == QLatin1String("1");
}

bool setChecksumsAtScan(bool on) {
    const QString file = Impostazioni::settingsFile();
    IniDocument ini;
    // A settings file that cannot be loaded is not written, and the call returns false.
    if (!ini.load(file))
        return false;
    return ini.setValue(kSection, kAtScan, on ? QStringLiteral("1") : QStringLiteral("0")) &&
           ini.save(file);
}

} // namespace QuorvaneApp
