/*
 * Maps a compressor type value to its short upper-case name, and to "n/a" for any value the switch
 * does not list.
 */
#include "catalogue/Costants.h"

#include "foundation/CompressorTypes.h"

namespace QuorvaneSDK {

QString Costants::lookUp_CompressorType(CompressorType value) const {
    // The enum overload converts to its integer and shares the integer switch.
    return lookUp_CompressorType(static_cast<qint32>(value));
}

QString Costants::lookUp_CompressorType(qint32 value) const {
    // The cases mix CompressorType and CompressorTypes enumerators, all compared as qint32. A
    // switch cannot hold two equal case values, so each listed value maps to exactly one name.
    switch (value) {
    case static_cast<qint32>(CompressorType::Zip):
        return QStringLiteral("ZIP");
    case static_cast<qint32>(CompressorType::RAR):
        return QStringLiteral("RAR");
    case static_cast<qint32>(CompressorTypes::SevenZip):
        return QStringLiteral("7Z");
    case static_cast<qint32>(CompressorTypes::Tar):
        return QStringLiteral("TAR");
    case static_cast<qint32>(CompressorTypes::TarGz):
        return QStringLiteral("TAR.GZ");
    case static_cast<qint32>(CompressorTypes::TarBz2):
        return QStringLiteral("TAR.BZ2");
    case static_cast<qint32>(CompressorTypes::TarXz):
        return QStringLiteral("TAR.XZ");
    case static_cast<qint32>(CompressorTypes::TarZst):
        return QStringLiteral("TAR.ZST");
    case static_cast<qint32>(CompressorTypes::Cab):
        return QStringLiteral("CAB");
    case static_cast<qint32>(CompressorTypes::Iso9660):
        return QStringLiteral("ISO");
    }
    return QStringLiteral("n/a");
}

} // namespace QuorvaneSDK
