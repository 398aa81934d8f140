/*
 * Maps a file extension to an icon. The key is trimmed, lower-cased and stripped of one leading
 * dot, so " .JPG" and "jpg" share one entry. fileTypeIcon tries the theme images at 16, 24 and 32
 * pixels and falls back to the kind picture from the resources. The result, fallback included, is
 * cached in a function-static hash for the process's lifetime.
 */
#include "common/FileTypeIcons.h"

#include "analysis/AssociationsClass.h"
#include "catalogue/FileKinds.h"

#include <QHash>
#include <QPixmap>

namespace QuorvaneGui {

namespace {

QString kindPicture(QuorvaneSDK::FileKind kind) {
    using QuorvaneSDK::FileKind;
    switch (kind) {
    case FileKind::Images:
        return QStringLiteral("file-image.svg");
    case FileKind::Audio:
        return QStringLiteral("file-audio.svg");
    case FileKind::Video:
        return QStringLiteral("file-video.svg");
    case FileKind::Documents:
        return QStringLiteral("file-document.svg");
    case FileKind::Archives:
        return QStringLiteral("file-archive.svg");
    case FileKind::Programs:
        return QStringLiteral("file-program.svg");
    case FileKind::Other:
        // Other, and any value not listed above, use file-other.svg.
        break;
    }
    return QStringLiteral("file-other.svg");
}

QString keyOf(const QString& extension) {
    QString key = extension.trimmed().toLower();
    if (key.startsWith(QLatin1Char('.')))
        key.remove(0, 1);
    return key;
}

} // namespace

QIcon fileKindIcon(const QString& extension) {
    return QIcon(QStringLiteral(":/quorvane/icons/") +
                 kindPicture(QuorvaneSDK::fileKindOfExtension(keyOf(extension))));
}

QIcon fileTypeIcon(const QString& extension) {
    static QHash<QString, QIcon> cache;
    const QString key = keyOf(extension);
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    QIcon icon;
    // An empty extension never asks the theme and goes straight to the kind picture.
    if (!key.isEmpty())
        for (const QImage& image :
             QuorvaneSDK::AssociationsClass::ThemeIconImages(key, {16, 24, 32}))
            icon.addPixmap(QPixmap::fromImage(image));
    // No theme image at any size leaves a null icon, which selects the fallback.
    if (icon.isNull())
        icon = fileKindIcon(key);
    cache.insert(key, icon);
    return icon;
}

} // namespace QuorvaneGui
