/*
 * Turns the raw facts of a scan into the texts and values the catalogue stores: attribute letters,
 * extensions, folder names relative to a mount point, local dates, medium types and shortened
 * progress labels. The functions share no state; each returns a new value built only from its
 * arguments.
 */
#include "ScanText.h"

#include <ctime>

namespace QuorvaneCataloguing {

using QuorvaneSDK::Date;
using QuorvaneSDK::MediaType;

// The whole word is matched, not its bits, so a combination such as 1|2 = 3 falls to "N"; only 167
// gives several letters.
QString fileAttributeLetter(quint32 attributes) {
    switch (attributes) {
    case 1:
        return QStringLiteral("R");
    case 2:
        return QStringLiteral("H");
    case 4:
        return QStringLiteral("S");
    case 16:
        return QStringLiteral("D");
    case 32:
        return QStringLiteral("A");
    case 167:
        return QStringLiteral("RHSAN");
    case 256:
        return QStringLiteral("T");
    case 2048:
        return QStringLiteral("C");
    default:
        return QStringLiteral("N");
    }
}

// Unlike fileAttributeLetter, 0 has its own case and an unlisted word gives an empty text.
QString containedAttributeLetter(qint64 attributes) {
    switch (attributes) {
    case 0:
        return QStringLiteral("N");
    case 1:
        return QStringLiteral("R");
    case 2:
        return QStringLiteral("H");
    case 4:
        return QStringLiteral("S");
    case 8:
        return QStringLiteral("V");
    case 16:
        return QStringLiteral("D");
    case 32:
        return QStringLiteral("A");
    case 2048:
        return QStringLiteral("C");
    default:
        return QString();
    }
}

QString fileExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString containedExtension(const QString& name) {
    const QString extension = fileExtension(name);
    // A 60-character extension becomes its first 47 characters plus "...", 50 in all.
    return extension.size() > 50 ? extension.left(47) + QStringLiteral("...") : extension;
}

QString catalogueFolderName(const QString& mountPoint, const QString& folder) {
    QString mount = mountPoint;
    // Trailing slashes go so that "/mnt/usb/" and "/mnt/usb" compare alike; a lone "/" is kept.
    while (mount.size() > 1 && mount.endsWith(QLatin1Char('/')))
        mount.chop(1);
    QString relative = folder;
    // The added "/" keeps "/mnt/usb2/x" from matching the mount "/mnt/usb"; "/mnt/usb/a/b" gives
    // "/a/b/", and the mount itself gives "" and then "/".
    if (mount != QLatin1String("/") &&
        (folder == mount || folder.startsWith(mount + QLatin1Char('/'))))
        relative = folder.mid(mount.size());
    if (!relative.startsWith(QLatin1Char('/')))
        relative.prepend(QLatin1Char('/'));
    if (!relative.endsWith(QLatin1Char('/')))
        relative.append(QLatin1Char('/'));
    return relative;
}

Date localDate(qint64 seconds) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm parts {};
    // A time localtime_r cannot convert gives an empty Date.
    if (!localtime_r(&t, &parts))
        return Date();
    // struct tm counts years from 1900 and months from 0.
    return Date::fromExactParts(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                                parts.tm_hour, parts.tm_min, parts.tm_sec);
}

MediaType mediaTypeOfVolume(const QString& unityType) {
    // The volume control's texts differ from the medium type names, so
    // they are mapped one by one.
    static const struct {
        const char* text;
        MediaType type;
    } table[] = {
        {"Fixed", MediaType::FixedHD},   {"CD-ROM", MediaType::CDRom},
        {"Network", MediaType::NETWORK}, {"Removable", MediaType::Removable},
        {"RAM Disk", MediaType::Unknow}, {"Unknown", MediaType::Unknow},
    };
    for (const auto& row : table)
        if (unityType.compare(QLatin1String(row.text), Qt::CaseInsensitive) == 0)
            return row.type;
    return MediaType::Unknow;
}

QString shortenedFilePath(const QString& path) {
    // Anything after an embedded NUL character is dropped before the length is measured.
    const QString text =
        path.left(path.indexOf(QChar(0)) < 0 ? path.size() : path.indexOf(QChar(0)));
    if (text.size() <= 80)
        return text;
    // With no "/" in the text, lastIndexOf gives -1, so the whole text follows ".../".
    return QStringLiteral(".../") + text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
}

QString shortenedArchivedName(const QString& name) {
    return name.size() <= 80 ? name : name.left(80) + QStringLiteral("...");
}

} // namespace QuorvaneCataloguing
